// What a video start writes of the sound libraries: the audio outputs libmpv is given, and the
// standard error of a video played with sound in a process of its own, on a machine without a
// sound server or a usable ALSA device (made so for the child, whatever the machine has).
#include "media/engine/AudioOutputChoice.h"

#include "TestMedia.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// An environment without any variable of the sound servers.
QProcessEnvironment bareEnvironment()
{
    QProcessEnvironment environment;
    environment.insert("HOME", "/nonexistent");
    return environment;
}

TEST(AudioOutputChoiceTest, PipeWireIsTriedOnlyWhileOneOfItsSocketsIsThere)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // A listening socket, as a PipeWire server leaves one.
    QLocalServer server;
    ASSERT_TRUE(server.listen(runtime.filePath("pipewire-0")));
    QLocalServer other;
    ASSERT_TRUE(other.listen(runtime.filePath("elsewhere")));
    const QString empty = runtime.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(empty));

    struct Case
    {
        const char* name;
        QList<QPair<QString, QString>> variables;
        QByteArray drivers;
        QByteArray tried;
    };
    const QList<Case> cases = {
        {"no folder names a socket", {}, "pipewire,pulse,alsa,null", "pulse,alsa,null"},
        {"the user's runtime folder holds one", {{"XDG_RUNTIME_DIR", runtime.path()}}, "pipewire,pulse,alsa,null",
         "pipewire,pulse,alsa,null"},
        {"PipeWire's own folder comes first",
         {{"PIPEWIRE_RUNTIME_DIR", runtime.path()}, {"XDG_RUNTIME_DIR", empty}}, "pipewire,alsa", "pipewire,alsa"},
        {"a runtime folder without one", {{"XDG_RUNTIME_DIR", empty}}, "pipewire,pulse,alsa,null", "pulse,alsa,null"},
        {"a remote of another name", {{"XDG_RUNTIME_DIR", runtime.path()}, {"PIPEWIRE_REMOTE", "elsewhere"}},
         "pipewire,null", "pipewire,null"},
        {"a remote that is not there", {{"XDG_RUNTIME_DIR", runtime.path()}, {"PIPEWIRE_REMOTE", "gone"}},
         "pipewire,null", "null"},
        {"a remote given by its path", {{"PIPEWIRE_REMOTE", runtime.filePath("elsewhere")}}, "pipewire", "pipewire"},
        {"a list of remotes, one there", {{"XDG_RUNTIME_DIR", runtime.path()}, {"PIPEWIRE_REMOTE", "[gone,elsewhere]"}},
         "pipewire", "pipewire"},
        {"nothing left is no sound", {}, "pipewire", "null"},
        {"other outputs stay as given", {}, " pulse , alsa ", "pulse,alsa"},
        {"an empty list is no sound", {}, "", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = bareEnvironment();
        for (const auto& [name, value] : c.variables)
            environment.insert(name, value);
        // The system-wide folder may hold a server on this machine: the cases that find no
        // socket stand only where it does not.
        const bool dropped = c.drivers.contains("pipewire") && !c.tried.contains("pipewire");
        if (dropped && QFileInfo::exists("/run/pipewire/pipewire-0"))
            continue;
        EXPECT_EQ(AudioOutputChoice::usable(c.drivers, environment).toStdString(), c.tried.toStdString());
    }
}

// A machine without sound, as the child sees it: no PipeWire or PulseAudio socket, and an ALSA
// configuration whose default device names one that does not exist (with a name far longer than
// a log line keeps).
class VideoStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
        ASSERT_TRUE(runtime.isValid());
        QFile alsa(runtime.filePath("asound.conf"));
        ASSERT_TRUE(alsa.open(QIODevice::WriteOnly));
        alsa.write("pcm.!default { type plug slave.pcm \"" + longName + "\" }\n");
    }

    // The child's standard error, line by line.
    QStringList run(bool verbose)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR"})
            environment.insert(variable, runtime.path());
        // An absolute path: no folder of the machine's is looked in.
        environment.insert("PIPEWIRE_REMOTE", runtime.filePath("no-pipewire"));
        environment.remove("USERPROFILE");
        // Named, so that no PulseAudio server is started for the child.
        environment.insert("PULSE_SERVER", "unix:" + runtime.filePath("no-pulse"));
        environment.insert("ALSA_CONFIG_PATH", runtime.filePath("asound.conf"));
        environment.remove("QT_LOGGING_RULES");
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProgram(QStringLiteral(YARRO_VIDEO_START_CHILD));
        QStringList arguments = {TestMedia::vodPlaylist()};
        if (verbose)
            arguments << "--verbose";
        child.setArguments(arguments);
        child.start();
        EXPECT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << "the video did not play to its end";
        return QString::fromLocal8Bit(child.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir runtime;
    const QByteArray longName = "no-such-device-" + QByteArray(400, 'x');
};

TEST_F(VideoStartTest, WritesNothingOfTheSoundLibrariesUnlessTheDebugLinesAreOn)
{
    const QRegularExpression library("ALSA|alsa|pw\\.|PipeWire|pipewire|PCM|pulse", QRegularExpression::CaseInsensitiveOption);
    const QStringList quiet = run(false);
    EXPECT_TRUE(quiet.filter(library).isEmpty()) << quiet.join('\n').toStdString();

    // With the debug lines on, ALSA's messages come through the log: each on a line of its own
    // category, cut like any outside text. PipeWire was not tried at all.
    const QStringList verbose = run(true);
    const QStringList alsa = verbose.filter(QRegularExpression("^alsa: "));
    ASSERT_FALSE(alsa.isEmpty()) << verbose.join('\n').toStdString();
    EXPECT_TRUE(verbose.filter(QRegularExpression("^ALSA lib")).isEmpty()) << verbose.join('\n').toStdString();
    EXPECT_TRUE(verbose.filter(QRegularExpression("pw\\.conf|pw\\.context")).isEmpty()) << verbose.join('\n').toStdString();
    const QStringList device = alsa.filter("no-such-device-xxxx");
    ASSERT_FALSE(device.isEmpty()) << alsa.join('\n').toStdString();
    for (const QString& line : device) {
        EXPECT_LE(line.size(), QString("alsa: ").size() + Log::excerptLength + 30) << line.toStdString();
        EXPECT_TRUE(line.contains(" characters)")) << line.toStdString();
    }
    EXPECT_FALSE(verbose.filter("no PipeWire server").isEmpty()) << verbose.join('\n').toStdString();
}

}  // namespace
