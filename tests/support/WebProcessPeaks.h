#pragma once

#include <atomic>
#include <thread>

// The most resident memory the browser engine's processes under this one (the children that run
// QtWebEngineProcess, and every process they start) held together, looked at by a thread of its
// own every couple of milliseconds from construction to stop(). Each look adds up the highest each
// process then alive has ever held (VmHWM), so that a renderer ended between two looks still
// counts at its height, and a process that ended no longer counts. For tests and benches of what
// a page may take.
class WebProcessPeaks
{
public:
    WebProcessPeaks();
    ~WebProcessPeaks();

    void stop();
    // The highest of the looks, in MB.
    double megabytes() const { return m_peakKb.load() / 1024.0; }
    // How many processes the last look counted.
    int processes() const { return m_processes.load(); }

private:
    void run();

    std::atomic<bool> m_stopping{false};
    std::atomic<long long> m_peakKb{0};
    std::atomic<int> m_processes{0};
    std::thread m_thread;
};
