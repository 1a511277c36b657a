/*
 * Checks timing code against the manual clock the fixture provides. Scheduled calls run only once
 * advance() reaches their due time, and they run in due order. A Timer fires repeatedly or once,
 * can be fired early, stopped, deleted from its own action, or stopped when its owner is
 * destroyed. Delayed calls made with after() are dropped along with their context, and the manual
 * clock's date moves forward with advanced time.
 */
#include "YarroTest.h"
#include "time/ManualClock.h"
#include "time/Timer.h"

#include <QDateTime>
#include <QStringList>

#include <cstdlib>

class TimerTest : public YarroTest {};

TEST_F(TimerTest, ManualClockRunsCallsInDueOrderAndNeverEarly)
{
    QStringList log;
    auto& c = clock();
    c.schedule(300, [&] { log << QString("c@%1").arg(c.now()); });
    // a and b are both due at 100 and scheduled a before b; the test expects calls due at the same
    // time to run in the order they were scheduled.
    c.schedule(100, [&] {
        log << QString("a@%1").arg(c.now());
        // Scheduled while running, due inside the same step: runs in order.
        c.schedule(50, [&] { log << QString("a2@%1").arg(c.now()); });
    });
    c.schedule(100, [&] { log << QString("b@%1").arg(c.now()); });

    // 99 ms is one short of the first due time, so nothing may run yet.
    c.advance(99);
    EXPECT_TRUE(log.isEmpty());
    c.advance(1);
    EXPECT_EQ(log, (QStringList{"a@100", "b@100"}));
    // The clock ends at 350, but each call logs its own due time: a2 runs at 100 + 50 = 150,
    // before c at 300.
    c.advance(250);
    EXPECT_EQ(log, (QStringList{"a@100", "b@100", "a2@150", "c@300"}));
    EXPECT_EQ(c.now(), 350);
    EXPECT_EQ(c.pending(), 0u);
}

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalUntilStopped)
{
    int fired = 0;
    Timer timer;
    timer.start(1000, true, [&] { ++fired; });
    // 3500 ms passes the due times 1000, 2000 and 3000, giving three firings; 4000 is not reached.
    advance(3500);
    EXPECT_EQ(fired, 3);
    timer.stop();
    advance(5000);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(TimerTest, FireNowStopsAOneShotButKeepsARepeatingSchedule)
{
    int once = 0, repeating = 0;
    Timer oneShot, repeat;
    oneShot.start(1000, false, [&] { ++once; });
    repeat.start(1000, true, [&] { ++repeating; });
    // fire() runs the action at once. The one-shot timer ends, while the repeating one keeps its
    // due time of 1000, so advance(1000) brings it to 2.
    oneShot.fire();
    repeat.fire();
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(oneShot.isActive());
    advance(1000);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeating, 2);
}

TEST_F(TimerTest, ATimerMayStopOrDeleteItselfFromItsAction)
{
    int fired = 0;
    auto* timer = new Timer;
    timer->start(10, true, [&] {
        ++fired;
        delete timer;
    });
    // Without the delete, a 10 ms repeat would fire ten times in 100 ms; only the first firing may
    // run.
    advance(100);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, DelayedCallIsDroppedWithItsContext)
{
    int calls = 0;
    auto* context = new QObject;
    after(500, context, [&] { ++calls; });
    QObject survivor;
    after(500, &survivor, [&] { calls += 10; });
    delete context;
    advance(1000);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(clock().pending(), 0u);
}

TEST_F(TimerTest, TimersOwnedByADestroyedObjectStop)
{
    int fired = 0;
    auto* owner = new QObject;
    auto* timer = new Timer(owner);
    timer->start(100, true, [&] { ++fired; });
    advance(250);
    // By 250 the timer has fired at 100 and 200; destroying its owner must keep the count at 2.
    delete owner;
    advance(1000);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, ATimerThatOutlivesItsClockStopsSafely)
{
    Timer timer;
    {
        ManualClock clock;
        Clock::install(&clock);
        timer.start(1000, true, [] {});
        // The clock is uninstalled before its scope ends and destroys it, leaving the timer
        // started against a clock that no longer exists.
        Clock::install(nullptr);
    }
    EXPECT_TRUE(timer.isActive());
    timer.stop(); // the clock is gone: nothing to cancel, and nothing touched
    EXPECT_FALSE(timer.isActive());
}

TEST_F(TimerTest, TheDateOfAManualClockIsTheOneSetAndMovesOnWithIt)
{
    // Unset: the system's date.
    EXPECT_LE(std::abs(clock().currentDateTime().secsTo(QDateTime::currentDateTime())), 5);

    const QDateTime lateEvening(QDate(2016, 6, 1), QTime(23, 59, 30));
    clock().setCurrentDateTime(lateEvening);
    EXPECT_EQ(Clock::current().currentDateTime(), lateEvening);
    // 23:59:30 plus 45000 ms (45 s) crosses midnight to 00:00:15 the next day.
    advance(45000);
    EXPECT_EQ(Clock::current().currentDateTime(), QDateTime(QDate(2016, 6, 2), QTime(0, 0, 15)));
}
