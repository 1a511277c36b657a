#include "web/engine/ProcessOutput.h"

#include "web/engine/OutputLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {
const char helperName[] = "yarro-webengine-process";

// The folder for the pipe, removed with it when the program ends.
QByteArray pipeFolder;

void removePipe()
{
    if (pipeFolder.isEmpty())
        return;
    ::unlink((pipeFolder + "/output").constData());
    ::rmdir(pipeFolder.constData());
    pipeFolder.clear();
}

// The folder this module was loaded from.
QString moduleFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&moduleFolder), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

void readLines(int fd, std::function<void(const QByteArray& line)> lineWritten)
{
    OutputLines lines(std::move(lineWritten));
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        lines.add(QByteArrayView(buffer, n));
    }
}
}

QString ProcessOutput::engineProgram()
{
    const QString chosen = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!chosen.isEmpty())
        return chosen;
    return QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(QStringLiteral("QtWebEngineProcess"));
}

bool ProcessOutput::take(std::function<void(const QByteArray& line)> lineWritten)
{
    const QString helper = QDir(moduleFolder()).filePath(QString::fromLatin1(helperName));
    const QString program = engineProgram();
    if (!QFileInfo(helper).isExecutable() || !QFileInfo(program).isExecutable())
        return false;

    // A folder only this user can enter, holding the pipe.
    QByteArray folder = QFile::encodeName(QDir::temp().filePath(QStringLiteral("yarro-web-XXXXXX")));
    if (!::mkdtemp(folder.data()))
        return false;
    const QByteArray path = folder + "/output";
    if (::mkfifo(path.constData(), 0600) != 0) {
        ::rmdir(folder.constData());
        return false;
    }
    // Open for reading and writing: the reads wait for the next line instead of ending when the
    // processes that write have all gone.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        ::unlink(path.constData());
        ::rmdir(folder.constData());
        return false;
    }
    pipeFolder = folder;
    qAddPostRoutine(removePipe);

    // The reader lives as long as the process: the engine's processes may write until its end.
    std::thread(readLines, fd, std::move(lineWritten)).detach();

    qputenv("YARRO_WEBENGINE_PROCESS", QFile::encodeName(program));
    qputenv("YARRO_WEBENGINE_OUTPUT", path);
    qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(helper));
    return true;
}
