#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop until condition holds (true) or timeoutMs pass (false). The thread sleeps
// until an event comes (a timer wakes it every 5 ms to look at the condition again): the timed
// overload of processEvents would spin instead, taking a core from the threads being measured.
// Each event is delivered by the loop itself, so that BenchApplication sees how long each one
// held the main thread.
inline bool runEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for ms, then deletes the objects deleted later meanwhile: those deleted
// later by a bench's own code, outside any event, wait for an event loop to end.
inline void settleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
