#include "web/engine/EngineMemoryBound.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <malloc.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// The fastest a page can fill memory, in bytes per nanosecond (8 GB a second: several threads
// of a page writing fresh pages at once); the watch reads again before the processes could have
// passed the bound at that pace, but not more often than shortestWait, nor less than longestWait.
constexpr qint64 fastestFill = 8;
constexpr auto shortestWait = std::chrono::milliseconds(2);
constexpr auto longestWait = std::chrono::milliseconds(50);
// How often the processes are found afresh when none of the known ones has started another.
constexpr auto walkPeriod = std::chrono::milliseconds(250);
// How long a process's processor time counts towards how busy it is of late (it fades by e over
// that time).
constexpr double busyFadeSeconds = 1.0;
// After a renderer charged with this process's share was ended: how long what the engine freed
// with it may take to be given back before the share counts again, and how often the heap's free
// memory is given back meanwhile.
constexpr auto releaseTime = std::chrono::milliseconds(1500);
constexpr auto trimPeriod = std::chrono::milliseconds(100);

QByteArray procPath(pid_t pid, const char* rest)
{
    return "/proc/" + QByteArray::number(pid) + rest;
}

// What a file of /proc holds now, read at its start through fd (at most size bytes).
ssize_t readAgain(int fd, char* buffer, size_t size)
{
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, size, 0);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// What a small file of /proc open as fd holds now, as text ending in a zero; false when it reads
// nothing (its process is gone).
template <size_t Size>
bool readText(int fd, char (&buffer)[Size])
{
    const ssize_t n = fd >= 0 ? readAgain(fd, buffer, Size - 1) : -1;
    if (n <= 0)
        return false;
    buffer[n] = '\0';
    return true;
}

// The process numbers listed in a "children" file of /proc (numbers apart by spaces).
void addNumbers(const char* text, ssize_t size, std::vector<pid_t>& into)
{
    long value = 0;
    bool inNumber = false;
    for (ssize_t i = 0; i <= size; ++i) {
        const char c = i < size ? text[i] : ' ';
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            inNumber = true;
        } else if (inNumber) {
            into.push_back(pid_t(value));
            value = 0;
            inNumber = false;
        }
    }
}

// The processes started by the thread whose "children" file is open as fd.
std::vector<pid_t> childrenIn(int fd)
{
    std::vector<pid_t> children;
    char buffer[4096];
    const ssize_t n = readAgain(fd, buffer, sizeof buffer);
    if (n > 0)
        addNumbers(buffer, n, children);
    return children;
}

int openProc(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC);
}

// The resident memory in a statm file open as fd, in pages; -1 when it reads nothing (the process
// is gone).
qint64 residentPages(int fd)
{
    char buffer[256];
    if (!readText(fd, buffer))
        return -1;
    // "size resident shared text lib data dirty", in pages.
    const char* resident = std::strchr(buffer, ' ');
    return resident ? std::strtoll(resident + 1, nullptr, 10) : 0;
}

// The processor time a process has used, in clock ticks, from its stat file open as fd; -1 when
// it reads nothing.
qint64 processorTicks(int fd)
{
    char buffer[1024];
    if (!readText(fd, buffer))
        return -1;
    // "pid (name) state ppid ... utime stime ...": the name may hold anything but its last ')'.
    const char* at = std::strrchr(buffer, ')');
    if (!at)
        return -1;
    // utime and stime are the 12th and 13th fields after the name.
    for (int field = 0; field < 12 && at; ++field)
        at = std::strchr(at + 1, ' ');
    if (!at)
        return -1;
    char* end = nullptr;
    const qint64 user = std::strtoll(at + 1, &end, 10);
    const qint64 system = std::strtoll(end, nullptr, 10);
    return user + system;
}

int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}
}

struct EngineMemoryBound::Process
{
    ~Process()
    {
        if (statm >= 0)
            ::close(statm);
        if (stat >= 0)
            ::close(stat);
        if (pidFd >= 0)
            ::close(pidFd);
    }

    pid_t pid = 0;
    pid_t parent = 0;
    // Runs the engine (a process this one started may not yet have become the engine's program).
    bool engine = false;
    bool startsOthers = false;
    // It was ended, or it ended: it no longer counts.
    bool ended = false;
    // Its /proc/<pid>/statm, open since it was found: it reads nothing once the process is gone,
    // even when another process takes its number.
    int statm = -1;
    // Its /proc/<pid>/stat, open likewise, for its processor time.
    int stat = -1;
    // Signals the process found, never another that took its number since.
    int pidFd = -1;
    qint64 resident = 0;
    // Its processor time at the last look (-1: not read yet), and what it used of late, fading.
    qint64 ticks = -1;
    double busy = 0;
};

