#include "storage/BackgroundFileReader.h"

#include "TestWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// What the reads of a test made, on the reader's thread, and what came back.
struct Reads
{
    std::mutex mutex;
    QList<int> made;
    QList<QThread*> threads;
    QList<int> done;
    QSemaphore gate;
    std::atomic<bool> firstStarted = false;

    void note(int read)
    {
        const std::lock_guard lock(mutex);
        made.append(read);
        threads.append(QThread::currentThread());
    }
};

// A read held on the reader's thread holds up the reads asked after it: they run on that same
// thread, one at a time, in the order asked, and their results come back in that order.
TEST(BackgroundFileReaderTest, ReadsRunOneAtATimeOnTheReadersThreadInTheOrderAsked)
{
    auto reads = std::make_shared<Reads>();
    // Whatever happens, the held read is let go before the test ends.
    const auto release = qScopeGuard([reads] { reads->gate.release(); });
    QObject context;
    const auto done = [reads](int read) { reads->done.append(read); };
    BackgroundFileReader::read<int>(
        &context,
        [reads] {
            reads->firstStarted = true;
            reads->gate.acquire();
            reads->note(0);
            return 0;
        },
        done);
    ASSERT_TRUE(waitUntil([&] { return reads->firstStarted.load(); }));
    constexpr int count = 5;
    for (int read = 1; read < count; ++read) {
        BackgroundFileReader::read<int>(
            &context,
            [reads, read] {
                reads->note(read);
                return read;
            },
            done);
    }
    reads->gate.release();
    ASSERT_TRUE(waitUntil([&] { return reads->done.size() == count; }));
    const QList<int> inOrder = {0, 1, 2, 3, 4};
    const std::lock_guard lock(reads->mutex);
    EXPECT_EQ(reads->made, inOrder);
    EXPECT_EQ(reads->done, inOrder);
    ASSERT_EQ(reads->threads.size(), count);
    EXPECT_NE(reads->threads.first(), QCoreApplication::instance()->thread());
    EXPECT_EQ(reads->threads.count(reads->threads.first()), count) << "one thread of its own";
}

// A result whose context has gone is dropped.
TEST(BackgroundFileReaderTest, AResultForAContextThatHasGoneIsDropped)
{
    auto reads = std::make_shared<Reads>();
    const auto release = qScopeGuard([reads] { reads->gate.release(); });
    auto context = std::make_unique<QObject>();
    bool called = false;
    BackgroundFileReader::read<int>(
        context.get(),
        [reads] {
            reads->gate.acquire();
            return 1;
        },
        [&](int) { called = true; });
    context.reset();
    reads->gate.release();
    // A read asked after it comes back once it has been dropped.
    QObject later;
    bool laterDone = false;
    BackgroundFileReader::read<int>(&later, [] { return 2; }, [&](int) { laterDone = true; });
    ASSERT_TRUE(waitUntil([&] { return laterDone; }));
    EXPECT_FALSE(called);
}

} // namespace
