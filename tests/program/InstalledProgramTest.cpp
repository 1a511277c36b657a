// cmake --install into a temporary prefix, then the installed program started from there.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// The read-only data of a binary: the texts compiled into it.
QByteArray readOnlyData(const QString& binary, const QString& scratch)
{
    // Copies the .rodata section to scratch with objcopy and reads it back. A timeout, a nonzero
    // exit or an unreadable scratch file gives an empty array, which the caller treats as a
    // failure. Every binary uses the same scratch path, so each call overwrites the last one's
    // copy.
    QProcess objcopy;
    objcopy.start("objcopy", {"-O", "binary", "--only-section=.rodata", binary, scratch});
    if (!objcopy.waitForFinished(60000) || objcopy.exitCode() != 0)
        return {};
    QFile file(scratch);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Before each test body, the build is installed into a fresh "prefix" folder inside the test's own
// temporary folder. An install that does not finish, or that exits nonzero, stops the test and
// shows the installer's error output.
class InstalledProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        prefix = m_dir.path() + "/prefix";
        const ProgramRun install =
            ProgramRun::of(YARRO_CMAKE, {"--install", YARRO_BUILD_DIR, "--prefix", prefix}, QProcessEnvironment::systemEnvironment());
        ASSERT_TRUE(install.finished);
        ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    }

    QTemporaryDir m_dir;
    QString prefix;
};

TEST_F(InstalledProgramTest, ProgramResourcesModulesDesktopEntryAndIcon)
{
    for (const char* path : {"bin/yarro", "share/yarro/images/donghuax08.svg", "share/yarro/images/logoNew01.svg",
                             "share/applications/yarro.desktop", "share/icons/hicolor/scalable/apps/yarro.svg"})
        EXPECT_TRUE(QFileInfo(prefix + "/" + path).isFile()) << path;
    EXPECT_TRUE(QFileInfo(prefix + "/bin/yarro").isExecutable());
    QFile entry(prefix + "/share/applications/yarro.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The leading newline ties the key to the start of a line, so the key found in the middle of
    // some other line does not count.
    EXPECT_TRUE(entry.readAll().contains("\nMimeType=x-scheme-handler/"));

    // Every module of the build is installed beside the program.
    QStringList binaries{prefix + "/bin/yarro"};
    // The module list comes from the build tree, so a module that is built but not installed fails
    // here. Each installed module is also queued for the compiled-in path check below.
    for (const QFileInfo& module : QDir(YARRO_BUILD_DIR "/modules").entryInfoList({"*.so"}, QDir::Files)) {
        const QString installed = prefix + "/lib/yarro/" + module.fileName();
        EXPECT_TRUE(QFileInfo(installed).isFile()) << module.fileName().toStdString();
        binaries << installed;
    }
    // The program through which the web engine starts its processes lies beside its module.
    const QString helper = prefix + "/lib/yarro/yarro-webengine-process";
    EXPECT_TRUE(QFileInfo(helper).isExecutable());
    binaries << helper;
#ifdef YARRO_SANITIZE
    // The skip comes after the file checks, so a sanitizer build still runs those checks and
    // leaves out only the path check.
    GTEST_SKIP() << "a sanitizer build keeps its source paths for the sanitizers' reports";
#endif
    // No source or build path is compiled in.
    for (const QString& binary : binaries) {
        const QByteArray texts = readOnlyData(binary, m_dir.path() + "/rodata");
        // An empty section means objcopy failed, so the assertion stops here and the path checks
        // below cannot pass on nothing.
        ASSERT_FALSE(texts.isEmpty()) << binary.toStdString();
        EXPECT_FALSE(texts.contains(YARRO_SOURCE_DIR)) << binary.toStdString();
        EXPECT_FALSE(texts.contains(YARRO_BUILD_DIR)) << binary.toStdString();
    }
}

TEST_F(InstalledProgramTest, StartsOffscreenWithTheSplashFromItsOwnResources)
{
    // An empty settings file makes the program run with its defaults, whatever the user's own
    // settings are.
    QFile settings(m_dir.path() + "/empty.conf");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    QProcessEnvironment env = ProgramRun::environment(settings.fileName(), m_dir.path() + "/home");
    // Turning on the yarro debug category makes the program print the "window shown" and
    // "resources from" lines that are checked below.
    env.insert("QT_LOGGING_RULES", "yarro.debug=true");

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(m_dir.path());
    // Merging the channels puts the log lines from standard error into the same readAll output.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(prefix + "/bin/yarro");
    ASSERT_TRUE(program.waitForStarted());
    QByteArray output;
    // Reads until the marker appears, the program stops, or 60 seconds pass with no new output.
    // Each wait restarts the timeout, so a program that keeps printing can take longer than that.
    while (!output.contains("window shown") && program.state() == QProcess::Running && program.waitForReadyRead(60000))
        output += program.readAll();
    // Taken before the kill, so it shows whether the program was still running after its window
    // was shown.
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    // Whatever was written before the kill is kept, so that a failure message shows all of it.
    output += program.readAll();

    EXPECT_TRUE(running) << output.toStdString();
    EXPECT_TRUE(output.contains("window shown, 667 x 375")) << output.toStdString();
    // The expected path is canonical, so any symbolic link in the temporary folder's path is
    // resolved before the text is compared.
    const QString resources = QFileInfo(prefix + "/share/yarro").canonicalFilePath();
    EXPECT_TRUE(output.contains("resources from " + resources.toLocal8Bit())) << output.toStdString();
    EXPECT_FALSE(output.contains("missing from the resources")) << output.toStdString();
    // The data folder named by YARRO_HOME must have been created during start-up.
    EXPECT_TRUE(QFileInfo(m_dir.path() + "/home").isDir());
}
