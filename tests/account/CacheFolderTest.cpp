#include "CacheFolder.h"

#include "TestWait.h"
#include "YarroTest.h"
#include "storage/Storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace {

class CacheFolderTest : public YarroTest
{
protected:
    // Cleans folder on the worker, as the settings panel does, and waits until it is done.
    static bool cleaned(const QString& folder)
    {
        bool done = false;
        QObject context;
        CacheFolder::clearCache(folder, &context, [&done] { done = true; });
        return waitUntil([&done] { return done; });
    }
};

// A cache folder that is a symbolic link (to a folder of the user's, or anywhere else) is not the
// program's own folder: cleaning follows no link, so what lies where it points stays, down to the
// last file, and so does the link. A real cache folder beside it is emptied as ever.
TEST_F(CacheFolderTest, ACacheFolderThatIsALinkIsNotFollowed)
{
    const QString elsewhere = dataRoot() + "/Documents/photos";
    ASSERT_TRUE(Storage::ensureFolder(elsewhere + "/2024"));
    ASSERT_TRUE(Storage::writeFileAtomically(elsewhere + "/a.jpg", "mine"));
    ASSERT_TRUE(Storage::writeFileAtomically(elsewhere + "/2024/b.jpg", "mine too"));
    const QString caches = CacheFolder::path();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(caches).path()));
    QDir(caches).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, caches));

    ASSERT_TRUE(cleaned(caches));
    EXPECT_TRUE(QFileInfo(caches).isSymLink());
    EXPECT_EQ(QFileInfo(caches).symLinkTarget(), elsewhere);
    EXPECT_TRUE(QFile::exists(elsewhere + "/a.jpg"));
    EXPECT_TRUE(QFile::exists(elsewhere + "/2024/b.jpg"));

    // The folder itself, cleaned the same way, is emptied.
    const QString real = dataRoot() + "/Library/RealCaches";
    ASSERT_TRUE(Storage::ensureFolder(real + "/images"));
    ASSERT_TRUE(Storage::writeFileAtomically(real + "/images/c.jpg", "cached"));
    ASSERT_TRUE(cleaned(real));
    EXPECT_TRUE(QDir(real).exists());
    EXPECT_TRUE(QDir(real).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QFile::exists(elsewhere + "/a.jpg"));
}

} // namespace
