// The cover flow with a recording data source and delegate: page moves as a finished scroll leaves
// the scroll view, and as a hand moves the flow in its window (drags, clicks, the wheel).
#include "SBPageFlowView.h"
#include "SBPageFlowViewDataSource.h"
#include "SBPageFlowViewDelegate.h"

#include "TestWait.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "lists/ScrollView.h"
#include "views/ImageView.h"
#include "views/ViewTag.h"

#include <QTest>
#include <qpa/qwindowsysteminterface.h>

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

// The live screen's flow on a 667-point screen: pages of 205 x 206.25 points in a flow of 442,
// shown in a window of its own that takes the mouse as a desktop gives it (events with their
// timestamps).
class SBPageFlowViewHandTest : public SBPageFlowViewTest
{
protected:
    void SetUp() override
    {
        SBPageFlowViewTest::SetUp();
        host->resize(442, 206);
        flow->setFrame(QRectF(0, 0, 442, 206.25));
        pages.size = QSizeF(205, 206.25);
        flow->setMinimumPageAlpha(0.35);
        flow->setMinimumPageScale(0.85);
        load(10, 3);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // A drag on the centre page from its middle (see ::drag).
    void drag(const QList<DragLeg>& legs, int holdMs = 0)
    {
        ::drag(flow->scrollView(), flow->scrollView()->rect().center(), legs, holdMs);
    }
    // The page the flow came to rest on after a move.
    qint64 restedPage()
    {
        EXPECT_TRUE(waitUntil([&] { return !pages.scrolledTo.isEmpty(); }, 10000));
        return pages.scrolledTo.isEmpty() ? -1 : pages.scrolledTo.last();
    }
};

// A quick drag pages however short it is (a flick); a slow one only past half a page; a quick one
// that stopped, or slowed down, before the hand let go does not. One page at a time, either way.
TEST_F(SBPageFlowViewHandTest, AFlickPagesAndASlowDragOnlyPastHalfAPage)
{
    const struct
    {
        const char* name;
        QList<DragLeg> legs;
        int holdMs;
        qint64 page;
    } cases[] = {
        {"a flick a third of a page to the left", {{-70, 150}}, 0, 4},
        {"a flick a third of a page to the right", {{70, 150}}, 0, 2},
        {"a slow drag a third of a page", {{-70, 1500}}, 0, 3},
        {"a slow drag past half a page", {{-120, 1500}}, 0, 4},
        {"a slow drag back past half a page", {{120, 1500}}, 0, 2},
        {"a flick that stood still before letting go", {{-100, 20}}, 200, 3},
        {"a flick that slowed down before letting go", {{-95, 20}, {-5, 350}}, 0, 3},
        {"a long flick", {{-190, 150}}, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(10, 3);
        pages.scrolledTo.clear();
        drag(c.legs, c.holdMs);
        EXPECT_EQ(restedPage(), c.page);
        EXPECT_EQ(pages.scrolledTo.size(), 1);
        EXPECT_EQ(flow->currentPageIndex(), c.page);
        EXPECT_EQ(flow->scrollView()->contentOffset(), QPointF(205, 0));
        EXPECT_TRUE(pages.selected.isEmpty());
    }
}

// A drag whose moves came coalesced, as a busy machine delivers them: a few large moves, the
// first of them however large, gapMs apart (the events carry those times), let go at once after
// the last; or the whole drag at once, when the machine was busy all along it. The pages follow
// the hand from the first move (when there is time to draw between two), and come to rest a page
// on as a drag of many small moves does.
TEST_F(SBPageFlowViewHandTest, ADragOfAFewLargeMovesPagesAsOneOfManySmallOnes)
{
    const struct
    {
        const char* name;
        QList<int> moves;
        int gapMs; // 0: the press, the moves and the release come together
        qint64 page;
    } cases[] = {
        {"three moves of 85 points to the left in 150 ms", {-85, -85, -85}, 50, 4},
        {"four moves of 75 points to the right in 240 ms", {75, 75, 75, 75}, 60, 2},
        {"a first move of 250 points, then a small one", {-250, -10}, 60, 4},
        {"one move of 300 points", {-300}, 60, 4},
        {"the same distance in 15 moves", QList<int>(15, -17), 15, 4},
        {"three moves of 200 points to the left, all at once", {-200, -200, -200}, 0, 4},
        {"four moves of 40 points to the right, all at once", {40, 40, 40, 40}, 0, 2},
    };
    QWindow* window = host->windowHandle();
    ScrollView* scroll = flow->scrollView();
    ulong timestamp = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(10, 3);
        pages.scrolledTo.clear();
        QPointF at = scroll->mapTo(host.get(), scroll->rect().center());
        const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons, Qt::MouseButton button, int afterMs) {
            timestamp += afterMs;
            QWindowSystemInterface::handleMouseEvent(window, timestamp, at, window->mapToGlobal(at), buttons, button,
                                                     type);
            if (c.gapMs > 0)
                QWindowSystemInterface::flushWindowSystemEvents();
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 10);
        double followed = 0; // the farthest the pages went with the hand
        for (int dx : c.moves) {
            at += QPointF(dx, 0);
            send(QEvent::MouseMove, Qt::LeftButton, Qt::NoButton, std::max(c.gapMs, 1));
            if (c.gapMs > 0)
                QTest::qWait(c.gapMs);
            followed = std::max(followed, std::abs(scroll->contentOffset().x() - 205));
        }
        send(QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton, 1);
        QWindowSystemInterface::flushWindowSystemEvents();
        if (c.gapMs > 0) {
            EXPECT_GT(followed, 50) << "the pages follow the hand";
        }
        EXPECT_EQ(restedPage(), c.page);
        EXPECT_EQ(pages.scrolledTo.size(), 1);
        EXPECT_EQ(flow->currentPageIndex(), c.page);
        EXPECT_EQ(scroll->contentOffset(), QPointF(205, 0));
        EXPECT_TRUE(pages.selected.isEmpty());
    }
}

