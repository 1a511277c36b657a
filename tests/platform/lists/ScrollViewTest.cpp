/*
 * Exercises ScrollView from a fixture that gives each test a fresh 200x100 view over 200x1000
 * content and logs its five scroll signals as short strings in `events`, in the order they arrive.
 * Tests drive the view in three ways: by setting offsets directly, by sending synthetic wheel and
 * mouse events, or by feeding timed press, move and release input straight into its QScroller.
 * Animated moves and paging glides are stepped forward with `advance`. Scroller-driven drags are
 * awaited with `waitUntil`, because the scroller applies motion on its own frame timer. The checks
 * are on offsets, on the clamped scroll range, and on how many of each logged event arrived.
 */
#include "TestWait.h"
#include "YarroTest.h"
#include "lists/ScrollView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScroller>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace {

class ScrollViewTest : public YarroTest
{
protected:
    // The size and content size together give a vertical range of 0 to 1000 - 100 = 900 and no
    // horizontal range, which the expected offsets below rely on.
    void SetUp() override
    {
        YarroTest::SetUp();
        view = std::make_unique<ScrollView>();
        view->resize(200, 100);
        view->setContentSize(QSizeF(200, 1000));
        // Every signal is connected before any test step runs, so `events` holds the full sequence
        // from the start.
        QObject::connect(view.get(), &ScrollView::didScroll, [this] { events.push_back("scroll"); });
        QObject::connect(view.get(), &ScrollView::willBeginDragging, [this] { events.push_back("begin drag"); });
        // The bool decides between two strings, so a test that does not care whether a glide
        // follows a drag adds both counts.
        QObject::connect(view.get(), &ScrollView::didEndDragging,
                         [this](bool decelerate) { events.push_back(decelerate ? "end drag, glide" : "end drag"); });
        QObject::connect(view.get(), &ScrollView::didEndDecelerating, [this] { events.push_back("end glide"); });
        QObject::connect(view.get(), &ScrollView::didEndScrollingAnimation, [this] { events.push_back("end animation"); });
    }
    void TearDown() override
    {
        // The view is destroyed here, while `events` and the fixture still exist, so none of the
        // lambdas that capture `this` can run on a torn-down fixture.
        view.reset();
        YarroTest::TearDown();
    }

