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

namespace {

class KeychainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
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

    ASSERT_TRUE(Keychain::setValue("app", "device", "replaced"));
    EXPECT_EQ(Keychain::value("app", "device"), QByteArray("replaced"));
    EXPECT_EQ(Keychain::value("app", "other"), QByteArray("\x00\xff", 2));
}

TEST_F(KeychainTest, RemovedItemsAreGone)
{
    ASSERT_TRUE(Keychain::setValue("app", "device", "id"));
    ASSERT_TRUE(Keychain::setValue("app", "other", "x"));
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
    ASSERT_TRUE(Storage::writeFileAtomically(Storage::keychainPath(), "garbage"));
    EXPECT_EQ(Keychain::value("app", "device"), std::nullopt);
    EXPECT_EQ(fileBytes(), QByteArray("garbage"));

    ASSERT_TRUE(Keychain::setValue("app", "device", "id"));
    EXPECT_EQ(Keychain::value("app", "device"), QByteArray("id"));
    EXPECT_TRUE(PropertyList::readFile(Storage::keychainPath()).has_value());
}

TEST_F(KeychainTest, ValueOfTheWrongTypeIsNoItem)
{
    const QVariantMap items{{"app", QVariantMap{{"device", "text, not data"}}}, {"flat", "no accounts"}};
    ASSERT_TRUE(PropertyList::writeFile(Storage::keychainPath(), items));
    EXPECT_EQ(Keychain::value("app", "device"), std::nullopt);
    EXPECT_EQ(Keychain::value("flat", "device"), std::nullopt);
    ASSERT_TRUE(Keychain::setValue("flat", "device", "id"));
    EXPECT_EQ(Keychain::value("flat", "device"), QByteArray("id"));
}

} // namespace
