#pragma once

#include <QtGlobal>

#include <functional>

class QDateTime;

// The time source behind every timer and delayed call of the program. The program runs on the
// system clock (Qt timers on the main thread); tests install a ManualClock and move time on by
// hand, so that countdowns and auto-hides are tested without waiting.
class Clock
{
public:
    using TimerId = quint64;

    Clock();
    virtual ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Milliseconds since an arbitrary start; never goes back.
    virtual qint64 now() const = 0;
    // Calls fn once, on the main thread, delayMs from now (0 or less: on the next turn).
    virtual TimerId schedule(qint64 delayMs, std::function<void()> fn) = 0;
    // Forgets a scheduled call; unknown or already-run ids are ignored.
    virtual void cancel(TimerId id) = 0;
    // The date and time of day in the device's time zone (today's date, the week day). The
    // system clock answers the system's time; a test clock answers the time it was set to.
    virtual QDateTime currentDateTime() const;

    static Clock& current();
    // Makes clock the current one (not owned); nullptr returns to the system clock.
    static void install(Clock* clock);
    // Whether clock still exists (a timer started on a test's clock may outlive it).
    static bool isAlive(const Clock* clock);
};
