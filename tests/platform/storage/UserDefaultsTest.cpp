/*
 * Exercises UserDefaults::standard() against a property-list file, defaults.plist, in the
 * preferences folder of a fresh temporary root for each test. Values are read back at once from
 * memory. Each event-loop turn that changes something hands one whole file to
 * BackgroundFileWriter, and flush forces the write. The tests cover typed conversions, round trips
 * through reload, refused values, corrupt files, failed writes, file modes, switching roots,
 * batching per turn, and a child process that is killed or quits. The singleton and the Storage
 * root are shared by every test, so SetUp and TearDown reset them in a fixed order.
 */
#include "storage/UserDefaults.h"

#include "FileMode.h"
#include "TestWait.h"
#include "WriteFailure.h"
#include "helpers/DefaultsWriterState.h"
#include "storage/BackgroundFileWriter.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <future>
#include <limits>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

class UserDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The root is set before reload, so the singleton reads this test's empty folder and
        // forgets the values of the test before.
        Storage::setRoot(m_dir.path());
        UserDefaults::reload();
    }
    void TearDown() override
    {
        // What is still to be written goes to this test's folder while it is there.
        defaults().flush();
        // The wait has to finish before the root is cleared and m_dir is deleted with the fixture,
        // so no background write is still running into a folder that is going away.
        BackgroundFileWriter::shared().waitForAll();
        Storage::setRoot("");
    }

    static UserDefaults& defaults() { return UserDefaults::standard(); }
    static QString file() { return Storage::preferencesPath() + "/defaults.plist"; }
    static QByteArray fileBytes()
    {
        QFile f(file());
        // A missing file and an empty file both give empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFileBytes(const QByteArray& bytes) { ASSERT_TRUE(Storage::writeFileAtomically(file(), bytes)); }
    // What a fresh start after a normal quit would read.
    static QVariantMap onDisk()
    {
        defaults().flush();
        // A file that does not parse gives an invalid QVariant through value_or, and toMap of that
        // is an empty map, so corruption reads as "no values".
        return PropertyList::readFile(file()).value_or(QVariant()).toMap();
    }
    // Ends this turn of the event loop.
    static void endTurn() { QCoreApplication::processEvents(); }

    // The folder and everything written into it are deleted when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// Counts the times a file is replaced in its folder (renamed into place), as the kernel reports.
class Replacements
{
public:
    // An atomic write renames a finished temporary file over the target, so the folder is watched
    // for IN_MOVED_TO and m_name picks out the target's renames. If inotify_init1 fails, m_fd
    // stays negative and watching() reports false.
    explicit Replacements(const QString& path)
        : m_name(QFileInfo(path).fileName().toUtf8())
        , m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).path()).constData(), IN_MOVED_TO);
    }
    ~Replacements()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    // Replacements reported since the last call.
    int take()
    {
        // The descriptor is non-blocking, so read returns -1 once the queue is empty, and that
        // ends the loop with the count so far.
        int count = 0;
        // The buffer is aligned for inotify_event so that the reinterpret_cast below reads whole
        // headers.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
            if (size <= 0)
                return count;
            // Events vary in length: a header of sizeof(inotify_event) bytes, then len bytes of
            // NUL-padded name. With a 16-byte header and len 16, the next event starts 32 bytes
            // on.
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event with len 0 has no name and is skipped. QByteArray(event->name) stops at
                // the first padding NUL, so the name compares exactly.
                if (event->len > 0 && QByteArray(event->name) == m_name)
                    ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    QByteArray m_name;
    int m_fd;
};

TEST_F(UserDefaultsTest, AbsentPresentAndRemoved)
{
    // An absent key gives an invalid object, nullopt, 0, false and an empty map from the typed
    // readers.
    EXPECT_FALSE(defaults().contains("userId"));
    EXPECT_FALSE(defaults().object("userId").isValid());
    EXPECT_EQ(defaults().string("userId"), std::nullopt);
    EXPECT_EQ(defaults().integer("userId"), 0);
    EXPECT_FALSE(defaults().boolValue("userId"));
    EXPECT_TRUE(defaults().dictionary("userId").isEmpty());

    // An empty string is still a stored value and counts as present.
    defaults().setString("userId", "");
    EXPECT_TRUE(defaults().contains("userId"));
    EXPECT_EQ(defaults().string("userId"), QString(""));

    defaults().remove("userId");
    EXPECT_FALSE(defaults().contains("userId"));
    EXPECT_EQ(defaults().string("userId"), std::nullopt);

    defaults().setString("phoneNo", "13800000000");
    // Setting an invalid QVariant removes the key and still reports success.
    EXPECT_TRUE(defaults().setValue("phoneNo", QVariant()));
    EXPECT_FALSE(defaults().contains("phoneNo"));

    // The reload shows that both removals reached the file too.
    UserDefaults::reload();
    EXPECT_FALSE(defaults().contains("userId"));
    EXPECT_FALSE(defaults().contains("phoneNo"));
}

