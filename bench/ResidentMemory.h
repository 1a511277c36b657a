#pragma once

#include <QFile>

// A figure of this process's status in megabytes (0 when it cannot be read): "VmRSS" the resident
// set size, "VmHWM" its peak.
inline double statusMegabytes(const QByteArray& key)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Resident set size of this process, in megabytes (0 when it cannot be read).
inline double residentMegabytes()
{
    return statusMegabytes("VmRSS");
}

// The most this process has had resident since it started, or since resetPeakResident().
inline double peakResidentMegabytes()
{
    return statusMegabytes("VmHWM");
}

// Starts the peak over from the resident set size now.
inline void resetPeakResident()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
