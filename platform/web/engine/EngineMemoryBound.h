#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Holds the browser engine's processes under this one (the pages' renderers and the processes
// that start them) to a bound on the memory they keep resident together, whatever holds it:
// scripts, array buffers, canvases, WebAssembly memories, decoded pictures. A thread of its own
// reads what each of them holds, the more often the nearer they are to the bound, so that a page
// filling memory as fast as a machine can passes the bound by little; past it, the renderer that
// holds the most is ended at once, and its page reports that its renderer ended.
//
// The engine's processes are the ones this process started that run the engine's program, and
// every process they started in turn. A renderer is one started by another of the engine's
// processes that starts none itself; the processes that start renderers are never ended.
//
// Some of what pages take is held by this process, which runs the engine's browser side: blobs
// and the addresses made for them, what the engine draws on the graphics processor. While pages
// are open, what this process holds above its level when the first of them opened (before the
// engine started, for the first page of all) counts with the engine's processes. That share is
// charged to the renderer that was busiest of late (its processor time, fading over a second): the
// one taking memory now. Once that renderer is ended, this process's share counts again only when
// what the engine freed with it has been given back to the system, or after a second and a half;
// what the engine still keeps then (what a page stored in the profile's memory, kept for the life
// of the profile) counts no more while those pages are open.
// Nothing else of the program grows much while a page is open (web screens cover the window), so
// ordinary work cannot stop a page.
class EngineMemoryBound
{
public:
    // What was ended: the renderer, what it held, what the engine's processes and this process's
    // share held together, and that share.
    struct Stop
    {
        qint64 pid = 0;
        qint64 rendererBytes = 0;
        qint64 totalBytes = 0;
        qint64 programBytes = 0;
    };

    // stopped is called on the bound's own thread after a renderer was ended.
    EngineMemoryBound(qint64 boundBytes, const QString& engineProgram, std::function<void(const Stop&)> stopped);
    // Stops watching; ends nothing.
    ~EngineMemoryBound();

    // Whether the system lists the processes a process started (/proc/<pid>/task/<tid>/children),
    // without which the engine's processes cannot be found.
    static bool canFindProcesses();

    // What this process keeps resident now, in bytes (0 when it cannot be read).
    static qint64 programResident();
    // A page opened; level: what this process held just before (read with programResident before
    // the engine started, for the first page). Main thread.
    void pageOpened(qint64 level);
    // A page closed. Main thread.
    void pageClosed();

    EngineMemoryBound(const EngineMemoryBound&) = delete;
    EngineMemoryBound& operator=(const EngineMemoryBound&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    struct Process;

    void run();
    // Finds the engine's processes afresh, from this process down.
    void walk();
    void visit(pid_t pid, bool engine, std::map<pid_t, std::unique_ptr<Process>>& found);
    // Whether a process that started others before has started one not known yet.
    bool spawnedAnother() const;
    // What the engine's processes hold together now (those already ended aside), in bytes.
    qint64 measure();
    // This process's share: what it holds above the pages' level (0 while no page is open, and
    // while what a renderer ended for it held is being given back), beside engine, what the
    // engine's processes hold.
    qint64 programShare(qint64 engine);
    // Ends the renderer holding the most, counting the share with the busiest renderer's own.
    void stopLargestRenderer(qint64 total, qint64 share);
    bool runsEngine(pid_t pid) const;

    const qint64 m_bound;
    const QByteArray m_engineProgram;
    const std::function<void(const Stop&)> m_stopped;
    const qint64 m_pageBytes;

    std::map<pid_t, std::unique_ptr<Process>> m_processes;
    // The "children" files of the threads that started processes before (this program's, or an
    // engine process's): where new ones show first.
    std::vector<int> m_spawners;

    // This process's /proc/self/statm, open for the life of the bound.
    const int m_programStatm;
    // What this process held when the first of the pages now open opened (-1: none is open).
    std::atomic<qint64> m_pagesLevel{-1};
    int m_openPages = 0;
    // The level last read, and what of this process's growth above it stays after a renderer
    // charged with it ended (counted no more).
    qint64 m_levelSeen = -1;
    qint64 m_kept = 0;
    // Until when this process's share is not counted, after a renderer charged with it was
    // ended (unset: none), and the share then.
    Clock::time_point m_releaseUntil;
    Clock::time_point m_lastTrim;
    qint64 m_shareAtStop = 0;
    Clock::time_point m_lastLook;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ending = false;
    std::thread m_thread;
};
