/*
 * Sends the program's own network client to a sentinel route and runs the event loop until its
 * callback fires. Because answers arrive in order, this also flushes the earlier replies.
 * waitForRequests first waits on the peer's record of requests.
 */
#include "PeerSettle.h"

#include "FakePeer.h"
#include "NetWorkRequest.h"
#include "TestWait.h"
#include "YarroTest.h"

#include <QJsonObject>

void PeerSettle::settle(FakePeer& peer)
{
    peer.on("/sentinel", Reply::json(QJsonObject{{"ok", 1}}));
    QObject context;
    bool done = false;
    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(
        peer.url("/sentinel"), std::nullopt, &context, [&](const QJsonValue&, const auto&) { done = true; });
    waitUntil([&] { return done; });
    YarroTest::flushEvents();
}

bool PeerSettle::waitForRequests(FakePeer& peer, const QString& path, int count)
{
    // Settles even when the wait fails, and returns only whether the count was reached.
    const bool arrived = waitUntil([&] { return peer.requestsTo(path).size() >= count; });
    settle(peer);
    return arrived;
}
