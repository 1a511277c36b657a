/*
 * Opens a non-blocking inotify instance that is closed on exec and watches the path for open and
 * access events. opened() drains the queued events and latches m_opened, so it stays true once the
 * queue is empty.
 */
#include "FileOpenWatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

FileOpenWatch::FileOpenWatch(const QString& path)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd >= 0)
        m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
}

FileOpenWatch::~FileOpenWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool FileOpenWatch::opened()
{
    if (m_fd < 0)
        return false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        // With IN_NONBLOCK an empty queue fails at once instead of waiting, which ends the drain.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & (IN_OPEN | IN_ACCESS))
                m_opened = true;
            // Records vary in length: the fixed header, then len bytes of name.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return m_opened;
}