// Where a drag comes to rest: by its speed when let go, in the way it went, else by how far it
// went.
TEST(SBPageFlowViewRestTest, ADragComesToRestByItsSpeedElseByItsDistance)
{
    const double w = 205;
    const double flick = SBPageFlowView::flickSpeed;
    EXPECT_EQ(SBPageFlowView::restingOffset(10, w, flick), 2 * w);
    EXPECT_EQ(SBPageFlowView::restingOffset(-10, w, -flick), 0);
    EXPECT_EQ(SBPageFlowView::restingOffset(10, w, flick * 0.9), w);
    // Fast, but the other way than it went: how far it went decides.
    EXPECT_EQ(SBPageFlowView::restingOffset(10, w, -flick), w);
    EXPECT_EQ(SBPageFlowView::restingOffset(w / 2, w, 0), 2 * w);
    EXPECT_EQ(SBPageFlowView::restingOffset(-w / 2, w, 0), 0);
    EXPECT_EQ(SBPageFlowView::restingOffset(w / 2 - 1, w, 0), w);
}

// A click on a neighbour brings its page to the centre without selecting it; a click on the
// centre page selects it.
TEST_F(SBPageFlowViewHandTest, AClickOnANeighbourBringsItToTheCentre)
{
    const QRect centre = flow->scrollView()->geometry();
    click(host.get(), QPoint(centre.right() + 60, centre.center().y()));
    EXPECT_EQ(restedPage(), 4);
    EXPECT_EQ(flow->currentPageIndex(), 4);
    EXPECT_EQ(tagsInView(), (QList<int>{53, 54, 55}));

    pages.scrolledTo.clear();
    click(host.get(), QPoint(centre.left() - 60, centre.center().y()));
    EXPECT_EQ(restedPage(), 3);
    EXPECT_TRUE(pages.selected.isEmpty());

    click(host.get(), centre.center());
    EXPECT_EQ(pages.selected, QList<qint64>{3});
    EXPECT_EQ(pages.scrolledTo, QList<qint64>{3});
}

// The wheel pages the flow a notch a page, over the centre page and over its neighbours alike.
TEST_F(SBPageFlowViewHandTest, TheWheelPagesTheFlow)
{
    const QRect centre = flow->scrollView()->geometry();
    const struct
    {
        QPoint at;
        int notch;
        qint64 page;
    } turns[] = {
        {centre.center(), -1, 4},
        {centre.center(), 1, 3},
        {QPoint(centre.right() + 60, centre.center().y()), -1, 4},
        {QPoint(centre.left() - 60, centre.center().y()), 1, 3},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.at.x() * 1000 + turn.notch);
        pages.scrolledTo.clear();
        turnWheel(host.get(), turn.at, turn.notch);
        advance(1000);
        EXPECT_EQ(restedPage(), turn.page);
        EXPECT_EQ(flow->scrollView()->contentOffset(), QPointF(205, 0));
    }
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
