#pragma once

#include "time/Clock.h"

#include <QDateTime>

#include <map>
#include <utility>

// A clock that only moves when told to. advance(ms) runs every call that falls due within the
// step, in order of due time (calls due at the same time in the order they were scheduled),
// with now() set to each call's due time while it runs; calls scheduled meanwhile that fall due
// within the step run too. Nothing ever runs early.
class ManualClock : public Clock
{
public:
    qint64 now() const override { return m_now; }
    TimerId schedule(qint64 delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    void advance(qint64 ms);
    // The date and time of day answered from now on; it moves on with advance. Until set, the
    // system's.
    void setCurrentDateTime(const QDateTime& dateTime);
    QDateTime currentDateTime() const override;
    // Number of calls still waiting.
    std::size_t pending() const { return m_due.size(); }
    // Time until the next call falls due, or -1 when none waits.
    qint64 nextDueIn() const;

private:
    using Key = std::pair<qint64, TimerId>; // due time, then order of scheduling
    qint64 m_now = 0;
    QDateTime m_dateTime;
    qint64 m_dateTimeSetAt = 0;
    TimerId m_nextId = 1;
    std::map<Key, std::function<void()>> m_due;
    std::map<TimerId, qint64> m_dueById;
};