    // Sends a wheel event at view point (50, 50) with only an angle delta and no scroll phase;
    // sendEvent is synchronous, so the view has handled it on return. A y delta of -120 is one
    // notch toward the end of the content.
    void wheel(QPoint angle)
    {
        QWheelEvent event(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    // Counts exact string matches, so "end drag" and "end drag, glide" are counted separately.
    int count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }

    std::unique_ptr<ScrollView> view;
    std::vector<std::string> events;
};

TEST_F(ScrollViewTest, TheRangeFollowsContentSizeAndInsets)
{
    // The expected range: the minimum is minus the left and top insets, and the maximum is content
    // minus view size plus the right and bottom insets, never below the minimum. For example, 1000
    // - 100 + 40 = 940; 50 - 100 + 0 = -50 stays above -60; and without insets, -50 is raised to
    // 0.
    struct Case
    {
        QSizeF content;
        QMarginsF inset; // left, top, right, bottom
        QPointF minimum;
        QPointF maximum;
    } cases[] = {
        {{200, 1000}, {}, {0, 0}, {0, 900}},
        {{0, 50}, {}, {0, 0}, {0, 0}},                      // fits: no room to move
        {{500, 1000}, {}, {0, 0}, {300, 900}},
        {{200, 1000}, {0, 60, 0, 40}, {0, -60}, {0, 940}},  // pull-to-refresh room above, more below
        {{0, 50}, {0, 60, 0, 0}, {0, -60}, {0, -50}},        // short content ends at the view's bottom
    };
    for (const Case& c : cases) {
        view->setContentSize(c.content);
        view->setContentInset(c.inset);
        // Streams the content height so that a failure names its case.
        EXPECT_EQ(view->minimumContentOffset(), c.minimum) << c.content.height();
        EXPECT_EQ(view->maximumContentOffset(), c.maximum) << c.content.height();
    }
}

TEST_F(ScrollViewTest, ContentMovesUnderTheViewAndOnlyChangesAreReported)
{
    auto* child = new QWidget(view->contentView());
    child->setGeometry(0, 300, 50, 20);
    view->setContentOffset(QPointF(0, 250));
    // The child sits at content y 300 and the offset is 250, so it appears at 300 - 250 = 50 in
    // view coordinates.
    EXPECT_EQ(child->mapTo(view.get(), QPoint(0, 0)), QPoint(0, 50));
    EXPECT_EQ(view->visibleRect(), QRectF(0, 250, 200, 100));
    // Setting the same offset again must not emit didScroll, so the count stays at one.
    view->setContentOffset(QPointF(0, 250));
    EXPECT_EQ(count("scroll"), 1);
    // Code may put the offset anywhere; the content view still covers what shows.
    view->setContentOffset(QPointF(0, 2000));
    EXPECT_EQ(view->contentOffset(), QPointF(0, 2000));
    // A QRect's bottom() is top + height - 1, so 99 means the content view still reaches the
    // view's last row of pixels.
    EXPECT_GE(view->contentView()->geometry().bottom(), 99);
}

TEST_F(ScrollViewTest, AnimatedMovesGlideOnTheClockAndANewMoveEndsTheOldOne)
{
    view->setContentOffset(QPointF(0, 400), true);
    // After 100 ms the glide toward 400 is partway, neither at the start nor at the end.
    advance(100);
    const double midway = view->contentOffset().y();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 400);
    // The new animated move starts from the midway point and replaces the first, which reports no
    // end of its own.
    view->setContentOffset(QPointF(0, 100), true); // from where it is
    advance(400);
    EXPECT_EQ(view->contentOffset(), QPointF(0, 100));
    EXPECT_EQ(count("end animation"), 1);
    view->setContentOffset(QPointF(0, 300), true);
    // An immediate move drops the running glide without an "end animation", so the count stays at
    // one.
    view->setContentOffset(QPointF(0, 50)); // at once: the glide is dropped
    advance(400);
    EXPECT_EQ(view->contentOffset(), QPointF(0, 50));
    EXPECT_EQ(count("end animation"), 1);
}

TEST_F(ScrollViewTest, TheWheelScrollsWithinTheRange)
{
    wheel(QPoint(0, -120)); // one notch down
    // One notch moves 60 points.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 60));
    for (int i = 0; i < 30; ++i)
        wheel(QPoint(0, -120));
    // Thirty more notches would reach 60 + 30 * 60 = 1860, but the offset stops at the range end
    // of 900.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 900));
    wheel(QPoint(0, 240));
    // Two notches back toward the top: 900 - 2 * 60 = 780.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 780));

    // A list that only moves sideways takes the plain wheel sideways.
    view->setContentSize(QSizeF(1000, 0));
    view->setContentOffset(QPointF(0, 0));
    wheel(QPoint(0, -120));
    // With a content height of 0 there is no vertical range, so the vertical wheel delta moves x
    // by the same 60 points.
    EXPECT_EQ(view->contentOffset(), QPointF(60, 0));

    view->setScrollEnabled(false);
    wheel(QPoint(0, -120));
    // With scrolling disabled the wheel leaves the offset where it was.
    EXPECT_EQ(view->contentOffset(), QPointF(60, 0));
}

TEST_F(ScrollViewTest, PagingMovesOnePageAWheelNotchAndReportsTheEndOfTheGlide)
{
    // Pages are as wide as the 200-point view, so the only page offsets are 0, 200 and 400.
    view->setContentSize(QSizeF(600, 0)); // three pages of 200
    view->setPagingEnabled(true);
    wheel(QPoint(0, -120));
    advance(400);
    // A single notch turns exactly one page, and the glide there reports "end glide" once.
    EXPECT_EQ(view->contentOffset(), QPointF(200, 0));
    EXPECT_EQ(count("end glide"), 1);
    wheel(QPoint(0, -120));
    wheel(QPoint(0, -120)); // the second notch during the glide starts over from where it is
    advance(400);
    EXPECT_EQ(view->contentOffset(), QPointF(400, 0));
    wheel(QPoint(0, -120)); // past the last page: nothing
    advance(400);
    // The offset is already at the last page, 400 = 600 - 200, so the notch has nowhere to go.
    EXPECT_EQ(view->contentOffset(), QPointF(400, 0));
}

