/*
 * Checks UserDefaults::standard as a store of property-list values held in memory and written to
 * defaults.plist in Storage's preferences folder. Each test gets a fresh temporary root followed
 * by a reload, and calling reload is how a restart is simulated. Values must read the same after a
 * restart, refused or failed writes must leave the file unchanged, and the typed getters convert
 * what is stored by fixed rules.
 */
#include "UserDefaults.h"

#include "FileMode.h"
#include "PropertyList.h"
#include "Storage.h"
#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

namespace {

class UserDefaultsTest : public ::testing::Test
{
protected:
    // Storage's root is pointed at the temporary folder before the reload, so the reload reads
    // from that folder. TearDown clears the root again.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Storage::setRoot(m_dir.path());
        UserDefaults::reload();
    }
    void TearDown() override { Storage::setRoot(""); }

    static UserDefaults& defaults() { return UserDefaults::standard(); }
    static QString file() { return Storage::preferencesPath() + "/defaults.plist"; }
    static QByteArray fileBytes()
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes through Storage's atomic write, so a test can place any bytes, valid or not, as the
    // file.
    static void writeFileBytes(const QByteArray& bytes) { ASSERT_TRUE(Storage::writeFileAtomically(file(), bytes)); }
    // What a fresh start would read.
    static QVariantMap onDisk() { return PropertyList::readFile(file()).value_or(QVariant()).toMap(); }

    QTemporaryDir m_dir;
};

TEST_F(UserDefaultsTest, AbsentPresentAndRemoved)
{
    // With nothing stored, each getter returns its empty form: an invalid value, nullopt, 0, false
    // or an empty map.
    EXPECT_FALSE(defaults().contains("userId"));
    EXPECT_FALSE(defaults().object("userId").isValid());
    EXPECT_EQ(defaults().string("userId"), std::nullopt);
    EXPECT_EQ(defaults().integer("userId"), 0);
    EXPECT_FALSE(defaults().boolValue("userId"));
    EXPECT_TRUE(defaults().dictionary("userId").isEmpty());

    // An empty string is still a stored value: contains is true, and string gives "" rather than
    // nullopt.
    defaults().setString("userId", "");
    EXPECT_TRUE(defaults().contains("userId"));
    EXPECT_EQ(defaults().string("userId"), QString(""));

    defaults().remove("userId");
    EXPECT_FALSE(defaults().contains("userId"));
    EXPECT_EQ(defaults().string("userId"), std::nullopt);

    defaults().setString("phoneNo", "13800000000");
    // Setting an invalid QVariant removes the key, and the call still reports success.
    EXPECT_TRUE(defaults().setValue("phoneNo", QVariant()));
    EXPECT_FALSE(defaults().contains("phoneNo"));

    // Neither removed key comes back after the reload, so removals also reach the file.
    UserDefaults::reload();
    EXPECT_FALSE(defaults().contains("userId"));
    EXPECT_FALSE(defaults().contains("phoneNo"));
}

TEST_F(UserDefaultsTest, ValuesSurviveARestart)
{
    // The profile mixes a nested list, a nested map, a negative integer and non-ASCII text, to
    // show that nesting survives the file.
    const QVariantMap profile{{"nickName", "网络异常"}, {"tags", QVariantList{"a", qint64(-1)}}, {"inner", QVariantMap{{"ok", true}}}};
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1462330921, Qt::UTC);
    defaults().setBool("loggedIn", true);
    defaults().setString("name", "网络异常");
    defaults().setInteger("count", -12);
    defaults().setValue("userInfo", profile);
    defaults().setValue("when", when);
    // Two bytes that include a zero are stored as data and read back intact.
    defaults().setValue("blob", QByteArray("\x00\x01", 2));

    UserDefaults::reload();
    EXPECT_TRUE(defaults().boolValue("loggedIn"));
    EXPECT_EQ(defaults().string("name"), QString("网络异常"));
    EXPECT_EQ(defaults().integer("count"), -12);
    EXPECT_EQ(defaults().dictionary("userInfo"), profile);
    EXPECT_EQ(defaults().object("when").toDateTime(), when);
    EXPECT_EQ(defaults().object("blob").toByteArray(), QByteArray("\x00\x01", 2));
    // The file is written as XML.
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
    // typeId is checked on its own because QVariant equality compares numbers by value across
    // integer types.
    EXPECT_EQ(defaults().object("small").typeId(), smallBefore.typeId());
    EXPECT_EQ(defaults().object("small"), smallBefore);
}

