/*
 * Tests that a host reachability monitor reports its status through the default notification
 * center. The fixture's observer, registered in SetUp, records each note's sender and the status
 * that sender reports when the note arrives. Each test sets a forced status or a network type,
 * builds a monitor, starts its notifier and calls advance(0) so that queued posts are delivered
 * before the records are checked.
 */
#include "network/HostReachability.h"

#include "TestWait.h"
#include "YarroTest.h"
#include "base/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

class HostReachabilityTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        NotificationCenter::defaultCenter().addObserver(HostReachability::changedNotification, &observer,
                                                        [this](const Notification& note) {
                                                            senders.append(note.sender);
                                                            auto* monitor = qobject_cast<HostReachability*>(note.sender);
                                                            // A sender that is not a HostReachability is
                                                            // recorded as -1, a value no test expects.
                                                            statuses.append(monitor ? monitor->currentReachabilityStatus() : -1);
                                                        });
    }

    QObject observer;
    QList<QObject*> senders;
    QList<int> statuses;
};

TEST_F(HostReachabilityTest, ForcedStatusIsReportedOnALaterTurnWithTheMonitorAsSender)
{
    for (const char* forced : {"0", "1", "2"}) {
        SCOPED_TRACE(forced);
        // The observer lives for the whole test, so each pass clears what earlier monitors
        // recorded.
        senders.clear();
        statuses.clear();
        setSetting(HostReachability::forcedStatusSetting, forced);
        HostReachability monitor("example.invalid");
        EXPECT_TRUE(monitor.startNotifier());
        // The first report is queued, so nothing may be recorded until advance(0) runs the event
        // turn.
        EXPECT_TRUE(statuses.isEmpty()) << "not from inside startNotifier";
        advance(0);
        EXPECT_EQ(senders, QList<QObject*>{&monitor});
        EXPECT_EQ(statuses, QList<int>{QString(forced).toInt()});
    }
}

TEST_F(HostReachabilityTest, ReportsByHandPostEveryTimeWhileNotifying)
{
    setSetting(HostReachability::forcedStatusSetting, "1");
    HostReachability monitor("example.invalid");
    monitor.setStatus(0);
    EXPECT_TRUE(statuses.isEmpty()) << "nothing is posted before the notifier runs";
    EXPECT_EQ(monitor.currentReachabilityStatus(), 0);

    monitor.startNotifier();
    advance(0);
    monitor.setStatus(0);
    monitor.setStatus(0);
    monitor.setStatus(2);
    monitor.setStatus(7);
    // The forced 1 comes from starting the notifier. Each setStatus then posts, even when the
    // value does not change, and 7 is read back as 0.
    EXPECT_EQ(statuses, (QList<int>{1, 0, 0, 2, 0}));

    monitor.stopNotifier();
    monitor.setStatus(1);
    // After stopNotifier, setStatus posts nothing, so the count stays at 5.
    EXPECT_EQ(statuses.size(), 5);
}

TEST_F(HostReachabilityTest, LoopbackHostIsReachableWithoutANetwork)
{
    setSetting("NetworkType", "none");
    HostReachability monitor("127.0.0.1");
    monitor.startNotifier();
    advance(0);
    // Here the status comes from a real check, so the test polls instead of relying on advance(0)
    // alone.
    ASSERT_TRUE(waitUntil([&] { return !statuses.isEmpty(); }));
    EXPECT_EQ(statuses.first(), 1);
}

TEST_F(HostReachabilityTest, OtherHostsNeedANetworkAndCellularCountsAsTwo)
{
    struct Case
    {
        const char* network;
        int status;
    } cases[] = {{"none", 0}, {"wifi", 1}, {"ethernet", 1}, {"4g", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        statuses.clear();
        setSetting("NetworkType", c.network);
        // A literal address needs no name server.
        HostReachability monitor("192.0.2.7");
        monitor.startNotifier();
        advance(0);
        ASSERT_TRUE(waitUntil([&] { return !statuses.isEmpty(); }));
        EXPECT_EQ(statuses, QList<int>{c.status});
    }
}

TEST_F(HostReachabilityTest, DestroyedMonitorPostsNothing)
{
    setSetting(HostReachability::forcedStatusSetting, "1");
    auto* monitor = new HostReachability("example.invalid");
    monitor->startNotifier();
    // The monitor is deleted before its queued post is delivered, so that post must not reach the
    // observer.
    delete monitor;
    advance(0);
    EXPECT_TRUE(statuses.isEmpty());
}

} // namespace
