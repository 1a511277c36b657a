/*
 * Tests View, a widget whose fractional frame, anchor point, rotation, scale and opacity are kept
 * beside its integer geometry. Each test builds a View under a plain parent QWidget, changes one
 * property, and then checks frame(), position() or geometry(), or grabs the parent and reads its
 * pixels.
 */
#include "YarroTest.h"
#include "time/Animation.h"
#include "views/View.h"

#include <QImage>
#include <QPointer>

#include <numbers>

namespace {
// Converts every grab to ARGB32, so pixel() returns the same kind of value whatever format the
// grab came in.
QImage grabOf(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class ViewTest : public YarroTest {};

TEST_F(ViewTest, FractionalFramesKeepTheirValuesAndCoverWholePoints)
{
    QWidget parent;
    View view(QRectF(2.5, 140, 115, 20), &parent);
    EXPECT_EQ(view.frame(), QRectF(2.5, 140, 115, 20));
    // The geometry covers every point the frame touches: the left edge 2.5 floors to 2 and the
    // right edge 117.5 ceils to 118, so the width is 116.
    EXPECT_EQ(view.geometry(), QRect(2, 140, 116, 20));
    // The deferred move and resize events of a hidden widget do not round the frame.
    parent.show();
    flushEvents();
    EXPECT_EQ(view.frame(), QRectF(2.5, 140, 115, 20));
}

TEST_F(ViewTest, GeometrySetFromOutsideIsANewFrame)
{
    QWidget parent;
    View view(QRectF(0, 0, 10, 10), &parent);
    parent.show();
    view.setGeometry(20, 30, 40, 50);
    flushEvents();
    EXPECT_EQ(view.frame(), QRectF(20, 30, 40, 50));
    // position() is the anchor point in the parent, by default the centre: 20 + 40/2 = 40 and 30 +
    // 50/2 = 55.
    EXPECT_EQ(view.position(), QPointF(40, 55));
}

TEST_F(ViewTest, RotationTurnsAboutTheAnchorPoint)
{
    QWidget parent;
    parent.resize(200, 200);
    View ball(QRectF(100, 100, 16, 16), &parent);
    // A pivot 24 points above the ball's top edge, without moving the ball.
    ball.moveAnchorPointKeepingPlace(QPointF(0.5, -1.5));
    EXPECT_EQ(ball.frame(), QRectF(100, 100, 16, 16));
    // The anchor (0.5, -1.5) of a 16-point square lies at 100 + 8 = 108 across and 100 - 24 = 76
    // down.
    EXPECT_EQ(ball.position(), QPointF(108, 76));

    ball.setRotation(std::numbers::pi / 2); // clockwise on screen: swings out to the left
    const QRectF turned = ball.frame();
    // The centre, 32 below the pivot at (108, 76), turns to 32 left of it at (76, 76), so the
    // frame's left and top are 76 - 8 = 68.
    EXPECT_NEAR(turned.left(), 108 - 40, 1e-9);
    EXPECT_NEAR(turned.top(), 68, 1e-9);
    EXPECT_NEAR(turned.width(), 16, 1e-9);
    EXPECT_EQ(ball.geometry(), QRect(68, 68, 16, 16));

    ball.setRotation(0);
    EXPECT_EQ(ball.geometry(), QRect(100, 100, 16, 16));
}

TEST_F(ViewTest, AnchorMoveKeepsAScaledViewInPlace)
{
    QWidget parent;
    View view(QRectF(10, 10, 40, 20), &parent);
    view.setScale(2);
    const QRectF before = view.frame();
    view.moveAnchorPointKeepingPlace(QPointF(0, 0));
    EXPECT_EQ(view.frame(), before);
    view.setAnchorPoint(QPointF(0.5, 0.5)); // the plain setter moves the view
    EXPECT_NE(view.frame(), before);
}

TEST_F(ViewTest, AnimationsMoveOnlyWhatTheyChange)
{
    QWidget parent;
    View view(QRectF(0, 0, 10, 10), &parent);
    bool finished = false;
    view.animate(200, [](View& v) { v.setRotation(1.0); }, [&](bool done) { finished = done; },
                 Animation::Curve::Linear);
    view.animate(100, [](View& v) { v.setOpacity(0.0); }, {}, Animation::Curve::Linear);
    advance(3 * Animation::frameMs);
    // Rotation 0.24 is 48/200 of the way and opacity 0.52 is 1 - 48/100, so both animations moved
    // over the same three frames.
    EXPECT_NEAR(view.rotation(), 0.24, 1e-9);
    EXPECT_NEAR(view.opacity(), 0.52, 1e-9);
    advance(100 - 3 * Animation::frameMs);
    EXPECT_NEAR(view.rotation(), 0.48, 1e-9); // its last frame, at 96 ms
    EXPECT_DOUBLE_EQ(view.opacity(), 0.0);
    advance(100);
    // At 200 ms the rotation reaches its end, and the completion callback is called with true.
    EXPECT_DOUBLE_EQ(view.rotation(), 1.0);
    EXPECT_TRUE(finished);
}

TEST_F(ViewTest, BorderIsDrawnAboveChildren)
{
    QWidget parent;
    parent.resize(40, 40);
    View frameView(QRectF(0, 0, 40, 40), &parent);
    frameView.setBorderWidth(2);
    frameView.setBorderColor(Qt::white);
    View child(QRectF(0, 0, 40, 40), &frameView);
    child.setBackgroundColor(Qt::red);
    parent.show();
    const QImage image = grabOf(parent);
    // Pixel (0, 20) lies in the 2-point border, which is drawn white even though the red child
    // covers it; (20, 20) shows the child.
    EXPECT_EQ(QColor(image.pixel(0, 20)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(Qt::red));
}

TEST_F(ViewTest, OpacityAndGradientMaskShapeTheDrawing)
{
    QWidget parent;
    parent.resize(20, 100);
    parent.setAutoFillBackground(true);
    parent.setPalette(QPalette(Qt::black));
    View view(QRectF(0, 0, 20, 100), &parent);
    view.setBackgroundColor(Qt::white);
    view.setGradientMask(QPointF(0.5, 0), QPointF(0.5, 1), {{0.0, QColor(0, 0, 0, 255)}, {0.5, QColor(0, 0, 0, 0)}, {1.0, QColor(0, 0, 0, 0)}});
    parent.show();
    QImage image = grabOf(parent);
    // The mask's alpha falls from full at the top to none at halfway, so row 1 keeps the white
    // view and row 75 shows the black parent.
    EXPECT_GT(qRed(image.pixel(10, 1)), 240);
    EXPECT_LT(qRed(image.pixel(10, 75)), 5);

    view.clearGradientMask();
    view.setOpacity(0.5);
    image = grabOf(parent);
    // Half opacity of white over black gives about 255 / 2 = 128.
    EXPECT_NEAR(qRed(image.pixel(10, 75)), 128, 2);
}

TEST_F(ViewTest, ViewsWithoutInteractionLetTouchesThrough)
{
    View view;
    EXPECT_TRUE(view.isUserInteractionEnabled());
    view.setUserInteractionEnabled(false);
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}
