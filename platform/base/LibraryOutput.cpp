#include "base/LibraryOutput.h"

#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <mutex>
#include <string>

namespace {

Q_LOGGING_CATEGORY(lcLibraryOutput, "stderr")

// The stream the process started with; standard error itself.
std::atomic<FILE*> original{nullptr};

thread_local int quietDepth = 0;
// Set while a line goes to the log, so that a handler writing to standard error meanwhile
// writes there.
thread_local bool toLog = false;
thread_local std::string pendingLine;

void sendToLog(const std::string& line)
{
    toLog = true;
    qCDebug(lcLibraryOutput).noquote() << QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    toLog = false;
}

// The writes of the C library's standard error stream (unbuffered: one call per write, on the
// writing thread).
ssize_t writeStandardError(void*, const char* buffer, size_t size)
{
    if (quietDepth == 0 || toLog) {
        FILE* out = original.load();
        return std::fwrite(buffer, 1, size, out) == size ? ssize_t(size) : -1;
    }
    pendingLine.append(buffer, size);
    std::size_t start = 0;
    for (std::size_t end; (end = pendingLine.find('\n', start)) != std::string::npos; start = end + 1)
        sendToLog(pendingLine.substr(start, end - start));
    pendingLine.erase(0, start);
    if (pendingLine.size() > LibraryOutput::longestLine) {
        sendToLog(pendingLine);
        pendingLine.clear();
    }
    return ssize_t(size);
}

} // namespace

void LibraryOutput::install()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        cookie_io_functions_t functions{};
        functions.write = &writeStandardError;
        FILE* ours = fopencookie(nullptr, "w", functions);
        if (!ours)
            return;
        std::setvbuf(ours, nullptr, _IONBF, 0);
        std::fflush(stderr);
        original = stderr;
        stderr = ours;
    });
#endif
}

FILE* LibraryOutput::standardError()
{
    FILE* out = original.load();
    return out ? out : stderr;
}

LibraryOutput::Quiet::Quiet()
{
    ++quietDepth;
}

LibraryOutput::Quiet::~Quiet()
{
    if (--quietDepth > 0 || pendingLine.empty())
        return;
    // A last line without its line break.
    const std::string line = std::move(pendingLine);
    pendingLine.clear();
    sendToLog(line);
}
