/*
 * Reads the kernel's figures for this process from /proc/self: the resident size and its
 * high-water mark from the status file. The mark is reset by writing to clear_refs, and a flag
 * tells tests whether the figures can be trusted in an AddressSanitizer build.
 */
#include "ProcessMemory.h"

#include <QByteArray>
#include <QFile>

namespace {

// A field of /proc/self/status given in kB, in MB.
double statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

} // namespace

double ProcessMemory::residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}

double ProcessMemory::peakResidentMegabytes()
{
    return statusMegabytes("VmHWM:");
}

bool ProcessMemory::resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // True only when the file opened and its one byte was written.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

bool ProcessMemory::followsTheProgram()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}
