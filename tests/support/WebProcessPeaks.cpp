#include "WebProcessPeaks.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + '/' + task + "/children");
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& number : file.readAll().split(' '))
                if (const qint64 child = number.trimmed().toLongLong())
                    children << child;
    }
    return children;
}

// The engine's processes: the children running its program, and all under them.
QList<qint64> engineProcesses()
{
    QList<qint64> found;
    for (const qint64 child : childrenOf(::getpid()))
        if (QFileInfo(QString("/proc/%1/exe").arg(child)).symLinkTarget().endsWith("/QtWebEngineProcess"))
            found << child;
    for (qsizetype i = 0; i < found.size(); ++i)
        found << childrenOf(found[i]);
    return found;
}

// A field of a process's status given in kB ("VmHWM:"), in kB (0 once it has ended).
long long statusKb(qint64 pid, const QByteArray& field)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf(field);
    if (at < 0)
        return 0;
    const qsizetype from = at + field.size();
    return text.mid(from, text.indexOf('\n', at) - from).trimmed().split(' ').value(0).toLongLong();
}

// The highest resident memory of a process so far, in kB (0 once it has ended).
long long highestKb(qint64 pid)
{
    return statusKb(pid, "VmHWM:");
}

long long programKb()
{
    return statusKb(::getpid(), "VmRSS:");
}

} // namespace

WebProcessPeaks::WebProcessPeaks()
    : m_programStartKb(programKb())
    , m_thread([this] { run(); })
{
}

WebProcessPeaks::~WebProcessPeaks()
{
    stop();
}

void WebProcessPeaks::stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
}

void WebProcessPeaks::run()
{
    using namespace std::chrono;
    QList<qint64> processes;
    steady_clock::time_point found;
    while (!m_stopping) {
        // New processes are looked for now and then; what each holds at every look.
        if (processes.isEmpty() || steady_clock::now() - found > milliseconds(20)) {
            processes = engineProcesses();
            found = steady_clock::now();
        }
        long long sum = 0;
        for (const qint64 pid : processes)
            sum += highestKb(pid);
        m_processes = int(processes.size());
        if (sum > m_peakKb)
            m_peakKb = sum;
        const long long gained = std::max(0LL, programKb() - m_programStartKb);
        if (gained > m_programPeakKb)
            m_programPeakKb = gained;
        if (sum + gained > m_withProgramPeakKb)
            m_withProgramPeakKb = sum + gained;
        std::this_thread::sleep_for(milliseconds(2));
    }
}
