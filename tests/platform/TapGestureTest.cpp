/*
 * Checks that TapGesture on a View calls its action once for a left press and release that stay
 * close together inside the view. A right button, a move past TapGesture::slop, or a release
 * outside the view calls nothing, and the action may delete its own view.
 */
#include "TapGesture.h"

#include "Button.h"
#include "View.h"
#include "Window.h"
#include "YarroTest.h"

#include <QTest>

class TapGestureTest : public YarroTest
{
protected:
    // Every view made here counts its taps in the fixture's taps field.
    View* makeView()
    {
        auto* view = new View(QRectF(20, 20, 100, 100), window());
        new TapGesture(view, [this] { ++taps; });
        view->show();
        return view;
    }
    int taps = 0;
};

TEST_F(TapGestureTest, APressAndReleaseInPlaceIsATap)
{
    View* view = makeView();
    auto* child = new View(QRectF(10, 10, 30, 30), view);
    child->show();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(child, Qt::LeftButton, {}, QPoint(5, 5));
    // The child covers 10 to 40 in the view, so the point (5, 5) in the child lies inside the
    // view, and the tap still reaches the view's gesture.
    EXPECT_EQ(taps, 2) << "a child that leaves the touch passes it on";
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(80, 80));
    EXPECT_EQ(taps, 2);
}

TEST_F(TapGestureTest, MovingAwayOrLeavingIsNoTap)
{
    View* view = makeView();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 10));
    // Moving 5 past slop ends the tap, even though the release is still inside the view.
    QTest::mouseMove(view, QPoint(10 + int(TapGesture::slop) + 5, 10));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(10 + int(TapGesture::slop) + 5, 10));
    EXPECT_EQ(taps, 0);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(90, 90));
    // The release at (150, 150) is outside the 100 x 100 view.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(taps, 0);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 50));
    // A move of 3 by 2 stays within slop, as the tap counted below shows.
    QTest::mouseMove(view, QPoint(53, 52));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(53, 52));
    EXPECT_EQ(taps, 1) << "a little movement is still a tap";
}

TEST_F(TapGestureTest, TheActionMayDeleteTheView)
{
    auto* view = new View(QRectF(0, 0, 50, 50), window());
    new TapGesture(view, [view] { delete view; });
    view->show();
    // The QPointer turns null once the action deletes the view, so the deletion can be checked
    // after the click returns.
    QPointer<View> watch(view);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(25, 25));
    EXPECT_TRUE(watch.isNull());
}