TEST_F(ScrollViewTest, AViewThatLeavesTheWheelAloneHandsItOn)
{
    view->setContentSize(QSizeF(600, 0)); // three pages of 200
    view->setPagingEnabled(true);
    // Turned off on a paging view, to show that paging does not bring the wheel back on.
    view->setScrollsWithWheel(false);
    for (QPoint angle : {QPoint(0, -120), QPoint(-120, 0), QPoint(0, 120)}) {
        QWheelEvent event(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
        // An unaccepted event propagates to the parent widgets, so a surrounding view can scroll
        // instead.
        EXPECT_FALSE(event.isAccepted()) << "left to the views around it";
    }
    advance(400);
    EXPECT_EQ(view->contentOffset(), QPointF(0, 0));
    // Nothing moved, so not even one didScroll was sent.
    EXPECT_EQ(count("scroll"), 0);
    // On again, a notch turns a page.
    view->setScrollsWithWheel(true);
    wheel(QPoint(0, -120));
    advance(400);
    EXPECT_EQ(view->contentOffset(), QPointF(200, 0));
}

TEST_F(ScrollViewTest, ADragMovesTheContentAndTellsItsPhases)
{
    view->show();
    QScroller* scroller = view->scroller();
    qint64 t = 0;
    // The press starts at y 90 and the finger then moves up 10 points every 200 ms to y 10; an
    // upward finger scrolls the content toward its end. The slow pace leaves little release
    // velocity.
    scroller->handleInput(QScroller::InputPress, QPointF(100, 90), t);
    for (int y = 80; y >= 10; y -= 10)
        scroller->handleInput(QScroller::InputMove, QPointF(100, y), t += 200); // slow: no fling
    EXPECT_TRUE(view->isDragging());
    // The scroller applies a drag at its frame rate.
    EXPECT_TRUE(waitUntil([&] { return view->contentOffset().y() > 0; }, 2000));
    scroller->handleInput(QScroller::InputRelease, QPointF(100, 10), t += 200);
    // Waits for both phases to finish, so the end-of-drag signal and any glide have been reported.
    ASSERT_TRUE(waitUntil([&] { return !view->isDragging() && !view->isDecelerating(); }));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(count("begin drag"), 1);
    // Exactly one end of drag is expected, whichever variant the release velocity produced.
    EXPECT_EQ(count("end drag") + count("end drag, glide"), 1);
    EXPECT_GT(count("scroll"), 0);
    EXPECT_GT(view->contentOffset().y(), 0);
    // Whatever glide followed, the offset stays within the 0 to 900 range.
    EXPECT_LE(view->contentOffset().y(), 900);
}

TEST_F(ScrollViewTest, WithoutBounceADragStopsAtTheEnds)
{
    view->show();
    view->setBounces(false);
    QScroller* scroller = view->scroller();
    double lowest = 0;
    // Records the smallest offset seen at any didScroll, so a pull past the top would show even
    // though the view settles back at 0.
    QObject::connect(view.get(), &ScrollView::didScroll, [&] { lowest = std::min(lowest, view->contentOffset().y()); });
    qint64 t = 0;
    // The finger moves down from the top, which pulls content that is already at offset 0 toward
    // negative offsets.
    scroller->handleInput(QScroller::InputPress, QPointF(100, 10), t);
    for (int y = 20; y <= 90; y += 10)
        scroller->handleInput(QScroller::InputMove, QPointF(100, y), t += 200);
    scroller->handleInput(QScroller::InputRelease, QPointF(100, 90), t += 200);
    ASSERT_TRUE(waitUntil([&] { return scroller->state() == QScroller::Inactive; }));
    // With bounce off the drag is held at the range start, so no didScroll ever reports below 0.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(view->contentOffset(), QPointF(0, 0));
}

TEST_F(ScrollViewTest, ABounceGoesPastTheTopAndComesBack)
{
    view->show();
    QScroller* scroller = view->scroller();
    double lowest = 0;
    // As in the no-bounce test, the lowest offset reported during the drag is kept.
    QObject::connect(view.get(), &ScrollView::didScroll, [&] { lowest = std::min(lowest, view->contentOffset().y()); });
    qint64 t = 0;
    scroller->handleInput(QScroller::InputPress, QPointF(100, 10), t);
    for (int y = 20; y <= 90; y += 10)
        scroller->handleInput(QScroller::InputMove, QPointF(100, y), t += 200);
    // Bounce is on by default, so while the finger holds, the offset goes below 0.
    EXPECT_TRUE(waitUntil([&] { return lowest < 0; }, 2000));
    scroller->handleInput(QScroller::InputRelease, QPointF(100, 90), t += 200);
    ASSERT_TRUE(waitUntil([&] { return scroller->state() == QScroller::Inactive; }));
    // After release the overscroll settles back at the range start.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 0));
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastNeeded)
{
    view->scrollRectToVisible(QRectF(0, 500, 10, 50));
    // The rect spans 500 to 550, and the view is 100 tall, so the least move puts its bottom at
    // the view's bottom: 550 - 100 = 450.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 450));
    view->scrollRectToVisible(QRectF(0, 460, 10, 50)); // shown already
    // 460 to 510 lies within the shown 450 to 550, so nothing moves.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 450));
    view->scrollRectToVisible(QRectF(0, 100, 10, 500)); // taller than the view: its top
    // A rect taller than the view is aligned by its top, giving 100.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 100));
    view->scrollRectToVisible(QRectF(0, 990, 10, 50)); // past the end: as far as the range goes
    // Showing 990 to 1040 would need 940, but the range ends at 900.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 900));
}


TEST_F(ScrollViewTest, ContentThatFitsTakesNoDragUnlessItAlwaysBounces)
{
    view->show();
    // 50 points of content in a 100-point view leave no vertical range.
    view->setContentSize(QSizeF(200, 50));
    QScroller* scroller = view->scroller();
    scroller->handleInput(QScroller::InputPress, QPointF(100, 10), 0);
    scroller->handleInput(QScroller::InputMove, QPointF(100, 60), 200);
    // The scroller never starts dragging, so the gesture stays free for an enclosing view.
    EXPECT_EQ(scroller->state(), QScroller::Inactive); // left to a scroll view around it
    scroller->handleInput(QScroller::InputRelease, QPointF(100, 60), 400);

    view->setAlwaysBounceVertical(true);
    scroller->handleInput(QScroller::InputPress, QPointF(100, 10), 1000);
    scroller->handleInput(QScroller::InputMove, QPointF(100, 60), 1200);
    // With alwaysBounceVertical the same 50-point move becomes a drag even though there is no
    // range.
    EXPECT_EQ(scroller->state(), QScroller::Dragging);
    scroller->handleInput(QScroller::InputRelease, QPointF(100, 60), 1400);
    // Lets the bounce settle, so the scroller is idle when the fixture tears down.
    ASSERT_TRUE(waitUntil([&] { return scroller->state() == QScroller::Inactive; }));
}


TEST_F(ScrollViewTest, ATapIsToldWithItsContentPointAndADragIsNot)
{
    view->show();
    view->setContentOffset(QPointF(0, 300));
    std::vector<QPointF> taps;
    QObject::connect(view.get(), &ScrollView::didTap, [&](const QPointF& point) { taps.push_back(point); });

    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    ASSERT_EQ(taps.size(), 1u);
    // Taps are reported in content coordinates: (40, 30) in the view plus the offset of 300 is
    // (40, 330).
    EXPECT_EQ(taps[0], QPointF(40, 330));

    // A press that moves away before it ends is no tap.
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    // A 50-point move with the left button held, sent between press and release, turns the press
    // into a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 80), view->mapToGlobal(QPointF(40, 80)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &move);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 80));
    EXPECT_EQ(taps.size(), 1u);
}

} // namespace
