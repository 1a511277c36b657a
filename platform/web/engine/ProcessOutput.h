#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What the engine's other processes write to their standard output and error. The engine starts
// them from a program of its own (QtWebEngineProcess) that writes where this process's standard
// error goes; take() has it started through yarro-webengine-process instead, a small program
// beside this module that points its standard output and error at a pipe of this process's, and a
// thread of the module's reads the pipe and hands it on a line at a time (OutputLines: a line
// longer than OutputLines::longestLine in pieces of that length).
class ProcessOutput
{
public:
    // Before the engine starts its first process. False (and nothing changes) when the helper or
    // the engine's own program cannot be found or the pipe cannot be made.
    static bool take(std::function<void(const QByteArray& line)> lineWritten);
    // The engine's own program, as the engine finds it before take() (after it, the engine starts
    // the helper, which starts this program).
    static QString engineProgram();
};