EngineMemoryBound::EngineMemoryBound(qint64 boundBytes, const QString& engineProgram,
                                     std::function<void(const Stop&)> stopped)
    : m_bound(boundBytes)
    , m_engineProgram(QFile::encodeName(QFileInfo(engineProgram).canonicalFilePath()))
    , m_stopped(std::move(stopped))
    , m_pageBytes(::sysconf(_SC_PAGESIZE))
    , m_programStatm(openProc("/proc/self/statm"))
{
    m_thread = std::thread([this] { run(); });
}

EngineMemoryBound::~EngineMemoryBound()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
    for (int children : m_spawners)
        ::close(children);
    if (m_programStatm >= 0)
        ::close(m_programStatm);
}

bool EngineMemoryBound::canFindProcesses()
{
    const pid_t self = ::getpid();
    return ::access((procPath(self, "/task/") + QByteArray::number(self) + "/children").constData(), R_OK) == 0;
}

qint64 EngineMemoryBound::programResident()
{
    const int fd = openProc("/proc/self/statm");
    const qint64 pages = residentPages(fd);
    if (fd >= 0)
        ::close(fd);
    return std::max<qint64>(0, pages) * ::sysconf(_SC_PAGESIZE);
}

void EngineMemoryBound::pageOpened(qint64 level)
{
    if (m_openPages++ == 0)
        m_pagesLevel = level;
}

void EngineMemoryBound::pageClosed()
{
    if (m_openPages > 0 && --m_openPages == 0)
        m_pagesLevel = -1;
}

void EngineMemoryBound::run()
{
    ::pthread_setname_np(::pthread_self(), "web memory");
    Clock::time_point lastWalk;
    bool walked = false;
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        lock.unlock();
        const Clock::time_point now = Clock::now();
        if (!walked || now - lastWalk >= walkPeriod || spawnedAnother()) {
            walk();
            lastWalk = now;
            walked = true;
        }
        const qint64 engine = measure();
        const qint64 share = programShare(engine);
        const qint64 total = engine + share;
        if (total > m_bound)
            stopLargestRenderer(total, share);
        const qint64 headroom = std::max<qint64>(0, m_bound - total);
        const auto wait = std::clamp<std::chrono::nanoseconds>(std::chrono::nanoseconds(headroom / fastestFill),
                                                               shortestWait, longestWait);
        lock.lock();
        m_wake.wait_for(lock, wait, [this] { return m_ending; });
    }
}

void EngineMemoryBound::walk()
{
    for (int children : m_spawners)
        ::close(children);
    m_spawners.clear();
    std::map<pid_t, std::unique_ptr<Process>> found;
    visit(::getpid(), false, found);
    m_processes = std::move(found);
}

void EngineMemoryBound::visit(pid_t pid, bool engine, std::map<pid_t, std::unique_ptr<Process>>& found)
{
    DIR* tasks = ::opendir(procPath(pid, "/task").constData());
    if (!tasks)
        return;
    const bool program = pid == ::getpid();
    std::vector<pid_t> children;
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] < '0' || task->d_name[0] > '9')
            continue;
        const int fd = openProc(procPath(pid, "/task/") + task->d_name + "/children");
        if (fd < 0)
            continue;
        const std::size_t before = children.size();
        for (pid_t child : childrenIn(fd))
            children.push_back(child);
        if (children.size() > before && (program || engine))
            m_spawners.push_back(fd);
        else
            ::close(fd);
    }
    ::closedir(tasks);
    if (auto at = found.find(pid); at != found.end())
        at->second->startsOthers = !children.empty();

    for (pid_t child : children) {
        if (found.count(child))
            continue;
        std::unique_ptr<Process> process;
        if (auto known = m_processes.find(child); known != m_processes.end() && known->second->parent == pid
            && known->second->statm >= 0)
            process = std::move(known->second);
        if (!process) {
            process = std::make_unique<Process>();
            process->pid = child;
            process->parent = pid;
            process->statm = openProc(procPath(child, "/statm"));
            process->stat = openProc(procPath(child, "/stat"));
            process->pidFd = openPidFd(child);
        }
        // A process this one started counts once it runs the engine's program; any process the
        // engine started counts.
        if (!process->engine)
            process->engine = !program || runsEngine(child);
        const bool recurse = process->engine;
        found[child] = std::move(process);
        if (recurse)
            visit(child, true, found);
    }
}

