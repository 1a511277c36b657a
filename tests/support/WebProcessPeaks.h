#pragma once

#include <atomic>
#include <thread>

// The most resident memory the browser engine's processes under this one (the children that run
// QtWebEngineProcess, and every process they start) held together, looked at by a thread of its
// own every couple of milliseconds from construction to stop(). Each look adds up the highest each
// process then alive has ever held (VmHWM), so that a renderer ended between two looks still
// counts at its height, and a process that ended no longer counts. Each look also reads what this
// process holds above what it held at construction (the engine keeps some of what pages take in
// the program's own process: blobs, for one). For tests and benches of what a page may take.
class WebProcessPeaks
{
public:
    WebProcessPeaks();
    ~WebProcessPeaks();

    void stop();
    // The highest of the looks at the engine's processes, in MB.
    double megabytes() const { return m_peakKb.load() / 1024.0; }
    // The most this process held above what it held at construction, in MB.
    double programMegabytes() const { return m_programPeakKb.load() / 1024.0; }
    // The highest of the looks at the engine's processes and what this process then held above
    // what it held at construction, in MB.
    double withProgramMegabytes() const { return m_withProgramPeakKb.load() / 1024.0; }
    // How many processes the last look counted.
    int processes() const { return m_processes.load(); }

private:
    void run();

    std::atomic<bool> m_stopping{false};
    const long long m_programStartKb;
    std::atomic<long long> m_peakKb{0};
    std::atomic<long long> m_programPeakKb{0};
    std::atomic<long long> m_withProgramPeakKb{0};
    std::atomic<int> m_processes{0};
    std::thread m_thread;
};
