#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// One run of the program as a process of its own, to its end.
struct ProgramRun
{
    int exitCode = -1;
    bool finished = false; // false: it crashed or did not end within a minute
    QString out;
    QString err;

    static ProgramRun of(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment);
    // The same with this process's event loop running meanwhile, so that a peer of this process
    // answers the program; waits up to timeoutMs.
    static ProgramRun served(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, int timeoutMs);
    // The environment a run starts from: this one, offscreen, without the folders the test
    // programs point to, with the empty settings file and the data folder given.
    static QProcessEnvironment environment(const QString& settingsFile, const QString& dataFolder);

private:
    static ProgramRun run(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment, const std::function<bool(QProcess&)>& waitForEnd);
};
