/*
 * Keeps pending calls in a map ordered by (due time, id), plus a map from id to due time, so that
 * cancel can rebuild the key.
 */
#include "time/ManualClock.h"

Clock::TimerId ManualClock::schedule(qint64 delayMs, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    // Negative delays fall due now and run on the next advance, even advance(0).
    const qint64 due = m_now + qMax<qint64>(0, delayMs);
    m_due.emplace(Key{due, id}, std::move(fn));
    m_dueById.emplace(id, due);
    return id;
}

void ManualClock::cancel(TimerId id)
{
    auto it = m_dueById.find(id);
    if (it == m_dueById.end())
        return;
    m_due.erase(Key{it->second, id});
    m_dueById.erase(it);
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_now + qMax<qint64>(0, ms);
    while (!m_due.empty() && m_due.begin()->first.first <= target) {
        // Taken out before it runs, so that the call can schedule or cancel others; the loop test
        // then sees them.
        auto node = m_due.extract(m_due.begin());
        m_dueById.erase(node.key().second);
        m_now = node.key().first;
        node.mapped()();
    }
    m_now = target;
}

qint64 ManualClock::nextDueIn() const
{
    return m_due.empty() ? -1 : m_due.begin()->first.first - m_now;
}

void ManualClock::setCurrentDateTime(const QDateTime& dateTime)
{
    m_dateTime = dateTime;
    m_dateTimeSetAt = m_now;
}

QDateTime ManualClock::currentDateTime() const
{
    if (!m_dateTime.isValid())
        return Clock::currentDateTime();
    // For example, with a date set at now 1000, advance(5000) moves it on by 5 seconds.
    return m_dateTime.addMSecs(m_now - m_dateTimeSetAt);
}
