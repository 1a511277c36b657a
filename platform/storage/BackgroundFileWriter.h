#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Replaces files on a thread of its own, so that the thread that asks waits neither for the disk
// nor for its syncs. Each file is replaced in one step (Storage::writeFileAtomically): after a
// kill at any moment the file is the old one or the new one, whole; a write that fails, or whose
// contents come out empty, leaves the old file. Writes reach the disk in the order they were
// asked for; a write that has not started when a newer one for the same file is asked is dropped,
// the newer one standing for both, so a later state is never overwritten by an earlier one.
// What is still to be written is written and waited for when the application object goes (a
// normal quit), and at the latest when the program exits.
class BackgroundFileWriter
{
public:
    // What a file is to hold: made on the writer's thread, from data of its own (copies of
    // implicitly shared values, never references to the asking thread's objects).
    using Contents = std::function<QByteArray()>;

    static BackgroundFileWriter& shared();

    BackgroundFileWriter();
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Queues the replacement of the file at path with what contents gives. Returns at once.
    void write(const QString& path, Contents contents);
    // Whether a write of path is queued or under way.
    bool isPending(const QString& path) const;
    // Waits until the writes of path asked so far have ended: true when the last of them replaced
    // the file (or none was ever asked), false when it failed.
    bool waitFor(const QString& path);
    // Waits until every write asked so far has ended.
    void waitForAll();

private:
    struct Job
    {
        QString path;
        Contents contents;
    };

    void run();
    bool isPendingLocked(const QString& path) const;
    static bool replace(const QString& path, const Contents& contents);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_queue;
    QString m_running;
    bool m_busy = false;
    bool m_stopping = false;
    QHash<QString, bool> m_lastResult;
    std::thread m_thread;
};
