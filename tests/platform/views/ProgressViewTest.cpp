/*
 * Checks that progress set out of range reads back between zero and one, with NaN and infinity
 * both reading back as zero.
 */
#include "views/ProgressView.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ProgressViewTest, ProgressStaysBetweenZeroAndOne)
{
    ProgressView bar;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, double> cases[] = {{0.25, 0.25}, {1.5, 1}, {-0.5, 0}, {nan, 0}, {inf, 0}};
    for (const auto& [set, read] : cases) {
        bar.setProgress(set);
        EXPECT_EQ(bar.progress(), read) << set;
    }
}
