/*
 * Checks the writer that puts files on disk from a thread of its own. A gate write holds that
 * thread, so later writes can be seen waiting, being replaced and keeping their order, and
 * waitFor, waitForAll and the destructor show when the disk holds them. Each test gets an empty
 * temporary folder from the fixture. Noted contents record which write was turned into bytes,
 * under a mutex because they run on the writer's thread, and made() reads that record back.
 */
#include "storage/BackgroundFileWriter.h"

#include "FileMode.h"
#include "WriteFailure.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <future>
#include <mutex>

namespace {

class BackgroundFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Contents that note which write made them, on the writer's thread.
    BackgroundFileWriter::Contents noted(const QString& name, const QByteArray& data)
    {
        // The list is filled on the writer's thread while made() reads it on the test's thread,
        // hence the lock on both sides.
        return [this, name, data] {
            const std::lock_guard lock(m_mutex);
            m_made.append(name);
            return data;
        };
    }
    QStringList made() const
    {
        const std::lock_guard lock(m_mutex);
        return m_made;
    }

    // Holds the writer's thread in a first write until opened.
    struct Gate
    {
        std::promise<void> opened;
        // A shared future, so that every copy the contents lambdas take waits on the same promise,
        // and one set_value on opened lets them all go.
        std::shared_future<void> open = opened.get_future().share();
        BackgroundFileWriter::Contents contents() const
        {
            return [open = open] {
                open.wait();
                return QByteArray("gate");
            };
        }
    };

    QTemporaryDir m_dir;
    mutable std::mutex m_mutex;
    QStringList m_made;
};

TEST_F(BackgroundFileWriterTest, WritesGoInTheOrderAskedAndAWaitingOneGivesWayToANewerOne)
{
    BackgroundFileWriter writer;
    Gate gate;
    writer.write(path("gate"), gate.contents());
    // The writer's thread is held: these return at once, and nothing of them is on disk yet.
    writer.write(path("a"), noted("a1", QByteArray(2 * 1024 * 1024, 'a')));
    writer.write(path("b"), noted("b1", "b1"));
    // a2 replaces a1 but does not take a1's turn: it is written after b1, as the expectation below
    // shows.
    writer.write(path("a"), noted("a2", "a2"));
    EXPECT_TRUE(writer.isPending(path("a")));
    EXPECT_FALSE(QFile::exists(path("a")));
    EXPECT_FALSE(QFile::exists(path("b")));

    gate.opened.set_value();
    writer.waitForAll();
    EXPECT_EQ(made(), QStringList({"b1", "a2"})) << "a1 waited and was replaced by a2, which goes after b1";
    EXPECT_EQ(bytes(path("a")), "a2");
    EXPECT_EQ(bytes(path("b")), "b1");
    EXPECT_FALSE(writer.isPending(path("a")));
    // The written file is readable and writable by its owner only.
    EXPECT_EQ(fileMode(path("a")), 0600);
}

TEST_F(BackgroundFileWriterTest, ALaterStateIsNeverOverwrittenByAnEarlierOne)
{
    // States of one file one after another, large and small in turn, some asked while an earlier
    // one is being written: the file ends with the last.
    BackgroundFileWriter writer;
    for (int state = 1; state <= 60; ++state) {
        // Odd states are a megabyte and even ones 16 bytes, each led by its number, so state 7 is
        // "7:" and 1 MiB of x; the prefix tells which state the file ends with.
        const QByteArray data = QByteArray::number(state) + ':' + QByteArray(state % 2 ? 1024 * 1024 : 16, 'x');
        writer.write(path("states"), [data] { return data; });
        // Every seventh state lets the writer's thread run, so that some states are asked while an
        // earlier one is being written.
        if (state % 7 == 0)
            QThread::yieldCurrentThread();
    }
    EXPECT_TRUE(writer.waitFor(path("states")));
    EXPECT_TRUE(bytes(path("states")).startsWith("60:"));
}

TEST_F(BackgroundFileWriterTest, AFailedOrEmptyWriteKeepsTheOldFile)
{
    BackgroundFileWriter writer;
    const QString file = path("kept");
    writer.write(file, [] { return QByteArray("old contents"); });
    ASSERT_TRUE(writer.waitFor(file));

    // Contents that come out empty count as a failed write: waitFor reports false and the file
    // keeps its last contents.
    writer.write(file, [] { return QByteArray(); });
    EXPECT_FALSE(writer.waitFor(file)) << "empty";
    EXPECT_EQ(bytes(file), "old contents");

    bool written = true;
    {
        // The disk-full failure holds only while full is alive; the block ends it before the next
        // write.
        WriteFailure full(WriteFailure::DiskFull, 4);
        writer.write(file, [] { return QByteArray("new contents"); });
        written = writer.waitFor(file);
    }
    EXPECT_FALSE(written) << "disk full";
    EXPECT_EQ(bytes(file), "old contents");

    writer.write(file, [] { return QByteArray("new contents"); });
    EXPECT_TRUE(writer.waitFor(file));
    EXPECT_EQ(bytes(file), "new contents");
}

TEST_F(BackgroundFileWriterTest, AReadAfterAWriteGivesWhatWasWritten)
{
    const QString file = path("list.plist");
    ASSERT_TRUE(PropertyList::writeFile(file, QVariantMap{{"n", 1}}));
    // The conversion takes a while on the writer's thread; the read waits for it.
    BackgroundFileWriter::shared().write(file, [] {
        QThread::msleep(100);
        return PropertyList::toXml(QVariantMap{{"n", 2}});
    });
    // Integers read back as qint64. The read gets n = 2 although the conversion sleeps 100 ms, so
    // readFile waits for the pending write of that file.
    EXPECT_EQ(PropertyList::readFile(file).value_or(QVariant()).toMap().value("n"), QVariant(qint64(2)));

    PropertyList::writeFileInBackground(file, QVariantMap{{"n", 3}});
    // Storage::readFile also gets the bytes of the background write asked just before it.
    EXPECT_EQ(Storage::readFile(file), PropertyList::toXml(QVariantMap{{"n", 3}}));
}

TEST_F(BackgroundFileWriterTest, WritesLeftAreMadeBeforeTheWriterGoes)
{
    Gate gate;
    {
        BackgroundFileWriter writer;
        writer.write(path("gate"), gate.contents());
        writer.write(path("last"), [] { return QByteArray("last"); });
        gate.opened.set_value();
    }
    EXPECT_EQ(bytes(path("last")), "last");
}

} // namespace
