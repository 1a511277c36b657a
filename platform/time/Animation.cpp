/*
 * Runs a timed change as a QObject child of its context, with its own Timer as a child. run() arms
 * the timer for the delay; when it fires, it records the start time, sends step 0 and enters
 * tick(). tick() reschedules itself each frame until the duration has passed. finish() is the
 * single way out for both endings. All times come from Clock::current(), so a ManualClock can
 * drive it.
 */
#include "time/Animation.h"

#include "time/Clock.h"
#include "time/Timer.h"

#include <algorithm>

Animation::Animation(QObject* context, qint64 durationMs, Curve curve)
    : QObject(context)
    , m_timer(new Timer(this))
    , m_duration(std::max<qint64>(0, durationMs))
    , m_curve(curve)
{
}

Animation* Animation::run(QObject* context, qint64 durationMs, std::function<void(double)> step,
                          std::function<void(bool)> completion, Curve curve, qint64 delayMs)
{
    auto* animation = new Animation(context, durationMs, curve);
    animation->m_step = std::move(step);
    animation->m_completion = std::move(completion);
    animation->m_timer->start(std::max<qint64>(0, delayMs), false, [animation] {
        animation->m_start = Clock::current().now();
        if (animation->m_step)
            animation->m_step(0.0);
        // With duration 0, elapsed 0 >= 0 finishes at once: step(0), step(1), completion(true).
        animation->tick();
    });
    return animation;
}

void Animation::tick()
{
    const qint64 elapsed = Clock::current().now() - m_start;
    if (elapsed >= m_duration) {
        finish(true, true);
        return;
    }
    // elapsed > 0 avoids repeating the step(0) just sent.
    if (elapsed > 0 && m_step)
        m_step(progress(m_curve, double(elapsed) / double(m_duration)));
    // step may have called stop().
    if (m_done)
        return;
    // For example, with duration 100 and 96 ms elapsed, the next tick comes in 4 ms, not 16.
    m_timer->start(std::min(frameMs, m_duration - elapsed), false, [this] { tick(); });
}

void Animation::stop(bool jumpToEnd)
{
    if (!m_done)
        finish(false, jumpToEnd);
}

bool Animation::isRunning() const
{
    return !m_done;
}

void Animation::finish(bool finished, bool applyEnd)
{
    m_done = true;
    m_timer->stop();
    if (applyEnd && m_step)
        m_step(1.0);
    // Taken out of the member so that it runs once; the deletion takes effect only back in the
    // event loop, so the completion may still use the animation.
    auto completion = std::move(m_completion);
    deleteLater();
    if (completion)
        completion(finished);
}

double Animation::progress(Curve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case Curve::Linear:
        return t;
    case Curve::EaseIn:
        return t * t;
    case Curve::EaseOut:
        return 1.0 - (1.0 - t) * (1.0 - t);
    case Curve::EaseInOut:
        // For example, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; both halves meet at 0.5.
        return t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
    }
    return t;
}
