#include "time/Timer.h"

#include "time/Clock.h"

#include <type_traits>

static_assert(std::is_same_v<Clock::TimerId, quint64>, "Timer keeps the clock's id in a quint64");

Timer::Timer(QObject* parent)
    : QObject(parent)
{
}

Timer::~Timer()
{
    stop();
}

void Timer::start(qint64 intervalMs, bool repeats, std::function<void()> fn)
{
    stop();
    m_interval = qMax<qint64>(0, intervalMs);
    m_repeats = repeats;
    m_fn = std::move(fn);
    arm();
}

void Timer::arm()
{
    m_clock = &Clock::current();
    m_id = m_clock->schedule(m_interval, [this] {
        m_id = 0;
        if (m_repeats)
            arm();
        // The action may stop, restart or delete this timer: touch nothing after it.
        auto fn = m_fn;
        fn();
    });
}

void Timer::stop()
{
    if (m_id != 0 && Clock::isAlive(m_clock))
        m_clock->cancel(m_id);
    m_id = 0;
}

void Timer::fire()
{
    if (!m_repeats)
        stop();
    auto fn = m_fn;
    if (fn)
        fn();
}

void after(qint64 delayMs, QObject* context, std::function<void()> fn)
{
    if (!context) {
        Clock::current().schedule(delayMs, std::move(fn));
        return;
    }
    // A small Timer parented to the context: it is destroyed with the context, which cancels the
    // call, and deletes itself once the call has run.
    auto* timer = new Timer(context);
    timer->start(delayMs, false, [timer, fn = std::move(fn)] {
        auto call = fn;
        timer->deleteLater();
        call();
    });
}
