/*
 * Runs a program as a child process to its end and collects its exit code and output. of and
 * served differ only in how they wait, each handing run a waiting function, and environment builds
 * the settings-free, display-free environment the program tests start from.
 */
#include "ProgramRun.h"

#include "TestWait.h"

#include <QProcess>

ProgramRun ProgramRun::of(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment)
{
    // Blocks this thread for up to 60 seconds; no events of this process are handled during the
    // wait.
    return run(program, arguments, environment, [](QProcess& process) { return process.waitForFinished(60000); });
}

ProgramRun ProgramRun::served(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& environment, int timeoutMs)
{
    return run(program, arguments, environment, [timeoutMs](QProcess& process) {
        // Checks the child's state through waitUntil until it has stopped or timeoutMs has passed.
        return waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    });
}

ProgramRun ProgramRun::run(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, const std::function<bool(QProcess&)>& waitForEnd)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // With its input closed, a program that reads standard input sees end of file instead of
    // waiting forever.
    process.closeWriteChannel();
    ProgramRun run;
    // A crash counts as unfinished even when it ends in time, because only a normal exit sets
    // finished.
    run.finished = waitForEnd(process) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        // The wait after the kill reaps the process so that its output can still be read below.
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QProcessEnvironment ProgramRun::environment(const QString& settingsFile, const QString& dataFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping these lets the program find its resources and modules by itself.
    env.remove("YARRO_RESOURCES");
    env.remove("YARRO_MODULES");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("YARRO_CONFIG", settingsFile);
    env.insert("YARRO_HOME", dataFolder);
    return env;
}
