// The cover flow with a recording data source and delegate; page moves driven through the
// scroll view as a finished scroll leaves it.
#include "SBPageFlowView.h"
#include "SBPageFlowViewDataSource.h"
#include "SBPageFlowViewDelegate.h"

#include "TestWait.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "lists/ScrollView.h"
#include "views/ImageView.h"
#include "views/ViewTag.h"

#include <QScroller>
#include <QTest>

#include <memory>

namespace {

class Pages : public SBPageFlowViewDataSource, public SBPageFlowViewDelegate
{
public:
    qint64 count = 0;
    QSizeF size{100, 80};
    QList<qint64> asked;       // indexes the data source was asked for
    QList<qint64> refilled;    // indexes the delegate was asked to refill
    QList<qint64> scrolledTo;
    QList<qint64> selected;

    qint64 numberOfPagesInFlowView(SBPageFlowView*) override { return count; }
    QSizeF sizeForPageInFlowView(SBPageFlowView*) override { return size; }
    View* flowView(SBPageFlowView*, qint64 index) override
    {
        asked.append(index);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, count);
        return new ImageView;
    }
    void didReloadData(View*, qint64 index) override { refilled.append(index); }
    void didScrollToPage(qint64 index, SBPageFlowView*) override { scrolledTo.append(index); }
    void didSelectItemAtIndex(qint64 index, SBPageFlowView*) override { selected.append(index); }
};

class SBPageFlowViewTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(400, 100);
        flow = new SBPageFlowView(QRectF(0, 0, 400, 100), host.get());
        flow->setDataSource(&pages);
        flow->setDelegate(&pages);
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        YarroTest::TearDown();
    }

    void load(qint64 count, qint64 current = 0)
    {
        pages.count = count;
        flow->setCurrentPageIndex(current);
        flow->reloadData();
        flow->layoutIfNeeded();
        flushEvents();
    }
    QList<int> tagsInView() const
    {
        QList<int> tags;
        for (View* cell : flow->inUseCells())
            tags.append(tag(cell));
        return tags;
    }
    // A scroll that came to rest one page on (+1), back (-1) or where it began (0).
    void endScroll(int pages)
    {
        ScrollView* scroll = flow->scrollView();
        scroll->setContentOffset(QPointF(scroll->width() * (1 + pages), 0));
        flow->scrollViewDidEndDecelerating();
    }

    Pages pages;
    std::unique_ptr<QWidget> host;
    SBPageFlowView* flow = nullptr;
};

TEST_F(SBPageFlowViewTest, TheDataSourceIsAskedAtTheNextLayoutPassOnly)
{
    pages.count = 10;
    flow->reloadData();
    EXPECT_TRUE(pages.asked.isEmpty());
    flushEvents();
    EXPECT_EQ(pages.asked, (QList<qint64>{9, 0, 1, 8, 2}));
    // The same flow laid out again (a change of size) moves its pages and asks nothing.
    flow->resize(500, 100);
    flushEvents();
    EXPECT_EQ(pages.asked.size(), 5);
    EXPECT_EQ(flow->scrollView()->geometry(), QRect(200, 10, 100, 80));
}

TEST_F(SBPageFlowViewTest, PagesLoadedByCount)
{
    load(0);
    EXPECT_TRUE(flow->inUseCells().isEmpty());
    EXPECT_TRUE(flow->reusableCells().isEmpty());
    EXPECT_FALSE(flow->scrollView()->isScrollEnabled());
    EXPECT_EQ(flow->scrollView()->contentOffset(), QPointF(0, 0));

    load(1);
    ASSERT_EQ(flow->inUseCells().size(), 1);
    EXPECT_TRUE(flow->reusableCells().isEmpty());
    EXPECT_FALSE(flow->scrollView()->isScrollEnabled());
    EXPECT_EQ(tagsInView(), QList<int>{50});
    EXPECT_EQ(flow->contentFrameOf(flow->inUseCells().first()), QRectF(0, 0, 100, 80));
    EXPECT_EQ(flow->cellForItemAtCurrentIndex(), flow->inUseCells().first());

    // Two pages: the other page stands on both sides, each a view of its own, and five in all.
    pages.asked.clear();
    load(2);
    EXPECT_TRUE(flow->scrollView()->isScrollEnabled());
    EXPECT_EQ(flow->scrollView()->contentOffset(), QPointF(100, 0));
    EXPECT_EQ(flow->scrollView()->contentSize(), QSizeF(300, 80));
    EXPECT_EQ(tagsInView(), (QList<int>{51, 50, 51}));
    EXPECT_EQ(pages.asked, (QList<qint64>{1, 0, 1, 0, 0}));
    EXPECT_EQ(flow->reusableCells().size(), 2);
    EXPECT_EQ(flow->cellForItemAtCurrentIndex(), flow->inUseCells().at(1));
    endScroll(1);
    EXPECT_EQ(flow->currentPageIndex(), 1);
    EXPECT_EQ(tagsInView(), (QList<int>{50, 51, 50}));
}