TEST_F(UserDefaultsTest, ValuesSurviveARestart)
{
    // Non-ASCII text, a nested list with a negative 64-bit integer and a nested map all have to
    // survive the file.
    const QVariantMap profile{{"nickName", "网络异常"}, {"tags", QVariantList{"a", qint64(-1)}}, {"inner", QVariantMap{{"ok", true}}}};
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1462330921, Qt::UTC);
    defaults().setBool("loggedIn", true);
    defaults().setString("name", "网络异常");
    defaults().setInteger("count", -12);
    defaults().setValue("userInfo", profile);
    defaults().setValue("when", when);
    defaults().setValue("blob", QByteArray("\x00\x01", 2));

    UserDefaults::reload();
    EXPECT_TRUE(defaults().boolValue("loggedIn"));
    EXPECT_EQ(defaults().string("name"), QString("网络异常"));
    EXPECT_EQ(defaults().integer("count"), -12);
    EXPECT_EQ(defaults().dictionary("userInfo"), profile);
    EXPECT_EQ(defaults().object("when").toDateTime(), when);
    EXPECT_EQ(defaults().object("blob").toByteArray(), QByteArray("\x00\x01", 2));
    // The file is written in the XML form of the property list.
    EXPECT_TRUE(fileBytes().startsWith("<?xml"));
}

TEST_F(UserDefaultsTest, ValuesReadTheSameBeforeAndAfterARestart)
{
    // Held in memory as the file gives them back: dates to the second, integers as 64-bit.
    defaults().setValue("when", QDateTime::fromMSecsSinceEpoch(1462330921250, Qt::UTC));
    defaults().setValue("small", QVariant::fromValue<short>(3));
    const QVariant whenBefore = defaults().object("when");
    const QVariant smallBefore = defaults().object("small");
    UserDefaults::reload();
    EXPECT_EQ(defaults().object("when"), whenBefore);
    // The type is checked on its own, because the value check below does not by itself pin the
    // type.
    EXPECT_EQ(defaults().object("small").typeId(), smallBefore.typeId());
    EXPECT_EQ(defaults().object("small"), smallBefore);
}

TEST_F(UserDefaultsTest, BoolReadings)
{
    // Booleans and numbers read as "not zero". Strings are true when they start with y, Y, t or T,
    // or trim to a non-zero number, so "2" and " 1 " are true and "abc" is false. Bytes, maps and
    // lists are always false.
    const struct
    {
        QVariant stored;
        bool expected;
    } cases[] = {
        {true, true},
        {false, false},
        {0, false},
        {1, true},
        {-3, true},
        {0.0, false},
        {0.5, true},
        {"YES", true},
        {"yes", true},
        {"true", true},
        {"TRUE", true},
        {"1", true},
        {" 1 ", true},
        {"2", true},
        {"0", false},
        {"NO", false},
        {"false", false},
        {"", false},
        {"abc", false},
        {QByteArray("1"), false},
        {QVariantMap{{"a", true}}, false},
        {QVariantList{true}, false},
    };
    for (const auto& c : cases) {
        // The trace names both the value and its type, since several cases print alike, such as
        // true, 1 and "1".
        SCOPED_TRACE(c.stored.toString().toStdString() + " (" + c.stored.typeName() + ")");
        ASSERT_TRUE(defaults().setValue("key", c.stored));
        EXPECT_EQ(defaults().boolValue("key"), c.expected);
    }
    EXPECT_FALSE(defaults().boolValue("absent"));
}

