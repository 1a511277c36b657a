/*
 * Checks that Storage::prepareRoot makes the data root usable and owner-only, and that it explains
 * any failure. Each test points Storage at a root, either through setRoot or the fixture's
 * dataRoot(), and then calls prepareRoot. prepareRoot returns false and fills its QString
 * out-parameter when the root is a plain file, lies below a file, or refuses new files. Folders
 * that already exist under the root must come out at mode 0700 whatever mode they had.
 */
#include "FileMode.h"
#include "YarroTest.h"
#include "storage/Storage.h"

#include <QDir>
#include <QFile>

class StorageTest : public YarroTest {};

TEST_F(StorageTest, AMissingDataFolderIsMadeOwnerOnly)
{
    // Two folder levels that the test never creates itself, so prepareRoot has to make every
    // missing level.
    Storage::setRoot(dataRoot() + "/new/yarro");
    QString error;
    ASSERT_TRUE(Storage::prepareRoot(&error)) << error.toStdString();
    EXPECT_EQ(fileMode(Storage::root()), 0700);
    // Nothing may be left inside the new root, hidden entries included.
    EXPECT_EQ(QDir(Storage::root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(StorageTest, FoldersThatAlreadyExistAreTightened)
{
    const QString root = dataRoot();
    // The caches and preferences paths are among the folders, so they have to lie under the same
    // root for prepareRoot to reach them.
    const QString folders[] = {root, root + "/Documents", root + "/Library", Storage::cachesPath(),
                               Storage::preferencesPath(), root + "/Library/Keychain"};
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    QString error;
    ASSERT_TRUE(Storage::prepareRoot(&error)) << error.toStdString();
    for (const QString& folder : folders)
        EXPECT_EQ(fileMode(folder), 0700) << folder.toStdString();
}

TEST_F(StorageTest, ADataFolderThatCannotBeUsedIsNamedWithTheReason)
{
    // A plain file beside the data root serves as a root that is not a folder and as the parent of
    // a root that cannot be made.
    const QString file = dataRoot() + "-file";
    QFile(file).open(QIODevice::WriteOnly);
    struct Case
    {
        QString root;
        const char* reason;
    };
    // /proc/self exists and is a folder, but the kernel refuses new files in it, so only the write
    // check can fail here.
    const Case cases[] = {
        {file, "it is not a folder"},
        {file + "/below", "it cannot be created"},
        {"/proc/self", "no file can be written in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.toStdString());
        Storage::setRoot(c.root);
        QString error;
        EXPECT_FALSE(Storage::prepareRoot(&error));
        EXPECT_TRUE(error.contains("The data folder " + c.root + " cannot be used")) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    // The file lies outside dataRoot(), so the test removes it itself.
    QFile::remove(file);
}
