/*
 * Returns the clock last passed to install() while one is set, else a single system clock;
 * install(nullptr) goes back to the system clock.
 */
#include "Clock.h"

#include "SystemClock.h"

namespace {
Clock* installedClock = nullptr;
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
