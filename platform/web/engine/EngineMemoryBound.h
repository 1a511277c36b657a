#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/types.h>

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
class EngineMemoryBound
{
public:
    // What was ended: the renderer, what it held and what the engine's processes held together.
    struct Stop
    {
        qint64 pid = 0;
        qint64 rendererBytes = 0;
        qint64 totalBytes = 0;
    };

    // stopped is called on the bound's own thread after a renderer was ended.
    EngineMemoryBound(qint64 boundBytes, const QString& engineProgram, std::function<void(const Stop&)> stopped);
    // Stops watching; ends nothing.
    ~EngineMemoryBound();

    // Whether the system lists the processes a process started (/proc/<pid>/task/<tid>/children),
    // without which the engine's processes cannot be found.
    static bool canFindProcesses();

    EngineMemoryBound(const EngineMemoryBound&) = delete;
    EngineMemoryBound& operator=(const EngineMemoryBound&) = delete;

private:
    struct Process;

    void run();
    // Finds the engine's processes afresh, from this process down.
    void walk();
    void visit(pid_t pid, bool engine, std::map<pid_t, std::unique_ptr<Process>>& found);
    // Whether a process that started others before has started one not known yet.
    bool spawnedAnother() const;
    // What the engine's processes hold together now (those already ended aside), in bytes.
    qint64 measure();
    void stopLargestRenderer(qint64 total);
    bool runsEngine(pid_t pid) const;

    const qint64 m_bound;
    const QByteArray m_engineProgram;
    const std::function<void(const Stop&)> m_stopped;
    const qint64 m_pageBytes;

    std::map<pid_t, std::unique_ptr<Process>> m_processes;
    // The "children" files of the threads that started processes before (this program's, or an
    // engine process's): where new ones show first.
    std::vector<int> m_spawners;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ending = false;
    std::thread m_thread;
};
