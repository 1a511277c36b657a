#pragma once

#include "time/Clock.h"

#include <QElapsedTimer>
#include <QHash>

class QTimer;

// The real clock: each scheduled call is a precise single-shot Qt timer.
class SystemClock : public Clock
{
public:
    SystemClock();
    ~SystemClock() override;

    qint64 now() const override;
    TimerId schedule(qint64 delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    QElapsedTimer m_elapsed;
    QHash<TimerId, QTimer*> m_timers;
    TimerId m_nextId = 1;
};