bool EngineMemoryBound::runsEngine(pid_t pid) const
{
    if (m_engineProgram.isEmpty())
        return false;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(procPath(pid, "/exe").constData(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    // A program replaced on the disk since it started (an upgrade) is still the engine's.
    QByteArrayView path(target, n);
    constexpr QByteArrayView replaced(" (deleted)");
    if (path.endsWith(replaced))
        path.chop(replaced.size());
    return path == m_engineProgram;
}

bool EngineMemoryBound::spawnedAnother() const
{
    for (int children : m_spawners)
        for (pid_t child : childrenIn(children))
            if (!m_processes.count(child))
                return true;
    return false;
}

qint64 EngineMemoryBound::measure()
{
    const Clock::time_point now = Clock::now();
    const double seconds = m_lastLook == Clock::time_point() ? 0 : std::chrono::duration<double>(now - m_lastLook).count();
    m_lastLook = now;
    const double fade = std::exp(-seconds / busyFadeSeconds);
    qint64 total = 0;
    for (auto& [pid, process] : m_processes) {
        if (!process->engine || process->ended)
            continue;
        const qint64 pages = residentPages(process->statm);
        if (pages < 0) {
            process->ended = true;
            continue;
        }
        process->resident = pages * m_pageBytes;
        total += process->resident;
        const qint64 ticks = processorTicks(process->stat);
        if (ticks >= 0) {
            process->busy = process->busy * fade + double(process->ticks >= 0 ? ticks - process->ticks : 0);
            process->ticks = ticks;
        }
    }
    return total;
}

qint64 EngineMemoryBound::programShare(qint64 engine)
{
    const qint64 level = m_pagesLevel;
    if (level != m_levelSeen) {
        m_levelSeen = level;
        m_kept = 0;
        m_releaseUntil = {};
    }
    if (level < 0)
        return 0;
    const auto read = [&] {
        const qint64 grown = std::max<qint64>(0, residentPages(m_programStatm) * m_pageBytes - level);
        m_kept = std::min(m_kept, grown);
        return grown - m_kept;
    };
    // The heap keeps what is freed (the engine frees a page's blobs once it hears that its renderer
    // ended) unless asked to give it back.
    const auto trim = [this] {
        if (Clock::now() - m_lastTrim < trimPeriod)
            return false;
        ::malloc_trim(0);
        m_lastTrim = Clock::now();
        return true;
    };
    qint64 share = read();
    if (m_releaseUntil != Clock::time_point()) {
        if (share > m_shareAtStop / 2) {
            if (Clock::now() < m_releaseUntil) {
                trim();
                return 0;
            }
            // What the engine keeps after the renderer ended (what a page stored in the profile's
            // memory, for the life of the profile) no longer counts, lest it stop every page.
            m_kept += share;
            share = 0;
        }
        m_releaseUntil = {};
    }
    // Before this process's share stops a page, what its heap holds free goes back to the system.
    if (share > 0 && engine + share > m_bound && trim())
        share = read();
    return share;
}

void EngineMemoryBound::stopLargestRenderer(qint64 total, qint64 share)
{
    const pid_t program = ::getpid();
    const auto isRenderer = [program](const Process& process) {
        return process.engine && !process.ended && !process.startsOthers && process.parent != program;
    };
    Process* busiest = nullptr;
    for (auto& [pid, process] : m_processes)
        if (isRenderer(*process) && (!busiest || process->busy > busiest->busy))
            busiest = process.get();
    const auto charged = [&](const Process* process) { return process->resident + (process == busiest ? share : 0); };
    Process* largest = nullptr;
    for (auto& [pid, process] : m_processes)
        if (isRenderer(*process) && (!largest || charged(process.get()) > charged(largest)))
            largest = process.get();
    if (!largest)
        return;
    bool signalled = false;
    if (largest->pidFd >= 0) {
#ifdef SYS_pidfd_send_signal
        signalled = ::syscall(SYS_pidfd_send_signal, largest->pidFd, SIGKILL, nullptr, 0) == 0;
#endif
    } else {
        // Without a pidfd the number is signalled only while the process found still holds it.
        char buffer[64];
        if (readAgain(largest->statm, buffer, sizeof buffer) > 0)
            signalled = ::kill(largest->pid, SIGKILL) == 0;
    }
    largest->ended = true;
    if (largest == busiest && share > 0) {
        m_shareAtStop = share;
        m_releaseUntil = Clock::now() + releaseTime;
        m_lastTrim = {};
    }
    if (signalled && m_stopped)
        m_stopped(Stop{largest->pid, largest->resident, total, largest == busiest ? share : 0});
}
