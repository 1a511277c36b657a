/*
 * Tests a pull-to-refresh header and a load-more footer on a 200 x 100 scroll view with 1000-high
 * content that always bounces vertically. Recorder notes which refresh view began loading, in call
 * order. Tests begin and end refreshing from code, drive the view's QScroller with slow synthetic
 * drags, and advance the test clock. They check where the content settles, the inset kept while
 * refreshing, footer placement and hiding, and the timed end of the no-more-data note.
 */
#include "TestWait.h"
#include "YarroTest.h"
#include "lists/RefreshFooterView.h"
#include "lists/RefreshHeaderView.h"
#include "lists/RefreshViewDelegate.h"
#include "lists/ScrollView.h"

#include <QScroller>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Records each begin callback in order, so tests can check both how many there were and which view
// sent them.
class Recorder : public RefreshViewDelegate
{
public:
    std::vector<RefreshView*> began;
    void refreshViewBeginRefreshing(RefreshView* view) override { began.push_back(view); }
};

class RefreshViewTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        view = std::make_unique<ScrollView>();
        view->resize(200, 100);
        view->setContentSize(QSizeF(200, 1000));
        view->setAlwaysBounceVertical(true);
        // Both views use the same recorder, so the last entry tells which of them began.
        header = new RefreshHeaderView(&recorder, view.get());
        footer = new RefreshFooterView(&recorder, view.get());
    }
    void TearDown() override
    {
        view.reset();
        YarroTest::TearDown();
    }
    // A slow drag of the content by dy points (positive: down); the finger is lifted once the
    // content has come to rest under it (moved is true by then).
    void drag(double dy, const std::function<bool()>& moved)
    {
        QScroller* scroller = view->scroller();
        qint64 t = 0;
        // A downward drag starts near the top (5) and an upward one near the bottom (95), keeping
        // the finger inside the 100-high view.
        const double start = dy > 0 ? 5 : 95;
        scroller->handleInput(QScroller::InputPress, QPointF(100, start), t);
        for (int step = 1; step <= 10; ++step)
            scroller->handleInput(QScroller::InputMove, QPointF(100, start + dy * step / 10), t += 100);
        // Waits at most 3000 for the condition before lifting the finger.
        waitUntil(moved, 3000);
        scroller->handleInput(QScroller::InputRelease, QPointF(100, start + dy), t += 100);
        // Returns only once the scroller has settled after any bounce.
        waitUntil([&] { return scroller->state() == QScroller::Inactive; });
    }

    Recorder recorder;
    std::unique_ptr<ScrollView> view;
    RefreshHeaderView* header = nullptr;
    RefreshFooterView* footer = nullptr;
};

TEST_F(RefreshViewTest, BeginningByCodeTellsTheDelegateAndKeepsRoomUntilTheEnd)
{
    EXPECT_EQ(header->text(), "下拉刷新");
    // Begun from code: one delegate call, loading text, spinner on, and room for the header added
    // to the top inset.
    header->beginRefreshing();
    ASSERT_EQ(recorder.began.size(), 1u);
    EXPECT_EQ(recorder.began[0], header);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(header->text(), "加载中...");
    EXPECT_TRUE(header->isSpinning());
    EXPECT_EQ(view->contentInset().top(), RefreshHeaderView::height);
    // After 400 on the test clock the offset reaches -height, which puts the header at the top of
    // the viewport.
    advance(400);
    EXPECT_EQ(view->contentOffset().y(), -RefreshHeaderView::height) << "the header comes into view";
    EXPECT_EQ(header->geometry().top(), 0);

    header->beginRefreshing(); // already loading: nothing
    EXPECT_EQ(recorder.began.size(), 1u);

    // Ending restores the idle text, removes the inset and scrolls back to 0.
    header->endRefreshing();
    EXPECT_FALSE(header->isSpinning());
    EXPECT_EQ(header->text(), "下拉刷新");
    EXPECT_EQ(view->contentInset().top(), 0);
    advance(400);
    EXPECT_EQ(view->contentOffset().y(), 0);
}

TEST_F(RefreshViewTest, AHeaderBegunWhileTheContentIsScrolledLeavesItWhereItIs)
{
    // Far from the top, beginning does not pull the header into view, and ending does not move the
    // content either.
    view->setContentOffset(QPointF(0, 300));
    header->beginRefreshing();
    advance(400);
    EXPECT_EQ(view->contentOffset().y(), 300);
    header->endRefreshing();
    EXPECT_EQ(view->contentOffset().y(), 300);
}

