/*
 * Installs a static Qt message handler that reaches the live capture through a file-level pointer.
 * The constructor sets the pointer and saves the previous handler; the destructor restores both.
 * The readers copy lines under the same mutex that the handler appends under.
 */
#include "LogCapture.h"

#include "base/Log.h"

namespace {
LogCapture* current = nullptr;
}

LogCapture::LogCapture(Lines lines)
    : m_mode(lines)
{
    current = this;
    // The previous handler is kept so that warnings can still reach it and the destructor can put
    // it back.
    m_previous = qInstallMessageHandler(&LogCapture::handle);
    if (m_mode == Lines::Verbose)
        Log::setVerbose(true);
}

LogCapture::~LogCapture()
{
    if (m_mode == Lines::Verbose)
        Log::setVerbose(false);
    qInstallMessageHandler(m_previous);
    current = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogCapture* capture = current;
    // Messages that arrive after the destructor cleared current are dropped.
    if (!capture)
        return;
    {
        const std::lock_guard lock(capture->m_mutex);
        capture->m_lines.append({type, message});
    }
    // Debug and info lines are only recorded; warnings and worse also go to the earlier handler,
    // if there was one.
    if (capture->m_previous && type != QtDebugMsg && type != QtInfoMsg)
        capture->m_previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    const std::lock_guard lock(m_mutex);
    QStringList all;
    for (const Line& line : m_lines)
        all << line.message;
    return all;
}

QStringList LogCapture::warnings() const
{
    const std::lock_guard lock(m_mutex);
    QStringList found;
    for (const Line& line : m_lines) {
        if (line.type != QtDebugMsg && line.type != QtInfoMsg)
            found << line.message;
    }
    return found;
}

QString LogCapture::text() const
{
    return lines().join(u'\n');
}
