/*
 * Measures now() with a QElapsedTimer started at construction and keeps each pending QTimer in a
 * hash by id, so that cancel can find it.
 */
#include "time/SystemClock.h"

#include <QTimer>

#include <algorithm>
#include <limits>

SystemClock::SystemClock()
{
    m_elapsed.start();
}

SystemClock::~SystemClock()
{
    qDeleteAll(m_timers);
}

qint64 SystemClock::now() const
{
    return m_elapsed.elapsed();
}

Clock::TimerId SystemClock::schedule(qint64 delayMs, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fn = std::move(fn)] {
        // Dropped from the hash before fn runs; deleteLater because this timer is still emitting.
        if (QTimer* t = m_timers.take(id))
            t->deleteLater();
        fn();
    });
    m_timers.insert(id, timer);
    // Clamped to the int range, so longer delays fire after about 24.8 days.
    timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    if (QTimer* t = m_timers.take(id)) {
        t->stop();
        t->deleteLater();
    }
}