TEST_F(UserDefaultsTest, BoolReadings)
{
    // Numbers read true when they are non-zero. Strings read true for YES or true in upper or
    // lower case, or for a leading non-zero number even with spaces around it. Data, maps and
    // lists read false.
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
        // The trace names the stored value and its type, because one loop runs every case.
        SCOPED_TRACE(c.stored.toString().toStdString() + " (" + c.stored.typeName() + ")");
        // Every setValue here must succeed, so each case is a value the store accepts.
        ASSERT_TRUE(defaults().setValue("key", c.stored));
        EXPECT_EQ(defaults().boolValue("key"), c.expected);
    }
    EXPECT_FALSE(defaults().boolValue("absent"));
}

TEST_F(UserDefaultsTest, StringReadings)
{
    // Text, numbers and bools read as text, with true giving "1". Data, maps and lists give
    // nullopt.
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

// Doubles are cut toward zero. A double or a digit string that is out of range is clamped to the
// 64-bit maximum. Strings are read by their leading number, with leading spaces skipped and a sign
// allowed.
TEST_F(UserDefaultsTest, IntegerReadings)
{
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
    // A map holding a null-pointer value is not a property-list value. The whole set is refused,
    // in memory and on disk, even though the new nickName alone would be allowed.
    EXPECT_FALSE(defaults().setValue("userInfo", QVariantMap{{"nickName", "b"}, {"phone", QVariant::fromValue(nullptr)}}));
    EXPECT_EQ(defaults().dictionary("userInfo").value("nickName"), QVariant("a"));
    EXPECT_EQ(onDisk().value("userInfo").toMap().value("nickName"), QVariant("a"));
}

TEST_F(UserDefaultsTest, CorruptOrForeignFileReadsEmptyAndIsReplacedOnlyByTheNextChange)
{
    // One file is not a plist at all, and the other is a plist whose top level is a list rather
    // than a dictionary.
    for (const QByteArray& bad : {QByteArray("not a plist"), PropertyList::toXml(QVariantList{"a", "b"})}) {
        SCOPED_TRACE(bad.left(20).toStdString());
        writeFileBytes(bad);
        UserDefaults::reload();
        EXPECT_FALSE(defaults().contains("a"));
        // "0" is checked so that a list index cannot show up as a key.
        EXPECT_FALSE(defaults().contains("0"));
        // Reading a bad file leaves it untouched. Only the next change replaces it, and the new
        // file holds only the new value.
        EXPECT_EQ(fileBytes(), bad);

        defaults().setString("fresh", "yes");
        EXPECT_EQ(onDisk(), (QVariantMap{{"fresh", "yes"}}));
    }
}

TEST_F(UserDefaultsTest, FailedWriteKeepsTheOldFileAndTheValueInMemory)
{
    defaults().setInteger("count", 1);
    const QByteArray before = fileBytes();
    {
        // While noFiles is in scope no new files can be made, so the change cannot reach the file.
        WriteFailure noFiles(WriteFailure::NoNewFiles);
        defaults().setInteger("count", 2);
    }
    // The value in memory keeps the change, while the file still holds 1.
    EXPECT_EQ(defaults().integer("count"), 2);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(onDisk().value("count"), QVariant(qint64(1)));

    // The next change writes everything, the earlier change included.
    defaults().setBool("other", true);
    EXPECT_EQ(onDisk(), (QVariantMap{{"count", qint64(2)}, {"other", true}}));

    // Or a restart after the failure reads the old file.
    {
        WriteFailure noFiles(WriteFailure::NoNewFiles);
        defaults().setInteger("count", 3);
    }
    // The reload drops the unsaved 3 and reads the file, which holds 2 from the earlier full
    // write.
    UserDefaults::reload();
    EXPECT_EQ(defaults().integer("count"), 2);
}

TEST_F(UserDefaultsTest, FileAndFoldersAreOwnerOnly)
{
    defaults().setBool("flag", true);
    // The file is 0600, and each folder on the way down to it is 0700.
    EXPECT_EQ(fileMode(file()), 0600);
    EXPECT_EQ(fileMode(Storage::preferencesPath()), 0700);
    EXPECT_EQ(fileMode(Storage::root() + "/Library"), 0700);
}

TEST_F(UserDefaultsTest, ReloadReadsTheCurrentRoot)
{
    defaults().setString("where", "first");
    QTemporaryDir second;
    ASSERT_TRUE(second.isValid());
    // Changing the root alone does not switch the store. The reload makes it read the new root's
    // file.
    Storage::setRoot(second.path());
    UserDefaults::reload();
    EXPECT_FALSE(defaults().contains("where"));
    defaults().setString("where", "second");
    // The file lies at Library/Preferences/defaults.plist under the root.
    EXPECT_TRUE(QFile::exists(second.path() + "/Library/Preferences/defaults.plist"));

    Storage::setRoot(m_dir.path());
    UserDefaults::reload();
    // Going back, the first root's file still holds its own value.
    EXPECT_EQ(defaults().string("where"), QString("first"));
}

} // namespace
