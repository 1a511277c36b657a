// The whole program as its user runs it: started against a peer, a web page opened, the window
// closed. In a sanitizer build this is the program's own leak and memory check, apart from the
// test programs': any report of the sanitizers fails it.
#include "FakePeer.h"
#include "ProgramRun.h"
#include "YarroTest.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// Generous: a sanitizer build starts the web engine slowly.
constexpr int programRunMs = 180000;

// Every address the program talks to, pointing at peer.
QByteArray settingsFor(const FakePeer& peer)
{
    QByteArray text;
    for (const char* key : {"ApiBaseUrl", "ApiRootUrl", "LivePortalUserUrl", "LivePortalEpgUrl", "LiveSourceUrl",
                            "StoreLookupUrl", "SharePortalUrl", "PortalBaseUrl", "RegionalPortalUrl"})
        text += QByteArray(key) + "=" + peer.url("/" + QString(key)).toUtf8() + "\n";
    return text;
}
} // namespace

class ProgramWebPageTest : public YarroTest
{
protected:
    QTemporaryDir m_dir;
    FakePeer peer;
};

TEST_F(ProgramWebPageTest, OpensAPageAndEndsCleanlyWhenItsWindowCloses)
{
    ASSERT_TRUE(m_dir.isValid());
    QFile settings(m_dir.filePath("yarro.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(settingsFor(peer));
    settings.close();
    // The program's debug lines show only when asked for.
    const struct
    {
        QStringList arguments;
        bool debugLines;
    } cases[] = {{{}, false}, {{"--verbose"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcessEnvironment env = ProgramRun::environment(settings.fileName(), m_dir.filePath("home"));
        // The driver taps the login screen's agreement link, which opens the agreement page.
        env.insert("QT_PLUGIN_PATH", YARRO_TEST_PLUGINS);
        env.insert("QT_QPA_GENERIC_PLUGINS", "yarrodriver:xieyiBtn");
        env.remove("QT_LOGGING_RULES");
        env.insert("QT_MESSAGE_PATTERN", "[%{category} %{type}] %{message}");

        const ProgramRun run = ProgramRun::served(YARRO_PROGRAM, c.arguments, env, programRunMs);
        ASSERT_TRUE(run.finished) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("yarro driver: page shown: 使用条款和隐私政策")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("yarro driver: closed the window")) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        for (const char* report : {"Sanitizer", "runtime error:"})
            EXPECT_FALSE(run.err.contains(report)) << run.err.toStdString();
        EXPECT_FALSE(peer.requests().isEmpty()) << "the program's start talks to its peer";

        EXPECT_EQ(run.err.contains(QRegularExpression("^\\[yarro(\\.\\w+)* debug\\] ", QRegularExpression::MultilineOption)),
                  c.debugLines)
            << run.err.toStdString();
        EXPECT_EQ(run.err.contains("[yarro debug] ----根视图: YROiPhoneNewLoginVC"), c.debugLines) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("[yarro.tick debug]")) << run.err.toStdString();

        // At the default level standard error carries the program's own lines and nothing of the
        // libraries: neither the web engine's set-up nor what its renderers write.
        if (!c.debugLines) {
            const QRegularExpression own("^(\\[yarro(\\.\\w+)* \\w+\\] |yarro driver: )");
            for (const QString& line : run.err.split('\n', Qt::SkipEmptyParts))
                EXPECT_TRUE(own.match(line).hasMatch()) << line.toStdString();
        }
    }
}
