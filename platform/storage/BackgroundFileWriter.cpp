#include "storage/BackgroundFileWriter.h"

#include "base/Log.h"
#include "storage/Storage.h"

#include <QCoreApplication>

#include <algorithm>
#include <system_error>

namespace {

// A normal quit: the application object goes with writes still to be made.
void waitForWritesAtQuit()
{
    BackgroundFileWriter::shared().waitForAll();
}

} // namespace

BackgroundFileWriter& BackgroundFileWriter::shared()
{
    static BackgroundFileWriter writer;
    return writer;
}

BackgroundFileWriter::BackgroundFileWriter() = default;

BackgroundFileWriter::~BackgroundFileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The thread writes what is queued before it ends.
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundFileWriter::write(const QString& path, Contents contents)
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable() && !m_stopping) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: the file is written here, as it would have been there.
            const QString copy = path;
            lock.unlock();
            const bool ok = replace(copy, contents);
            lock.lock();
            m_lastResult.insert(copy, ok);
            m_done.notify_all();
            return;
        }
        if (QCoreApplication::instance())
            qAddPostRoutine(&waitForWritesAtQuit);
    }
    // A write of the same file still waiting is dropped: this one holds all of it, and goes after
    // every write asked before it.
    std::erase_if(m_queue, [&](const Job& job) { return job.path == path; });
    m_queue.push_back({path, std::move(contents)});
    lock.unlock();
    m_wake.notify_one();
}

bool BackgroundFileWriter::isPendingLocked(const QString& path) const
{
    if (m_busy && m_running == path)
        return true;
    return std::any_of(m_queue.cbegin(), m_queue.cend(), [&](const Job& job) { return job.path == path; });
}

bool BackgroundFileWriter::isPending(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    return isPendingLocked(path);
}

bool BackgroundFileWriter::waitFor(const QString& path)
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return !isPendingLocked(path); });
    return m_lastResult.value(path, true);
}

void BackgroundFileWriter::waitForAll()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_queue.empty() && !m_busy; });
}

void BackgroundFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping, and nothing left to write
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_running = job.path;
        m_busy = true;
        lock.unlock();
        const bool ok = replace(job.path, job.contents);
        job = {};
        lock.lock();
        m_lastResult.insert(m_running, ok);
        m_running.clear();
        m_busy = false;
        m_done.notify_all();
    }
}

bool BackgroundFileWriter::replace(const QString& path, const Contents& contents)
{
    const QByteArray data = contents ? contents() : QByteArray();
    if (!data.isEmpty() && Storage::writeFileAtomically(path, data))
        return true;
    yWarn() << QStringLiteral("could not write %1; the previous file is kept").arg(path);
    return false;
}
