#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

class Timer;

// Asks again, by itself, for what could not be had while a back end was out of reach. Once a
// request has failed (failed()), the action runs again as soon as a request to the same address
// gets a reply (NetWorkRequest::addressAnswers: the outage is over), and otherwise after a pause
// on the program's clock that doubles from firstPauseMs up to longestPauseMs, until succeeded()
// is called. The action is what sends the request again; it reports its outcome the same way.
// Nothing runs once the context (the screen) has gone.
class OutageRetry
{
public:
    OutageRetry(QObject* context, std::function<void()> action);
    ~OutageRetry();
    OutageRetry(const OutageRetry&) = delete;
    OutageRetry& operator=(const OutageRetry&) = delete;

    // The request to url got no reply (or could not be sent): run the action again later. While
    // a run is already due, it stays when it is.
    void failed(const QString& url);
    // The action got its reply: no run is due any more, and the next failure waits the first
    // pause again.
    void succeeded();
    // Whether a run is due.
    bool isWaiting() const;
    // The pause before the next run.
    qint64 pauseMs() const { return m_pauseMs; }

    static constexpr qint64 firstPauseMs = 5000;
    static constexpr qint64 longestPauseMs = 30000;

private:
    void run();

    QPointer<QObject> m_context;
    std::function<void()> m_action;
    QPointer<Timer> m_timer;
    QString m_origin; // of the address that failed
    qint64 m_pauseMs = firstPauseMs;
    QMetaObject::Connection m_answers;
};
