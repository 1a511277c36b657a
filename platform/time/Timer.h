#pragma once

#include <QObject>

#include <functional>

class Clock;

// A one-shot or repeating timer on the current Clock. The timer is a QObject: give it a parent
// (the screen or view that owns it) and it stops when that goes away.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    // Starts (or restarts) the timer: fn runs after intervalMs, then every intervalMs when
    // repeating.
    void start(qint64 intervalMs, bool repeats, std::function<void()> fn);
    // Stops the timer; it may be started again.
    void stop();
    // Runs the action now; a one-shot timer is stopped by it, a repeating one keeps its schedule.
    void fire();
    bool isActive() const { return m_id != 0; }
    qint64 interval() const { return m_interval; }

private:
    void arm();

    quint64 m_id = 0; // the clock's id of the pending call, 0 when none
    Clock* m_clock = nullptr;
    qint64 m_interval = 0;
    bool m_repeats = false;
    std::function<void()> m_fn;
};

// Calls fn once after delayMs on the current Clock, unless context has been destroyed by then.
// A null context is allowed for calls that belong to no object.
void after(qint64 delayMs, QObject* context, std::function<void()> fn);
