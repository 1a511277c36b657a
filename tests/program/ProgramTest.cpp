// The program's command line and start-up checks, each run as a process of its own. Every run
// here ends before a window would open, so none needs a display.
#include "AppDelegate.h"
#include "ProgramRun.h"
#include "YarroTest.h"
#include "base/Settings.h"
#include "network/SocialShare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// Takes the first line that begins with "MimeType=" and splits its value at semicolons, dropping
// empty pieces. For example, "MimeType=a;b;" gives {"a", "b"}. With no such line the result is
// empty.
QStringList mimeTypesOf(const QString& desktopEntry)
{
    const auto match = QRegularExpression("^MimeType=(.*)$", QRegularExpression::MultilineOption).match(desktopEntry);
    return match.hasMatch() ? match.captured(1).split(';', Qt::SkipEmptyParts) : QStringList();
}
} // namespace

// Each test gets its own temporary folder holding an empty settings file. The data folder "home"
// inside it is never created beforehand, so a test can check whether the program made it.
class ProgramTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_settings = writeSettings("empty.conf", "");
    }

    // Uses EXPECT rather than ASSERT because a fatal assertion can only be used in a function that
    // returns void. Any earlier file with the same name is overwritten.
    QString writeSettings(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QString dataFolder() const { return m_dir.path() + "/home"; }
    QProcessEnvironment environment() const { return ProgramRun::environment(m_settings, dataFolder()); }
    ProgramRun run(const QStringList& arguments, const QProcessEnvironment& env) const
    {
        return ProgramRun::of(YARRO_PROGRAM, arguments, env);
    }
    ProgramRun run(const QStringList& arguments) const { return run(arguments, environment()); }

    QTemporaryDir m_dir;
    QString m_settings;
};

TEST_F(ProgramTest, HelpAndVersionAnswerAtOnce)
{
    for (const char* option : {"--help", "-h", "--help-all"}) {
        // The unknown option after the help option shows that help is answered with exit 0 before
        // unknown options are refused.
        const ProgramRun help = run({option, "--no-such-option"});
        ASSERT_TRUE(help.finished) << option;
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_TRUE(help.out.contains("--config <FILE>")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--desktop-entry"));
    }
    for (const char* option : {"--version", "-v"}) {
        const ProgramRun version = run({option});
        ASSERT_TRUE(version.finished);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, "Yarro " YARRO_VERSION "\n");
    }
    // Nothing was made in the data folder on the way.
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));
}

TEST_F(ProgramTest, CommandLinesThatCannotBeUsedExitWithTwoAndAMessage)
{
    // The name ends in .conf but is a folder, so the program finds it but cannot read it as a
    // settings file.
    QDir(m_dir.path()).mkdir("folder.conf");
    struct Case
    {
        QStringList arguments;
        const char* message;
    };
    // Each case must exit with 2, name its problem on standard error and print nothing to standard
    // output. The single-dash options that come before an unknown one must not hide it from the
    // check.
    const Case cases[] = {
        {{"--config", m_dir.path() + "/missing.conf"}, "missing.conf does not exist"},
        {{"--config=" + m_dir.path() + "/missing.conf"}, "missing.conf does not exist"},
        {{"--config", m_dir.path() + "/folder.conf"}, "folder.conf cannot be read"},
        {{"--config"}, "Missing value after '--config'"},
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"-platform", "offscreen", "--bogus"}, "Unknown option 'bogus'"},
        {{"-reverse", "-x"}, "Unknown option 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun r = run(c.arguments);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // A settings file named in the environment must exist too.
    QProcessEnvironment env = environment();
    // This replaces the empty settings file that environment() put there.
    env.insert("YARRO_CONFIG", m_dir.path() + "/gone.conf");
    const ProgramRun r = run({}, env);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("gone.conf does not exist")) << r.err.toStdString();
}

