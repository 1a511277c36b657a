#pragma once

#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Collects the program's log messages while it lives (from any thread), and passes warnings and
// worse on to the handler that was there before it. One capture at a time.
class LogCapture
{
public:
    enum class Lines {
        Verbose,      // the program's debug lines are on while it lives, as with --verbose
        AsConfigured, // the program's own default (debug lines off)
    };
    explicit LogCapture(Lines lines = Lines::Verbose);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every message so far, oldest first.
    QStringList lines() const;
    // The warnings (and worse) so far, oldest first.
    QStringList warnings() const;
    // Every message so far, one per line.
    QString text() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    struct Line
    {
        QtMsgType type;
        QString message;
    };
    mutable std::mutex m_mutex;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
    Lines m_mode = Lines::Verbose;
};
