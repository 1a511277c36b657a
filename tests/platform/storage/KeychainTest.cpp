/*
 * Tests the keychain, which keeps byte values under a service and an account in one file below a
 * storage root that each test points at a fresh temporary folder. The tests set, replace and
 * remove items. They check that a failed or impossible change leaves both the file's bytes and the
 * items as they were. A file that does not parse, or holds values of the wrong type, holds no
 * items, and the file and its folder end up owner-only. KeychainPermissionsHold removes the
 * thread's power to bypass file permissions, so a blocked file stays blocked even for root.
 */
#include "storage/Keychain.h"

#include "FileMode.h"
#include "WriteFailure.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// While alive, this thread opens files as their permissions say, root included: the capabilities
// that let root past them are taken out of the thread's effective set (and put back after).
class KeychainPermissionsHold
{
public:
    // Reads the calling thread's capability sets (pid 0 in the header) into m_saved, then sets
    // them again with both permission-bypassing capabilities cleared from the effective set; both
    // are below 32, so they sit in the first data word. If either call fails, m_held stays false
    // and nothing is put back.
    KeychainPermissionsHold()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct held[2] = {m_saved[0], m_saved[1]};
        held[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_held = syscall(SYS_capset, &header, held) == 0;
    }
    // Restores only when the constructor's capset succeeded, and then exactly the sets read before
    // it.
    ~KeychainPermissionsHold()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (m_held)
            syscall(SYS_capset, &header, m_saved);
    }
    KeychainPermissionsHold(const KeychainPermissionsHold&) = delete;
    KeychainPermissionsHold& operator=(const KeychainPermissionsHold&) = delete;

private:
    __user_cap_data_struct m_saved[2] = {};
    bool m_held = false;
};

class KeychainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Points storage at this test's temporary folder; TearDown sets the root back to empty.
        Storage::setRoot(m_dir.path());
    }
    void TearDown() override { Storage::setRoot(""); }

    static QByteArray fileBytes()
    {
        QFile f(Storage::keychainPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(KeychainTest, ItemsAreKeptPerServiceAndAccount)
{
    // Before any write there is no file, and a missing item is nullopt, not an empty value.
    EXPECT_EQ(Keychain::value("app", "device"), std::nullopt);

    const QByteArray id("0A1B2C3D-0000-4000-8000-00000000000F");
    ASSERT_TRUE(Keychain::setValue("app", "device", id));
    ASSERT_TRUE(Keychain::setValue("app", "other", QByteArray("\x00\xff", 2)));
    ASSERT_TRUE(Keychain::setValue("网络", "device", QByteArray()));

    EXPECT_EQ(Keychain::value("app", "device"), id);
    EXPECT_EQ(Keychain::value("app", "other"), QByteArray("\x00\xff", 2));
    // An empty value is an item all the same.
    EXPECT_EQ(Keychain::value("网络", "device"), QByteArray());
    EXPECT_EQ(Keychain::value("app", "nobody"), std::nullopt);
    EXPECT_EQ(Keychain::value("nothing", "device"), std::nullopt);

    // Replacing one account leaves the other account of the same service as it was.
    ASSERT_TRUE(Keychain::setValue("app", "device", "replaced"));
    EXPECT_EQ(Keychain::value("app", "device"), QByteArray("replaced"));
    EXPECT_EQ(Keychain::value("app", "other"), QByteArray("\x00\xff", 2));
}

TEST_F(KeychainTest, RemovedItemsAreGone)
{
    ASSERT_TRUE(Keychain::setValue("app", "device", "id"));
    ASSERT_TRUE(Keychain::setValue("app", "other", "x"));
    // remove reports whether there was an item: true the first time, false for the same item again
    // and for a service never set.
    EXPECT_TRUE(Keychain::remove("app", "device"));
    EXPECT_EQ(Keychain::value("app", "device"), std::nullopt);
    EXPECT_EQ(Keychain::value("app", "other"), QByteArray("x"));
    EXPECT_FALSE(Keychain::remove("app", "device"));
    EXPECT_FALSE(Keychain::remove("nothing", "device"));
}

TEST_F(KeychainTest, FileAndFolderAreOwnerOnly)
{
    // Even a folder made earlier by someone else is closed.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Storage::keychainPath()).path()));
    // These Qt permission bits leave the folder readable and searchable by group and others, so
    // the checks below show setValue narrowing an existing folder to owner-only.
    QFile::setPermissions(QFileInfo(Storage::keychainPath()).path(), QFileDevice::Permissions(0x7755));
    ASSERT_TRUE(Keychain::setValue("app", "device", "id"));
    EXPECT_EQ(fileMode(Storage::keychainPath()), 0600);
    EXPECT_EQ(fileMode(QFileInfo(Storage::keychainPath()).path()), 0700);
}

TEST_F(KeychainTest, FailedWriteKeepsTheOldItem)
{
    ASSERT_TRUE(Keychain::setValue("app", "device", "old"));
    const QByteArray before = fileBytes();
    bool written = true;
    bool removed = true;
    {
        // While noFiles is alive no new file can be made; both setValue and remove fail under it,
        // and the file keeps its bytes and the old item.
        WriteFailure noFiles(WriteFailure::NoNewFiles);
        written = Keychain::setValue("app", "device", "new");
        removed = Keychain::remove("app", "device");
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(removed);
    EXPECT_EQ(Keychain::value("app", "device"), QByteArray("old"));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(KeychainTest, UnreadableFileHoldsNoItemsUntilTheNextChange)
{
    // A file that is no property list reads as holding nothing, and reading leaves its bytes
    // alone.
    ASSERT_TRUE(Storage::writeFileAtomically(Storage::keychainPath(), "garbage"));
    EXPECT_EQ(Keychain::value("app", "device"), std::nullopt);
    EXPECT_EQ(fileBytes(), QByteArray("garbage"));

    ASSERT_TRUE(Keychain::setValue("app", "device", "id"));
    EXPECT_EQ(Keychain::value("app", "device"), QByteArray("id"));
    EXPECT_TRUE(PropertyList::readFile(Storage::keychainPath()).has_value());
}

// A key file that is there but cannot be opened (its permissions, something else in its place)
// holds items nobody can see now: no change is made over it, so that none of them is lost, and
// they are all there once it can be read again.
TEST_F(KeychainTest, AFileThatCannotBeOpenedIsNotWrittenOver)
{
    struct Case
    {
        const char* what;
        std::function<void()> block;   // makes the file unreadable
        std::function<void()> unblock; // makes it readable again
    };
    const QString path = Storage::keychainPath();
    // The folder case parks the real file here and puts a folder at its path; unblock removes the
    // folder and moves the file back.
    const QString aside = path + ".aside";
    const Case cases[] = {
        {"a file the program may not read",
         [&] { QFile::setPermissions(path, QFileDevice::WriteOwner); },
         [&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }},
        {"a folder in the file's place",
         [&] {
             QFile::rename(path, aside);
             QDir().mkpath(path);
         },
         [&] {
             QDir(path).removeRecursively();
             QFile::rename(aside, path);
         }},
    };
    // Both cases start from the same three items; in the second pass setValue writes the values
    // already there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Keychain::setValue("app", "device", "id"));
        ASSERT_TRUE(Keychain::setValue("app", "other", "x"));
        ASSERT_TRUE(Keychain::setValue("login", "user", "u1"));
        const QByteArray before = fileBytes();
        c.block();
        bool set = true;
        bool removed = true;
        std::optional<QByteArray> read;
        {
            KeychainPermissionsHold hold;
            // Checked under the hold, since as root the file would otherwise still open and the
            // keychain calls would not meet an unreadable file.
            ASSERT_FALSE(QFile(path).open(QIODevice::ReadOnly)) << "the file cannot be opened";
            read = Keychain::value("app", "device");
            set = Keychain::setValue("app", "device", "new");
            removed = Keychain::remove("app", "other");
        }
        // An unopenable file reads as no item, and neither set nor remove writes over it.
        EXPECT_EQ(read, std::nullopt);
        EXPECT_FALSE(set);
        EXPECT_FALSE(removed);
        c.unblock();
        // Once readable again, the file has its bytes from before the block, and all three items
        // in both services are back.
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(Keychain::value("app", "device"), QByteArray("id"));
        EXPECT_EQ(Keychain::value("app", "other"), QByteArray("x"));
        EXPECT_EQ(Keychain::value("login", "user"), QByteArray("u1"));
    }
}

TEST_F(KeychainTest, ValueOfTheWrongTypeIsNoItem)
{
    const QVariantMap items{{"app", QVariantMap{{"device", "text, not data"}}}, {"flat", "no accounts"}};
    ASSERT_TRUE(PropertyList::writeFile(Storage::keychainPath(), items));
    // A text where data is expected, or a service that maps to a text instead of accounts, reads
    // as no item.
    EXPECT_EQ(Keychain::value("app", "device"), std::nullopt);
    EXPECT_EQ(Keychain::value("flat", "device"), std::nullopt);
    // Setting an account there succeeds and puts accounts where the text was.
    ASSERT_TRUE(Keychain::setValue("flat", "device", "id"));
    EXPECT_EQ(Keychain::value("flat", "device"), QByteArray("id"));
}

} // namespace
