/*
 * Tests Animation::run, which calls a step callback with progress from 0 to 1 and then a
 * completion callback with a flag. Time is moved with the fixture's advance(), in the same units
 * as the duration. The tests also cover stop(), deletion of the context object, and the clamping
 * and shape of Animation::progress for each curve.
 */
#include "YarroTest.h"
#include "time/Animation.h"

#include <QList>

#include <algorithm>
#include <optional>

class AnimationTest : public YarroTest {};

TEST_F(AnimationTest, EndsExactlyAtItsDurationAndReportsCompletion)
{
    QObject context;
    QList<double> steps;
    std::optional<bool> finished;
    Animation::run(&context, 100, [&](double t) { steps << t; }, [&](bool f) { finished = f; },
                   Animation::Curve::Linear);
    // One unit short of the duration, the animation must not have finished and its last step must
    // still be below 1.
    advance(99);
    ASSERT_FALSE(finished.has_value());
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_LT(steps.last(), 1.0);
    advance(1);
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(*finished);
    EXPECT_EQ(steps.first(), 0.0);
    // The ends are exact, 0 and 1, not close values, and the steps in between never go backwards.
    EXPECT_EQ(steps.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
}

TEST_F(AnimationTest, StoppedEarlyOrWithItsContextGone)
{
    std::optional<bool> finished;
    double last = -1;
    auto* context = new QObject;
    Animation* animation = Animation::run(context, 1000, [&](double t) { last = t; },
                                          [&](bool f) { finished = f; });
    advance(100);
    // stop(true) jumps the step to 1 but reports false to the completion callback, because the
    // duration had not run out.
    animation->stop(true);
    EXPECT_EQ(finished, false);
    EXPECT_EQ(last, 1.0);

    bool called = false;
    // An empty step callback is allowed. Deleting the context before the end means completion is
    // never reported at all.
    Animation::run(context, 1000, {}, [&](bool) { called = true; });
    delete context;
    advance(2000);
    EXPECT_FALSE(called);
}

TEST_F(AnimationTest, CurvesStartAtZeroEndAtOneAndStayInside)
{
    for (auto curve : {Animation::Curve::Linear, Animation::Curve::EaseIn, Animation::Curve::EaseOut,
                       Animation::Curve::EaseInOut}) {
        EXPECT_EQ(Animation::progress(curve, 0), 0.0);
        EXPECT_EQ(Animation::progress(curve, 1), 1.0);
        // Inputs outside 0 to 1 are clamped, so 2 gives 1 and -1 gives 0 for every curve.
        EXPECT_EQ(Animation::progress(curve, 2), 1.0);
        EXPECT_EQ(Animation::progress(curve, -1), 0.0);
    }
    // At the midpoint EaseIn lags behind linear progress and EaseOut runs ahead of it.
    EXPECT_LT(Animation::progress(Animation::Curve::EaseIn, 0.5), 0.5);
    EXPECT_GT(Animation::progress(Animation::Curve::EaseOut, 0.5), 0.5);
}
