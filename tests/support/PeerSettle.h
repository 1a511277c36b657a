#pragma once

#include <QString>

class FakePeer;

// Waiting for the program's service client to have handled what a fake peer answered. The peer
// answers at once and in order: once the answer to a request sent now has been handled, the
// earlier answers have been too.
class PeerSettle
{
public:
    // Lets every answer the peer has sent so far reach the client and be handled (a request to
    // the peer's "/sentinel", which is answered, goes last).
    static void settle(FakePeer& peer);
    // Runs the event loop until the peer has count requests to path (at least), then settles;
    // whether they came.
    static bool waitForRequests(FakePeer& peer, const QString& path, int count = 1);
};
