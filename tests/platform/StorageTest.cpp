/*
 * Checks that Storage::prepareRoot creates a missing data folder or tightens existing ones to
 * owner-only mode and returns nullopt when it succeeds. When the root cannot be a folder, it
 * returns a message that names the root.
 */
#include "Storage.h"

#include "FileMode.h"
#include "YarroTest.h"

#include <QDir>
#include <QFile>

namespace {

class StorageTest : public YarroTest {};

TEST_F(StorageTest, AMissingDataFolderIsMadeOwnerOnly)
{
    // The fixture must leave the root pointing at a path that does not exist yet, so this test
    // sees the folder being created.
    ASSERT_FALSE(QFileInfo::exists(Storage::root()));
    EXPECT_EQ(Storage::prepareRoot(), std::nullopt);
    EXPECT_EQ(fileMode(Storage::root()), 0700);
    // Nothing is left behind by the check that a file can be written.
    EXPECT_TRUE(QDir(Storage::root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(StorageTest, FoldersThatAlreadyExistAreTightened)
{
    const QStringList kept = {Storage::root(), Storage::documentsPath(), Storage::cachesPath(),
                              Storage::preferencesPath(), QFileInfo(Storage::keychainPath()).path()};
    for (const QString& folder : kept) {
        ASSERT_TRUE(QDir().mkpath(folder));
        // These Qt permission flags come out as mode 0755, as the next line checks, so the change
        // to 0700 afterwards can be seen.
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
        ASSERT_EQ(fileMode(folder), 0755);
    }
    EXPECT_EQ(Storage::prepareRoot(), std::nullopt);
    for (const QString& folder : kept)
        EXPECT_EQ(fileMode(folder), 0700) << folder.toStdString();
}

TEST_F(StorageTest, ADataFolderThatCannotBeUsedIsNamed)
{
    const QString file = QFileInfo(Storage::root()).path() + "/plain-file";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A root that is itself a plain file and a root that lies under a plain file must both fail,
    // and each message must name the root it was given.
    for (const QString& root : {file, file + "/yarro"}) {
        SCOPED_TRACE(root.toStdString());
        Storage::setRoot(root);
        const auto problem = Storage::prepareRoot();
        ASSERT_TRUE(problem);
        EXPECT_TRUE(problem->contains(root));
    }
}

} // namespace
