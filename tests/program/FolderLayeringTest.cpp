// The folders' order, held by the sources' includes: each source folder uses only the folders
// below it (platform <- core <- playback <- detail <- home <- account <- program), and within
// platform/ each capability folder only the ones before it. Platform headers are included by
// their folder ("views/View.h"), so that a reader sees where a name comes from.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kFolders = {"platform", "core", "playback", "detail", "home", "account", "program"};
const QStringList kPlatformFolders = {"base",  "time",    "storage", "views", "lists",
                                      "window", "network", "media",   "web"};

// What breaks the order in the tree at root, one line per include.
QStringList layeringFaults(const QString& root)
{
    struct Source
    {
        QString path;    // relative to root
        int rank;        // of its top folder
        int platformRank = -1;
    };
    QList<Source> sources;
    QHash<QString, int> folderOfHeader;  // "Name.h" outside platform/ -> rank of its folder
    QHash<QString, int> platformGroupOfHeader;  // "views/View.h" -> rank of its capability folder
    for (int rank = 0; rank < kFolders.size(); ++rank) {
        const QString folder = root + '/' + kFolders[rank];
        QDirIterator it(folder, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(root).relativeFilePath(it.next());
            Source source{path, rank};
            if (rank == 0) {
                const QString inPlatform = path.mid(QStringLiteral("platform/").size());
                source.platformRank = kPlatformFolders.indexOf(inPlatform.section('/', 0, 0));
                if (path.endsWith(".h"))
                    platformGroupOfHeader.insert(inPlatform, source.platformRank);
            } else if (path.endsWith(".h")) {
                folderOfHeader.insert(path.section('/', -1), rank);
            }
            sources.append(source);
        }
    }
    QHash<QString, QString> platformPathOfName;  // "View.h" -> "views/View.h"
    for (auto it = platformGroupOfHeader.cbegin(); it != platformGroupOfHeader.cend(); ++it)
        platformPathOfName.insert(it.key().section('/', -1), it.key());

    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList faults;
    for (const Source& source : sources) {
        QFile file(root + '/' + source.path);
        if (!file.open(QIODevice::ReadOnly)) {
            faults << source.path + ": cannot be read";
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            const QString where = source.path + ": \"" + name + '"';
            if (platformGroupOfHeader.contains(name)) {
                const int group = platformGroupOfHeader.value(name);
                if (source.rank == 0 && group > source.platformRank)
                    faults << where + " is above " + kPlatformFolders.value(source.platformRank) + "/";
            } else if (platformPathOfName.contains(name) && !folderOfHeader.contains(name)) {
                faults << where + " names no folder (\"" + platformPathOfName.value(name) + "\")";
            } else if (folderOfHeader.contains(name) && folderOfHeader.value(name) > source.rank) {
                faults << where + " is above " + kFolders[source.rank] + "/";
            }
        }
    }
    faults.sort();
    return faults;
}

void write(const QString& root, const QString& path, const QByteArray& text)
{
    QDir(root).mkpath(QFileInfo(path).path());
    QFile file(root + '/' + path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(FolderLayeringTest, EveryIncludeOfTheSourcesPointsDownTheOrder)
{
    const QStringList faults = layeringFaults(QStringLiteral(YARRO_SOURCE_DIR));
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST(FolderLayeringTest, IncludesUpTheOrderOrWithoutTheFolderAreFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    write(root, "platform/time/Timer.h", "");
    write(root, "platform/views/View.h", "#include \"time/Timer.h\"\n");
    write(root, "platform/views/Label.h", "#include \"View.h\"\n");               // no folder
    write(root, "platform/time/Clock.cpp", "#include \"views/View.h\"\n");        // up, in platform
    write(root, "platform/web/engine/Page.cpp", "#include \"views/View.h\"\n");   // down: fine
    write(root, "core/Request.h", "#include \"time/Timer.h\"\n");                 // down: fine
    write(root, "home/HomeScreen.h", "#include \"Request.h\"\n");                 // down: fine
    write(root, "core/Launch.cpp", "#include \"HomeScreen.h\"\n");                // up
    write(root, "program/main.cpp", "#include \"HomeScreen.h\"\n#include <QApplication>\n");

    EXPECT_EQ(layeringFaults(root),
              QStringList({"core/Launch.cpp: \"HomeScreen.h\" is above core/",
                           "platform/time/Clock.cpp: \"views/View.h\" is above time/",
                           "platform/views/Label.h: \"View.h\" names no folder (\"views/View.h\")"}));
}

}  // namespace
