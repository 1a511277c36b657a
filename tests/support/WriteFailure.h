#pragma once

#include <QDebug>
#include <QString>

#include <csignal>
#include <sys/resource.h>

// While alive, file writes in this process fail, for any user (root included), in one of two ways:
// - NoNewFiles: no file can be opened at all (the open-file limit is lowered to zero), so a write
//   fails before it starts. Files opened earlier, standard output among them, still work.
// - DiskFull: a write that makes a file longer than fileSizeLimit bytes (1 unless given) fails as
//   on a full disk (the file-size limit is lowered; the signal that raises is ignored, so the
//   write reports an error). Shorter files are still written.
// Make no assertion while it is alive (a test log written to a file would fail too).
class WriteFailure
{
public:
    enum Kind { NoNewFiles, DiskFull };

    explicit WriteFailure(Kind kind, rlim_t fileSizeLimit = 1)
        : m_resource(kind == NoNewFiles ? RLIMIT_NOFILE : RLIMIT_FSIZE)
    {
        // UndefinedBehaviorSanitizer checks a call through a class it has not met before by
        // opening a pipe; with no file left to open it would take the log stream of a failed
        // write for a bad object. Let it meet that class first.
        QString sink;
        QDebug(&sink) << "";
        getrlimit(m_resource, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = kind == NoNewFiles ? 0 : fileSizeLimit;
        setrlimit(m_resource, &lowered);
    }
    ~WriteFailure()
    {
        setrlimit(m_resource, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    WriteFailure(const WriteFailure&) = delete;
    WriteFailure& operator=(const WriteFailure&) = delete;

private:
    decltype(RLIMIT_NOFILE) m_resource;
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};
