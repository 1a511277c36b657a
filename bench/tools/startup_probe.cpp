// Preloaded into a Qt program (LD_PRELOAD) by startup.py: reports, into the file named by
// STARTUP_PROBE_OUT, the time from exec to the first window flush and, STARTUP_PROBE_SECONDS
// after exec, the resident memory and the number of shared libraries mapped; then ends the
// process.
//
// The exec time comes from STARTUP_PROBE_T0_NS, the CLOCK_MONOTONIC time the launcher took just
// before it started the program. The flush is seen by standing in for QBackingStore::flush,
// which Qt Widgets calls across libraries, and handing the call on. With STARTUP_PROBE_PICTURE
// set, the first flushed picture is saved there (a PPM file), after its time has been taken.
#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QPoint>
#include <QRegion>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <time.h>

namespace {

double msSinceExec()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double t0 = std::strtod(std::getenv("STARTUP_PROBE_T0_NS") ? std::getenv("STARTUP_PROBE_T0_NS") : "0", nullptr);
    return (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - t0) / 1e6;
}

void report(const std::string& line)
{
    const char* out = std::getenv("STARTUP_PROBE_OUT");
    if (!out)
        return;
    if (FILE* file = std::fopen(out, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

size_t mappedLibraries()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.insert(line.substr(slash));
    }
    return libraries.size();
}

std::atomic<bool> flushed{false};

// Samples the memory once the program has been up for the asked time, then ends it.
struct Sampler
{
    Sampler()
    {
        const char* seconds = std::getenv("STARTUP_PROBE_SECONDS");
        if (!std::getenv("STARTUP_PROBE_OUT") || !seconds)
            return;
        const double wait = std::strtod(seconds, nullptr);
        std::thread([wait] {
            while (msSinceExec() < wait * 1000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            report("rss_kb " + std::to_string(residentKb()));
            report("libraries " + std::to_string(mappedLibraries()));
            report(flushed ? "done" : "done without a flush");
            _exit(0);
        }).detach();
    }
} sampler;

}  // namespace

void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset)
{
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
    real(this, region, window, offset);
    if (flushed.exchange(true))
        return;
    report("first_flush_ms " + std::to_string(msSinceExec()));
    // A raster backing store paints into an image: the picture that went to the screen.
    const char* picture = std::getenv("STARTUP_PROBE_PICTURE");
    if (picture && paintDevice() && paintDevice()->devType() == QInternal::Image)
        static_cast<const QImage*>(paintDevice())->convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(picture), "PPM");
}
