#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A file whose reader waits until the test lets it read: a FIFO at path, held open for writing,
// whose contents (at most a pipe's buffer, 64 KiB) come once release() is called, and its end once
// they have been read (or when the object goes). A read
// on a worker thread then waits while the test goes on; a read on the test's own thread would
// hold the test for good, so the contents also come after holdMs at the latest, and
// wasReleasedEarly() tells the test so. A reader that opened the FIFO keeps it even when another
// file replaces it at path meanwhile. The FIFO goes with the object.
class HeldFile
{
public:
    HeldFile(const QString& path, const QByteArray& contents, int holdMs = 15000);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Whether the FIFO could be made.
    bool isMade() const { return m_fd >= 0; }
    // Lets the reader have the contents.
    void release();
    // Whether the contents came before release() was called (the hold ran out).
    bool wasReleasedEarly() const { return m_early; }

    static constexpr qsizetype mostBytes = 64 * 1024;

private:
    void run();

    QString m_path;
    QByteArray m_contents;
    int m_holdMs;
    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    bool m_ending = false;
    std::atomic<bool> m_early{false};
    std::thread m_thread;
};
