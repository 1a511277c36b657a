#pragma once

#include "FakePeer.h"

#include <QByteArray>
#include <QList>

// A way a request to the fake peer fails, by name.
struct FailedReply
{
    const char* name;
    Reply reply;
};

// The failures a request of the program meets when its back end is down or broken: no answer
// (the connection dropped), a server error, a connection closed before the body was whole, and an
// error page instead of JSON. body is what the cut-short reply would have carried.
inline QList<FailedReply> failedReplies(const QByteArray& body = R"({"status": 0, "datas": []})")
{
    return {
        {"no answer", Reply::dropped()},
        {"a server error", Reply::ofStatus(500)},
        {"closed early", Reply::closedEarly(body.repeated(100))},
        {"an error page", Reply::html("<html><body>502 Bad Gateway</body></html>")},
    };
}