TEST_F(SBPageFlowViewTest, PageMovesLoopAndRefillOneReserveView)
{
    struct Move
    {
        qint64 from;
        int step;
        qint64 current;
        QList<int> tags;
        qint64 refilled;
    };
    const QList<Move> moves = {
        {9, +1, 0, {59, 50, 51}, 2},
        {0, -1, 9, {58, 59, 50}, 7},
        {4, +1, 5, {54, 55, 56}, 7},
        {4, -1, 3, {52, 53, 54}, 1},
        {4, 0, 4, {53, 54, 55}, -1},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.from * 10 + move.step);
        load(10, move.from);
        pages.asked.clear();
        pages.refilled.clear();
        pages.scrolledTo.clear();
        endScroll(move.step);
        EXPECT_EQ(flow->currentPageIndex(), move.current);
        EXPECT_EQ(tagsInView(), move.tags);
        // Told even when the page stayed; the data source is not asked again.
        EXPECT_EQ(pages.scrolledTo, QList<qint64>{move.current});
        EXPECT_TRUE(pages.asked.isEmpty());
        if (move.refilled < 0) {
            EXPECT_TRUE(pages.refilled.isEmpty());
        } else {
            EXPECT_EQ(pages.refilled, QList<qint64>{move.refilled});
            const View* reserve = move.step > 0 ? flow->reusableCells().last() : flow->reusableCells().first();
            EXPECT_EQ(tag(reserve), 50 + int(move.refilled));
        }
        EXPECT_EQ(flow->scrollView()->contentOffset(), QPointF(100, 0));
        EXPECT_EQ(flow->inUseCells().size() + flow->reusableCells().size(), 5);
        for (View* cell : flow->reusableCells())
            EXPECT_FALSE(cell->isVisible());
    }
}

TEST_F(SBPageFlowViewTest, NeighboursStandSmallerAndFainter)
{
    flow->setMinimumPageAlpha(0.35);
    flow->setMinimumPageScale(0.85);
    pages.size = QSizeF(205, 206.25);
    load(5);
    const QList<View*> cells = flow->inUseCells();
    ASSERT_EQ(cells.size(), 3);
    // k is 15 on a 667-point screen.
    EXPECT_EQ(flow->contentFrameOf(cells[1]), QRectF(205, 0, 220, 206.25));
    EXPECT_DOUBLE_EQ(SBPageFlowView::pageAlphaOf(cells[1]), 1.0);
    for (View* neighbour : {cells[0], cells[2]}) {
        const QRectF frame = flow->contentFrameOf(neighbour);
        EXPECT_DOUBLE_EQ(frame.y(), 15.375);
        EXPECT_DOUBLE_EQ(frame.width(), 189.25);
        EXPECT_DOUBLE_EQ(frame.height(), 206.25 - 30.75);
        EXPECT_DOUBLE_EQ(SBPageFlowView::pageAlphaOf(neighbour), 0.35);
    }
    // Half-way to the next page, measured from where the page stood (its inset included).
    flow->scrollView()->setContentOffset(QPointF(205 + 102.5, 0));
    EXPECT_DOUBLE_EQ(SBPageFlowView::pageAlphaOf(cells[2]), 1 - ((410 + 15.375 - 307.5) / 205) * 0.65);

    // Pages stand where the scroll view shows them: the centre page over the scroll view.
    flow->scrollView()->setContentOffset(QPointF(205, 0));
    EXPECT_EQ(cells[1]->geometry().left(), flow->scrollView()->geometry().left());
}

