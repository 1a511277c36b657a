/*
 * Records every live Clock in a set, so that timers can check whether their clock still exists.
 * current() answers the installed clock, else a SystemClock created lazily.
 */
#include "time/Clock.h"

#include "time/SystemClock.h"

#include <QDateTime>
#include <QSet>

namespace {
Clock* installedClock = nullptr;

QSet<const Clock*>& liveClocks()
{
    static QSet<const Clock*> clocks;
    return clocks;
}
}

Clock::Clock()
{
    liveClocks().insert(this);
}

Clock::~Clock()
{
    liveClocks().remove(this);
    // Destroying the installed clock falls back to the system clock.
    if (installedClock == this)
        installedClock = nullptr;
}

bool Clock::isAlive(const Clock* clock)
{
    return clock && liveClocks().contains(clock);
}

Clock& Clock::current()
{
    if (installedClock)
        return *installedClock;
    static SystemClock systemClock;
    return systemClock;
}

void Clock::install(Clock* clock)
{
    installedClock = clock;
}

QDateTime Clock::currentDateTime() const
{
    return QDateTime::currentDateTime();
}