TEST_F(UserDefaultsTest, StringReadings)
{
    // Numbers and booleans are turned into text, with true giving "1" and 0.1 giving its shortest
    // form. Bytes, maps and lists give nullopt rather than text.
    const struct
    {
        QVariant stored;
        std::optional<QString> expected;
    } cases[] = {
        {"abc", QString("abc")},
        {"", QString("")},
        {"网络异常", QString("网络异常")},
        {42, QString("42")},
        {-7, QString("-7")},
        {1.5, QString("1.5")},
        {0.1, QString("0.1")},
        {true, QString("1")},
        {QByteArray("abc"), std::nullopt},
        {QVariantMap{{"a", "b"}}, std::nullopt},
        {QVariantList{"a"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString() + " (" + c.stored.typeName() + ")");
        ASSERT_TRUE(defaults().setValue("key", c.stored));
        EXPECT_EQ(defaults().string("key"), c.expected);
    }
}

TEST_F(UserDefaultsTest, IntegerReadings)
{
    // Doubles are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. Out-of-range values saturate:
    // 1e300 and a 20-digit string both give the 64-bit maximum. A string gives its leading integer
    // after spaces, so " -5x" gives -5, and anything non-numeric gives 0.
    const struct
    {
        QVariant stored;
        qint64 expected;
    } cases[] = {
        {42, 42},
        {-42, -42},
        {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()},
        {3.9, 3},
        {-3.9, -3},
        {1e300, std::numeric_limits<qint64>::max()},
        {true, 1},
        {false, 0},
        {"12", 12},
        {" -5x", -5},
        {"abc", 0},
        {"99999999999999999999", std::numeric_limits<qint64>::max()},
        {QVariantMap{{"a", 1}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString() + " (" + c.stored.typeName() + ")");
        ASSERT_TRUE(defaults().setValue("key", c.stored));
        EXPECT_EQ(defaults().integer("key"), c.expected);
    }
}

TEST_F(UserDefaultsTest, NonPropertyListValuesAreRefusedAndTheOldValueKept)
{
    defaults().setValue("userInfo", QVariantMap{{"nickName", "a"}});
    // One value that is not a property-list type, here a null pointer inside the map, refuses the
    // whole map. setValue returns false.
    EXPECT_FALSE(defaults().setValue("userInfo", QVariantMap{{"nickName", "b"}, {"phone", QVariant::fromValue(nullptr)}}));
    EXPECT_EQ(defaults().dictionary("userInfo").value("nickName"), QVariant("a"));
    // The refused value reached neither memory nor the file.
    EXPECT_EQ(onDisk().value("userInfo").toMap().value("nickName"), QVariant("a"));
}

TEST_F(UserDefaultsTest, CorruptOrForeignFileReadsEmptyAndIsReplacedOnlyByTheNextChange)
{
    // Both a file that does not parse and a valid property list whose top level is an array count
    // as unreadable.
    for (const QByteArray& bad : {QByteArray("not a plist"), PropertyList::toXml(QVariantList{"a", "b"})}) {
        SCOPED_TRACE(bad.left(20).toStdString());
        writeFileBytes(bad);
        UserDefaults::reload();
        EXPECT_FALSE(defaults().contains("a"));
        // The array is not taken as a map keyed by index, so no key "0" appears.
        EXPECT_FALSE(defaults().contains("0"));
        // Reading alone never rewrites the bad file.
        EXPECT_EQ(fileBytes(), bad);

        defaults().setString("fresh", "yes");
        // The first change replaces the file with only the new values.
        EXPECT_EQ(onDisk(), (QVariantMap{{"fresh", "yes"}}));
    }
}

TEST_F(UserDefaultsTest, FailedWriteKeepsTheOldFileAndTheValueInMemory)
{
    defaults().setInteger("count", 1);
    ASSERT_TRUE(defaults().flush());
    const QByteArray before = fileBytes();
    for (const WriteFailure::Kind kind : {WriteFailure::NoNewFiles, WriteFailure::DiskFull}) {
        SCOPED_TRACE(kind == WriteFailure::NoNewFiles ? "no new files" : "disk full");
        bool written = true;
        {
            // WriteFailure makes writes fail only while this scope lasts, either by refusing new
            // files or by running out of space.
            WriteFailure failure(kind);
            defaults().setInteger("count", 2);
            written = defaults().flush();
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(defaults().integer("count"), 2);
        // The failed write leaves the last good file untouched, while memory keeps the new value.
        EXPECT_EQ(fileBytes(), before);
    }

    // The next change writes everything, the earlier change included.
    defaults().setBool("other", true);
    // count was written as a 64-bit integer, so it reads back as qint64.
    EXPECT_EQ(onDisk(), (QVariantMap{{"count", qint64(2)}, {"other", true}}));

    // Or synchronize writes it again.
    bool written = true;
    {
        WriteFailure noFiles(WriteFailure::NoNewFiles);
        defaults().setInteger("count", 3);
        written = defaults().flush();
    }
    EXPECT_FALSE(written);
    // synchronize writes the unwritten change even without a new change.
    defaults().synchronize();
    EXPECT_EQ(onDisk().value("count"), QVariant(qint64(3)));

    // Or a restart after the failure reads the old file.
    {
        WriteFailure noFiles(WriteFailure::NoNewFiles);
        defaults().setInteger("count", 4);
        defaults().flush();
    }
    UserDefaults::reload();
    // Reloading drops the unwritten 4 and reads the 3 that the last good file holds.
    EXPECT_EQ(defaults().integer("count"), 3);
}

TEST_F(UserDefaultsTest, FileAndFoldersAreOwnerOnly)
{
    defaults().setBool("flag", true);
    ASSERT_TRUE(defaults().flush());
    // The file is 0600 and the folders above it are 0700.
    EXPECT_EQ(fileMode(file()), 0600);
    EXPECT_EQ(fileMode(Storage::preferencesPath()), 0700);
    EXPECT_EQ(fileMode(Storage::root() + "/Library"), 0700);
}

TEST_F(UserDefaultsTest, ReloadReadsTheCurrentRoot)
{
    // This value is never flushed explicitly, yet it must be found after the root switches back.
    // So the pending change has to reach the first root's file and not the second's.
    defaults().setString("where", "first");
    QTemporaryDir second;
    ASSERT_TRUE(second.isValid());
    Storage::setRoot(second.path());
    UserDefaults::reload();
    EXPECT_FALSE(defaults().contains("where"));
    defaults().setString("where", "second");
    ASSERT_TRUE(defaults().flush());
    // Each root keeps its own file under Library/Preferences.
    EXPECT_TRUE(QFile::exists(second.path() + "/Library/Preferences/defaults.plist"));

    Storage::setRoot(m_dir.path());
    UserDefaults::reload();
    EXPECT_EQ(defaults().string("where"), QString("first"));
}

TEST_F(UserDefaultsTest, TheChangesOfOneTurnAreWrittenOnceWhenItEnds)
{
    defaults().setString("start", "yes");
    ASSERT_TRUE(defaults().flush());
    Replacements replaced(file());
    ASSERT_TRUE(replaced.watching());

    // The key name is used exactly as the app stores it, dots included.
    defaults().setBool("YarroisLoginV1.1.2", true);
    defaults().setString("userId", "u1");
    // setValues, setString and remove in one turn all join the same pending write.
    defaults().setValues({{"phoneNo", "13800000000"}, {"keepCode", "K"}});
    defaults().remove("start");
    // Read back at once, from memory; the file has none of it before the turn ends.
    EXPECT_TRUE(defaults().boolValue("YarroisLoginV1.1.2"));
    EXPECT_EQ(defaults().string("userId"), QString("u1"));
    EXPECT_FALSE(defaults().contains("start"));
    // Waiting for the writer first makes sure a zero count is not just a write still in flight.
    BackgroundFileWriter::shared().waitForAll();
    EXPECT_EQ(replaced.take(), 0);
    EXPECT_EQ(PropertyList::readFile(file()).value_or(QVariant()).toMap(), (QVariantMap{{"start", "yes"}}));

    // Only the end of the turn hands the changes to the writer.
    endTurn();
    BackgroundFileWriter::shared().waitForAll();
    // The four changes of the turn, the removal included, reach the file in a single rename.
    EXPECT_EQ(replaced.take(), 1) << "one write for the changes of the turn";
    EXPECT_EQ(PropertyList::readFile(file()).value_or(QVariant()).toMap(),
              (QVariantMap{{"YarroisLoginV1.1.2", true}, {"userId", "u1"}, {"phoneNo", "13800000000"}, {"keepCode", "K"}}));

    // A turn without a change writes nothing; the next change is written at the end of its turn.
    endTurn();
    defaults().setString("userId", "u2");
    // The turn before had no change, so the single replacement counted here belongs to the u2
    // change.
    endTurn();
    BackgroundFileWriter::shared().waitForAll();
    EXPECT_EQ(replaced.take(), 1);
    EXPECT_EQ(PropertyList::readFile(file()).value_or(QVariant()).toMap().value("userId"), QVariant("u2"));

    // A turn whose only change is a removal is written too; removing what is not there is no
    // change.
    defaults().remove("keepCode");
    endTurn();
    BackgroundFileWriter::shared().waitForAll();
    EXPECT_EQ(replaced.take(), 1);
    EXPECT_FALSE(PropertyList::readFile(file()).value_or(QVariant()).toMap().contains("keepCode"));
    // keepCode is already gone, so this removal changes nothing, and the turn that follows writes
    // no file.
    defaults().remove("keepCode");
    endTurn();
    BackgroundFileWriter::shared().waitForAll();
    EXPECT_EQ(replaced.take(), 0);
}

TEST_F(UserDefaultsTest, TheMainThreadDoesNotWaitForTheFile)
{
    // The writer's thread is held in another file's write: the changes and the end of the turn
    // go on all the same, and the file follows once the writer is free.
    std::promise<void> opened;
    // The future is shared so the job that copies it can wait on it while the promise is fulfilled
    // here.
    std::shared_future<void> open = opened.get_future().share();
    BackgroundFileWriter::shared().write(m_dir.path() + "/held", [open] {
        open.wait();
        return QByteArray("held");
    });
    for (int i = 1; i <= 3; ++i) {
        defaults().setInteger("count", i);
        endTurn();
    }
    EXPECT_EQ(defaults().integer("count"), 3);
    // Three turns have ended, but the only writer thread is still held, so the defaults file has
    // not been created yet.
    EXPECT_FALSE(QFile::exists(file()));
    opened.set_value();
    // Once the held job returns, onDisk's flush sees the last of the three values written.
    EXPECT_EQ(onDisk().value("count"), QVariant(qint64(3)));
}

// The child (helpers/DefaultsWriterChild.cpp) changes the defaults turn after turn and is killed
// at random moments: every time, the file reads whole and holds one of the states written, never
// one older than a state the child saw written, nor older than the state the last kill left.
TEST_F(UserDefaultsTest, AKillAtAnyMomentLeavesAWholeFileOfAStateWritten)
{
    qint64 left = 0;
    // A fixed seed makes the kill timings the same on every run.
    QRandomGenerator random(20261215);
    for (int kill = 0; kill < 12; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess child;
        child.setProgram(QStringLiteral(YARRO_DEFAULTS_WRITER_CHILD));
        child.setArguments({Storage::root()});
        child.start();
        ASSERT_TRUE(child.waitForStarted());
        qint64 flushed = 0;
        // Each round first waits up to 30 seconds for the child to report a flushed state above
        // the one the last kill left, so every kill comes after real progress. A report is a line
        // such as "flushed 40", and its second word is the state.
        ASSERT_TRUE(waitUntil(
            [&] {
                while (child.canReadLine())
                    flushed = std::max(flushed, child.readLine().trimmed().split(' ').value(1).toLongLong());
                return flushed > left;
            },
            30000));
        // On for a moment more, writing, then killed wherever it is.
        waitUntil([] { return false; }, int(random.bounded(1, 120)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        // Reports already printed before the kill are still read, so flushed is the newest state
        // the child saw written.
        while (child.canReadLine())
            flushed = std::max(flushed, child.readLine().trimmed().split(' ').value(1).toLongLong());

        const std::optional<QVariant> stored = PropertyList::readFile(file());
        ASSERT_TRUE(stored) << "the file reads whole";
        const QVariantMap values = stored->toMap();
        const qint64 state = values.value("state").toLongLong();
        // The file may hold a later state than the last report, but never an earlier one.
        EXPECT_GE(state, flushed);
        EXPECT_GE(state, left);
        // A payload that does not match its state would mean the two values came from different
        // writes.
        EXPECT_TRUE(values.value("payload").toString() == defaultsWriterPayload(state)) << "state " << state;
        EXPECT_EQ(values.size(), 2);
        // The state that survived becomes the floor for the next round, since the next child
        // starts counting from it.
        left = state;
    }
}

TEST_F(UserDefaultsTest, ANormalQuitWritesTheLastChanges)
{
    // The second round starts from the file the first one left, so before is read anew each time.
    for (const qint64 turns : {1, 25}) {
        SCOPED_TRACE(turns);
        const qint64 before = PropertyList::readFile(file()).value_or(QVariant()).toMap().value("state").toLongLong();
        QProcess child;
        child.setProgram(QStringLiteral(YARRO_DEFAULTS_WRITER_CHILD));
        child.setArguments({Storage::root(), QString::number(turns)});
        child.start();
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        const QVariantMap values = PropertyList::readFile(file()).value_or(QVariant()).toMap();
        // The child quits without waiting for its last write, so the count shows that a normal
        // quit still writes the final turn.
        EXPECT_EQ(values.value("state").toLongLong(), before + turns);
        EXPECT_TRUE(values.value("payload").toString() == defaultsWriterPayload(before + turns));
    }
}

} // namespace
