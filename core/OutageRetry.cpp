/*
 * Reruns an action after a failed request. failed() notes the failing origin and arms the timer
 * with the current pause, which then doubles up to the cap. An addressAnswers signal from that
 * origin runs the action early. run() stops the timer first, so the next failed() arms it anew,
 * and succeeded() stops it and resets the pause.
 */
#include "OutageRetry.h"

#include "NetWorkRequest.h"
#include "time/Timer.h"

#include <algorithm>

// With no context the timer stays null and no signal is connected, so failed() does nothing and
// isWaiting() is always false.
OutageRetry::OutageRetry(QObject* context, std::function<void()> action)
    : m_context(context)
    , m_action(std::move(action))
    , m_timer(context ? new Timer(context) : nullptr)
{
    if (!context)
        return;
    m_answers = QObject::connect(NetWorkRequest::shareNetWorkRequest(), &NetWorkRequest::addressAnswers, context,
                                 [this](const QString& origin) {
                                     if (isWaiting() && origin == m_origin)
                                         run();
                                 });
}

OutageRetry::~OutageRetry()
{
    QObject::disconnect(m_answers);
    delete m_timer;
}

void OutageRetry::failed(const QString& url)
{
    if (!m_timer)
        return;
    // The origin is updated even while a run is due, so an answer from the latest failing address
    // triggers it.
    m_origin = NetWorkRequest::originOf(url);
    if (m_timer->isActive())
        return;
    m_timer->start(m_pauseMs, false, [this] { run(); });
    // Successive pauses are 5000, 10000 and 20000 ms, then 30000 ms every time after.
    m_pauseMs = std::min(2 * m_pauseMs, longestPauseMs);
}

void OutageRetry::succeeded()
{
    if (m_timer)
        m_timer->stop();
    m_pauseMs = firstPauseMs;
}

bool OutageRetry::isWaiting() const
{
    return m_timer && m_timer->isActive();
}

void OutageRetry::run()
{
    if (m_timer)
        m_timer->stop();
    if (m_context && m_action)
        m_action();
}