TEST_F(RefreshViewTest, PullingTheHeaderPastItsHeightLoads)
{
    view->show();
    // Short of the threshold (past the edge the content moves less than the finger).
    drag(40, [&] { return view->contentOffset().y() < -5; });
    EXPECT_TRUE(recorder.began.empty());
    EXPECT_EQ(header->state(), RefreshView::State::Idle);
    // Released short of the threshold, the content bounces back with nothing started.
    EXPECT_EQ(view->contentOffset().y(), 0);

    // Pulled far enough to reach Pulling; releasing then begins loading.
    drag(250, [&] { return header->state() == RefreshView::State::Pulling; });
    ASSERT_EQ(recorder.began.size(), 1u);
    EXPECT_EQ(recorder.began[0], header);
    EXPECT_TRUE(header->isRefreshing());
    advance(400);
    EXPECT_EQ(view->contentOffset().y(), -RefreshHeaderView::height) << "it settles showing the header";
}

TEST_F(RefreshViewTest, TheFooterFollowsTheEndOfTheContentAndHidesWhenItFits)
{
    view->show();
    EXPECT_TRUE(footer->isVisible());
    // The footer sits at the content's end in view coordinates: 1000 at offset 0, 1000 - 900 = 100
    // at offset 900, just below the view.
    EXPECT_EQ(footer->geometry().top(), 1000);
    view->setContentOffset(QPointF(0, 900));
    EXPECT_EQ(footer->geometry().top(), 100);
    EXPECT_EQ(footer->text(), "加载更多");
    view->setContentOffset(QPointF(0, 0));
    // Content of 80 fits in the 100-high view, so the footer hides.
    view->setContentSize(QSizeF(200, 80));
    EXPECT_FALSE(footer->isVisible());
}

TEST_F(RefreshViewTest, DraggingPastTheEndLoadsTheFooter)
{
    view->show();
    view->setContentOffset(QPointF(0, 900));
    // From the end (900), dragging content up by 150 pulls the footer up into view.
    drag(-150, [&] { return footer->state() == RefreshView::State::Pulling; });
    ASSERT_EQ(recorder.began.size(), 1u);
    EXPECT_EQ(recorder.began.back(), footer);
    EXPECT_TRUE(footer->isRefreshing());
    // The bottom inset keeps room for the footer only while it is loading.
    EXPECT_EQ(view->contentInset().bottom(), RefreshFooterView::height);
    footer->endRefreshing();
    EXPECT_EQ(view->contentInset().bottom(), 0);
}

TEST_F(RefreshViewTest, TheFooterNeverLoadsWhileTheContentIsShorterThanTheView)
{
    view->show();
    view->setContentSize(QSizeF(200, 80));
    double furthest = 0;
    // The content bounces back after release, so the largest offset is tracked while it moves.
    QObject::connect(view.get(), &ScrollView::didScroll, view.get(),
                     [&] { furthest = std::max(furthest, view->contentOffset().y()); });
    // The content bounces up under the finger, far past the footer's threshold.
    drag(-150, [&] { return view->contentOffset().y() > 2 * RefreshFooterView::threshold; });
    EXPECT_GT(furthest, 2 * RefreshFooterView::threshold) << "the content was pulled past the threshold";
    EXPECT_TRUE(recorder.began.empty());
    EXPECT_EQ(footer->state(), RefreshView::State::Idle);
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(view->contentInset().bottom(), 0);
}

TEST_F(RefreshViewTest, TheLastPageFlagShowsItsNoteThenStopsTheFooter)
{
    view->show();
    footer->beginRefreshing();
    ASSERT_TRUE(footer->isRefreshing());
    // Setting the flag stops loading and shows its note, keeping the footer and its inset for 2000
    // on the clock.
    footer->setNoMoreData(true);
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_FALSE(footer->isSpinning());
    EXPECT_EQ(footer->text(), "无更多的数据");
    EXPECT_TRUE(footer->isVisible());
    // Still shown at 1999; the hide comes at exactly 2000, and the inset is removed with it.
    advance(1999);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(view->contentInset().bottom(), RefreshFooterView::height);
    advance(1);
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(view->contentInset().bottom(), 0) << "the room is given back";

    recorder.began.clear();
    // While the flag is set, beginning makes no delegate call.
    footer->beginRefreshing();
    EXPECT_TRUE(recorder.began.empty()) << "no loading while the flag is set";

    // Clearing the flag shows the footer with its idle text and lets loading begin again.
    footer->setNoMoreData(false);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->text(), "加载更多");
    footer->beginRefreshing();
    EXPECT_EQ(recorder.began.size(), 1u);
}

TEST_F(RefreshViewTest, ClearingTheFlagEarlyKeepsTheFooter)
{
    view->show();
    footer->setNoMoreData(true);
    advance(1000);
    // The flag is cleared at 1000, before the note's 2000 runs out.
    footer->setNoMoreData(false);
    advance(2000); // the note's end no longer hides anything
    EXPECT_TRUE(footer->isVisible());
}

} // namespace
