#include "OutageRetry.h"

#include "NetWorkRequest.h"
#include "YarroTest.h"
#include "time/ManualClock.h"

#include <QObject>

#include <memory>
#include <vector>

namespace {

class OutageRetryTest : public YarroTest
{
protected:
    // Fails the request and returns after how long the action runs again (-1: it does not run
    // when its time comes), the clock moved to that moment.
    qint64 pauseAfterFailure(OutageRetry& retry)
    {
        const int before = runs;
        retry.failed(address);
        const qint64 due = clock().nextDueIn();
        if (due < 1)
            return -1;
        advance(due - 1);
        if (runs != before)
            return -1;
        advance(1);
        return runs == before + 1 ? due : -1;
    }

    const QString address = QStringLiteral("http://127.0.0.1:9/list");
    QObject screen;
    int runs = 0;
};

// Each failure in a row waits twice as long as the one before, up to the longest pause; a reply
// starts the count again from the first pause.
TEST_F(OutageRetryTest, ThePauseDoublesUpToTheLongestAndAReplyStartsItAgain)
{
    OutageRetry retry(&screen, [this] { ++runs; });
    const std::vector<qint64> pauses = {5000, 10000, 20000, 30000, 30000};
    ASSERT_EQ(pauses.front(), OutageRetry::firstPauseMs);
    ASSERT_EQ(pauses.back(), OutageRetry::longestPauseMs);
    for (std::size_t i = 0; i < pauses.size(); ++i)
        EXPECT_EQ(pauseAfterFailure(retry), pauses[i]) << "failure " << i + 1;

    retry.succeeded();
    EXPECT_FALSE(retry.isWaiting());
    EXPECT_EQ(pauseAfterFailure(retry), OutageRetry::firstPauseMs) << "after a reply";
    EXPECT_EQ(pauseAfterFailure(retry), 2 * OutageRetry::firstPauseMs);

    // A reply while a run is due: it is not run, and the next failure waits the first pause.
    retry.failed(address);
    ASSERT_TRUE(retry.isWaiting());
    retry.succeeded();
    const int before = runs;
    advance(OutageRetry::longestPauseMs);
    EXPECT_EQ(runs, before);
    EXPECT_EQ(pauseAfterFailure(retry), OutageRetry::firstPauseMs);
}

// Failures told while a run is due leave it when it is: one run, at the first pause.
TEST_F(OutageRetryTest, FailuresWhileARunIsDueLeaveItWhenItIs)
{
    OutageRetry retry(&screen, [this] { ++runs; });
    retry.failed(address);
    advance(3000);
    retry.failed(address);
    retry.failed(address);
    advance(OutageRetry::firstPauseMs - 3000 - 1);
    EXPECT_EQ(runs, 0);
    advance(1);
    EXPECT_EQ(runs, 1);
    advance(OutageRetry::longestPauseMs);
    EXPECT_EQ(runs, 1);
}

// An answer from the address that failed ends the pause at once; one from another does not.
TEST_F(OutageRetryTest, AnAnswerFromTheAddressRunsTheActionAtOnce)
{
    OutageRetry retry(&screen, [this] { ++runs; });
    retry.failed(address);
    emit NetWorkRequest::shareNetWorkRequest()->addressAnswers(NetWorkRequest::originOf("http://127.0.0.1:10/x"));
    EXPECT_EQ(runs, 0);
    emit NetWorkRequest::shareNetWorkRequest()->addressAnswers(NetWorkRequest::originOf(address));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(retry.isWaiting());
    advance(OutageRetry::longestPauseMs);
    EXPECT_EQ(runs, 1);
}

// Nothing runs once the screen has gone.
TEST_F(OutageRetryTest, NothingRunsOnceTheScreenHasGone)
{
    auto gone = std::make_unique<QObject>();
    OutageRetry retry(gone.get(), [this] { ++runs; });
    retry.failed(address);
    gone.reset();
    advance(OutageRetry::longestPauseMs);
    emit NetWorkRequest::shareNetWorkRequest()->addressAnswers(NetWorkRequest::originOf(address));
    EXPECT_EQ(runs, 0);
}

} // namespace
