/*
 * Checks the slider's value under the pointer and under code. A press, a move and a release each
 * set the value from where the pointer lies, clamped to the ends, and report touch down, the
 * changes and touch up. Values set by code are clamped and report nothing.
 */
#include "views/Slider.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

TEST(SliderTest, ADragReportsItsBeginItsChangesAndItsEnd)
{
    Slider slider;
    slider.resize(216, 40);
    slider.show();
    QSignalSpy down(&slider, &Slider::touchDown);
    QSignalSpy changed(&slider, &Slider::valueChanged);
    QSignalSpy up(&slider, &Slider::touchUp);

    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(108, 20));
    EXPECT_EQ(down.count(), 1);
    EXPECT_TRUE(slider.isTracking());
    // The press at 108 of 216 lies halfway along.
    EXPECT_DOUBLE_EQ(slider.value(), 0.5);
    // Past the far end the value is the maximum itself.
    QTest::mouseMove(&slider, QPoint(400, 20));
    EXPECT_EQ(slider.value(), 1.0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(-50, 20));
    EXPECT_EQ(slider.value(), 0.0);
    EXPECT_EQ(up.count(), 1);
    EXPECT_FALSE(slider.isTracking());
    // The press, the move and the release each changed the value once.
    EXPECT_EQ(changed.count(), 3);
}

TEST(SliderTest, ValuesSetByCodeAreClampedAndReportNothing)
{
    Slider slider;
    QSignalSpy changed(&slider, &Slider::valueChanged);
    const std::pair<double, double> cases[] = {{0.25, 0.25}, {-1, 0}, {7, 1}};
    for (const auto& [set, read] : cases) {
        slider.setValue(set);
        EXPECT_EQ(slider.value(), read) << set;
    }
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
