#pragma once

#include "time/AnimationCurve.h"

#include <QObject>

#include <functional>

class Timer;

// A timed change driven by the current Clock: step(t) is called about every frame with the
// curve's progress t from 0 to 1, last with exactly 1 when the duration has passed, then
// completion(true). The animation belongs to its context: destroying the context ends it without
// a completion; stop() ends it early with completion(false).
class Animation : public QObject
{
    Q_OBJECT
public:
    using Curve = AnimationCurve;
    static constexpr qint64 frameMs = 16;

    static Animation* run(QObject* context, qint64 durationMs, std::function<void(double)> step,
                          std::function<void(bool finished)> completion = {},
                          Curve curve = Curve::EaseInOut, qint64 delayMs = 0);

    // Ends the animation now; with jumpToEnd the last step (t = 1) is applied first.
    void stop(bool jumpToEnd = false);
    bool isRunning() const;

    static double progress(Curve curve, double linear);

private:
    Animation(QObject* context, qint64 durationMs, Curve curve);
    void tick();
    void finish(bool finished, bool applyEnd);

    Timer* m_timer;
    qint64 m_start = 0;
    qint64 m_duration;
    Curve m_curve;
    bool m_done = false;
    std::function<void(double)> m_step;
    std::function<void(bool)> m_completion;
};