TEST_F(ProgramTest, SettingsThatCannotWorkAreRefusedAndUnreadableValuesWarnOnce)
{
    // Both settings are wrong, and each is named exactly once. The key's value must never appear
    // in the output. The data folder must not exist afterwards, so the refusal comes before it
    // would be created.
    const ProgramRun refused = run({"--config", writeSettings("bad.conf", "DesKey=abc\nStoreLookupUrl=ftp://127.0.0.1/x\n")});
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err.count("DesKey"), 1) << refused.err.toStdString();
    EXPECT_EQ(refused.err.count("StoreLookupUrl"), 1);
    EXPECT_FALSE(refused.err.contains("abc")); // the key itself is never shown
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));

    // Warnings do not stop the program (the desktop entry is printed after the checks).
    const ProgramRun warned =
        run({"--config", writeSettings("odd.conf", "ScreenSize=foo\nNetworkType=5g\n"), "--desktop-entry"});
    ASSERT_TRUE(warned.finished);
    EXPECT_EQ(warned.exitCode, 0);
    // Each unreadable value is quoted once together with its key. For ScreenSize the message also
    // names the size used in its place.
    EXPECT_EQ(warned.err.count("ScreenSize \"foo\""), 1) << warned.err.toStdString();
    EXPECT_TRUE(warned.err.contains("using 667x375"));
    EXPECT_EQ(warned.err.count("NetworkType \"5g\""), 1);
    EXPECT_TRUE(warned.out.startsWith("[Desktop Entry]\n"));
}

TEST_F(ProgramTest, ADataFolderThatCannotBeUsedStopsTheStartWithExitOne)
{
    const QString file = m_dir.path() + "/plain-file";
    QFile(file).open(QIODevice::WriteOnly);
    // The three cases are a plain file, a path beneath that file, and /proc/self. Each must exit
    // with 1, unlike the command-line errors that exit with 2, and name both the folder and the
    // YARRO_HOME variable.
    const QString cases[] = {file, file + "/below", "/proc/self"};
    for (const QString& folder : cases) {
        SCOPED_TRACE(folder.toStdString());
        const ProgramRun r = run({}, ProgramRun::environment(m_settings, folder));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.count(folder), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("YARRO_HOME"));
    }
}

TEST_F(ProgramTest, TheDesktopEntryRegistersTheSchemesTheProgramAnswers)
{
    const ProgramRun byDefault = run({"--desktop-entry"});
    ASSERT_TRUE(byDefault.finished);
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err.toStdString();
    // The schemes the launch's registration makes the sharing component answer, with the same
    // (default) settings.
    AppDelegate::registerShareServices();
    // The expected list is built in this process from the sharing component's callback schemes
    // after registration. Each scheme is lowercased and prefixed, and the order must match the
    // entry exactly.
    QStringList expected;
    for (const QString& scheme : SocialShare::shared().callbackSchemes())
        expected << "x-scheme-handler/" + scheme.toLower();
    // With the default settings there are four schemes, so the comparison below cannot pass on two
    // empty lists.
    ASSERT_EQ(expected.size(), 4);
    EXPECT_EQ(mimeTypesOf(byDefault.out), expected);
    EXPECT_TRUE(byDefault.out.contains("\nExec=yarro %u\n"));
    EXPECT_TRUE(byDefault.out.contains("\nIcon=yarro\n"));

    const ProgramRun own = run({"--config", writeSettings("own.conf", "WeChatAppId=wxOwn42\n"), "--desktop-entry"});
    // A WeChatAppId set in the settings file shows up in the entry as a lowercased scheme.
    EXPECT_TRUE(mimeTypesOf(own.out).contains("x-scheme-handler/wxown42")) << own.out.toStdString();
    // The same entry the build wrote for installation.
    QFile built(YARRO_BUILD_DIR "/yarro.desktop");
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    // The entry the build wrote must match the default output exactly, character for character.
    EXPECT_EQ(QString::fromUtf8(built.readAll()), byDefault.out);
}
