#include "StandinProcess.h"

#include "TestWait.h"

#include <QRegularExpression>

StandinProcess::StandinProcess(const QString& settingsFile, const QProcessEnvironment& environment,
                               const QStringList& arguments)
    : m_settingsFile(settingsFile)
{
    connect(&m_process, &QProcess::readyReadStandardError, this, &StandinProcess::read);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setProcessEnvironment(environment);
    // Fixed arguments come first: any free port, where to write the program's settings, and the
    // cache folder set at build time; the caller's arguments follow.
    m_process.start(QStringLiteral(YARRO_STANDIN_PROGRAM),
                    QStringList{"--any-port", "--write-config", settingsFile, "--cache", QStringLiteral(YARRO_STANDIN_CACHE)}
                        + arguments);
}

// Terminate and wait up to five seconds; if it is still running, kill it and wait once more.
StandinProcess::~StandinProcess()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

void StandinProcess::read()
{
    // A chunk can end mid-line; what follows the last newline stays in m_partial until its newline
    // arrives.
    m_partial += m_process.readAllStandardError();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_partial.left(end)));
        m_partial.remove(0, end + 1);
    }
}

bool StandinProcess::waitForLine(const QString& text, int timeoutMs)
{
    // read() fills m_lines while waitUntil runs the event loop, so the lambda rescans every line
    // on each poll.
    return waitUntil(
        [&] {
            for (const QString& line : std::as_const(m_lines)) {
                if (line.contains(text))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

QString StandinProcess::smsCode(const QString& mobile) const
{
    const QRegularExpression pattern(QStringLiteral("SMS code for %1: (\\d+)").arg(mobile));
    QString code;
    // Every line is scanned and each match overwrites code, so the last code printed for the
    // number wins.
    for (const QString& line : m_lines) {
        if (const auto match = pattern.match(line); match.hasMatch())
            code = match.captured(1);
    }
    return code;
}