TEST_F(SBPageFlowViewTest, WithoutFadeOrScalePagesStayOnePageApart)
{
    load(5);
    const QList<View*> cells = flow->inUseCells();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(flow->contentFrameOf(cells[i]), QRectF(i * 100, 0, 100, 80));
        EXPECT_DOUBLE_EQ(SBPageFlowView::pageAlphaOf(cells[i]), 1.0);
    }
}

TEST_F(SBPageFlowViewTest, AShorterListStartsAgainAtItsFirstPage)
{
    load(10, 7);
    pages.asked.clear();
    load(3, 7);
    EXPECT_EQ(flow->currentPageIndex(), 0);
    EXPECT_EQ(pages.asked, (QList<qint64>{2, 0, 1, 1, 2}));
    // A list still long enough keeps the page.
    load(10, 2);
    load(5, 2);
    EXPECT_EQ(flow->currentPageIndex(), 2);
    EXPECT_EQ(tagsInView(), (QList<int>{51, 52, 53}));
}

TEST_F(SBPageFlowViewTest, OnlyATapOnTheCentrePageSelectsIt)
{
    load(10, 3);
    QTest::mouseClick(flow->scrollView(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    EXPECT_EQ(pages.selected, QList<qint64>{3});
    // The neighbours lie outside the scroll view: a tap there reaches nothing of the flow.
    for (View* neighbour : {flow->inUseCells().first(), flow->inUseCells().last()}) {
        EXPECT_FALSE(flow->scrollView()->geometry().intersects(neighbour->geometry()));
        tap(neighbour);
    }
    EXPECT_EQ(pages.selected, QList<qint64>{3});
}

TEST_F(SBPageFlowViewTest, ADragOnTheCentrePageComesToRestOnTheNextPage)
{
    load(10, 3);
    QScroller* scroller = flow->scrollView()->scroller();
    qint64 t = 0;
    scroller->handleInput(QScroller::InputPress, QPointF(90, 40), t);
    for (int x = 80; x >= 10; x -= 10)
        scroller->handleInput(QScroller::InputMove, QPointF(x, 40), t += 200);  // slow: no fling
    // The scroller applies a drag at its frame rate; let go past half a page.
    ASSERT_TRUE(waitUntil([&] { return flow->scrollView()->contentOffset().x() > 150; }, 5000));
    EXPECT_TRUE(pages.scrolledTo.isEmpty());
    scroller->handleInput(QScroller::InputRelease, QPointF(10, 40), t += 200);
    ASSERT_TRUE(waitUntil([&] { return !pages.scrolledTo.isEmpty(); }, 5000));
    EXPECT_EQ(pages.scrolledTo, QList<qint64>{4});
    EXPECT_EQ(tagsInView(), (QList<int>{53, 54, 55}));
    EXPECT_EQ(flow->scrollView()->contentOffset(), QPointF(100, 0));
}

TEST_F(SBPageFlowViewTest, ValidPageValueWrapsOnce)
{
    load(10);
    EXPECT_EQ(flow->validPageValue(-1), 9);
    EXPECT_EQ(flow->validPageValue(10), 0);
    EXPECT_EQ(flow->validPageValue(25), 0);
    EXPECT_EQ(flow->validPageValue(4), 4);
}

TEST_F(SBPageFlowViewTest, TheAnimatedMoveEndsOnTheNextPage)
{
    load(10, 9);
    flow->scrollToNextPage();
    advance(600);
    EXPECT_EQ(flow->currentPageIndex(), 0);
    EXPECT_EQ(tagsInView(), (QList<int>{59, 50, 51}));
    EXPECT_EQ(pages.refilled, QList<qint64>{2});
    EXPECT_EQ(flow->reusableCells().size(), 2);
}

} // namespace
