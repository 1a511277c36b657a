/*
 * Checks BezierPath shapes by testing whether points fall inside them: only the chosen corners
 * round, oversized radii keep the shape inside its rectangle, and an added shape cuts a hole.
 */
#include "views/BezierPath.h"

#include <gtest/gtest.h>

TEST(BezierPathTest, OnlyTheChosenCornersAreRounded)
{
    const QPainterPath path = BezierPath::roundedRect(QRectF(0, 0, 100, 100),
                                                      BezierPath::TopLeft | BezierPath::BottomRight, QSizeF(20, 20));
    // (1,1) lies outside the 20-point arc of the top-left corner, while the unrounded top-right
    // corner still covers (99,1).
    EXPECT_FALSE(path.contains(QPointF(1, 1)));
    EXPECT_TRUE(path.contains(QPointF(99, 1)));
    EXPECT_TRUE(path.contains(QPointF(1, 99)));
    EXPECT_FALSE(path.contains(QPointF(99, 99)));
    EXPECT_TRUE(path.contains(QPointF(50, 50)));
}

TEST(BezierPathTest, RadiiAreCutToHalfTheRectangle)
{
    // A radius of 100 passes both sides of a 40 by 20 rectangle; the shape must still fill exactly
    // the rectangle's bounds.
    const QPainterPath path = BezierPath::roundedRect(QRectF(0, 0, 40, 20), 100);
    EXPECT_TRUE(path.contains(QPointF(20, 10)));
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 40, 20));
}

TEST(BezierPathTest, AppendedShapesCutHoles)
{
    QPainterPath path = BezierPath::rect(QRectF(0, 0, 100, 100));
    path.addPath(BezierPath::oval(QRectF(25, 25, 50, 50)));
    // Under odd-even fill, (50,50) lies inside both shapes, so it is crossed twice and falls
    // outside; (10,10) lies only in the square.
    EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    EXPECT_FALSE(path.contains(QPointF(50, 50)));
    EXPECT_TRUE(path.contains(QPointF(10, 10)));
}
