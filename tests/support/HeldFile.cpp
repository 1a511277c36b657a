#include "HeldFile.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

HeldFile::HeldFile(const QString& path, const QByteArray& contents, int holdMs)
    : m_path(path)
    , m_contents(contents.left(mostBytes))
    , m_holdMs(holdMs)
{
    QFile::remove(path);
    const QByteArray name = path.toLocal8Bit();
    if (mkfifo(name.constData(), 0600) != 0)
        return;
    // Open for reading and writing, a FIFO opens at once: a reader then finds a writer and waits
    // for the contents, not for the open.
    m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK);
    if (m_fd >= 0)
        m_thread = std::thread([this] { run(); });
}

HeldFile::~HeldFile()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    release();
    if (m_thread.joinable())
        m_thread.join();
    QFile::remove(m_path);
}

void HeldFile::release()
{
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_wake.notify_all();
}

void HeldFile::run()
{
    {
        std::unique_lock lock(m_mutex);
        if (!m_wake.wait_for(lock, std::chrono::milliseconds(m_holdMs), [this] { return m_released; }))
            m_early = true;
    }
    // The contents fit in the pipe's buffer: the write never waits for the reader.
    qsizetype done = 0;
    while (done < m_contents.size()) {
        const ssize_t n = ::write(m_fd, m_contents.constData() + done, size_t(m_contents.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    // Held open, the pipe keeps the contents for a reader that has not opened it yet; once they
    // are read, the last writer goes and the reader meets the end of the file.
    for (;;) {
        int waiting = 0;
        if (::ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting == 0)
            break;
        {
            const std::lock_guard lock(m_mutex);
            if (m_ending)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(m_fd);
}
