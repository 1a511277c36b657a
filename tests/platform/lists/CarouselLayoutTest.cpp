/*
 * Checks the carousel layout through a real collection view. The fixture builds a 120 x 300 view
 * of 100 x 120 items, fed by a data source whose item count each test sets. Each test then reloads
 * and lays out before reading per-item attributes. One test follows the whole middle item, its
 * shrunken overlapping neighbours and the stacking of live cells, before and after a scroll. The
 * other checks that no items give no content.
 */
#include "YarroTest.h"
#include "lists/CarouselLayout.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewDataSource.h"

#include <algorithm>
#include <cmath>

namespace {

// Reports whatever count the test has set and dequeues every cell under the identifier registered
// in SetUp.
class CarouselItems : public CollectionViewDataSource
{
public:
    int count = 0;
    int numberOfItemsInSection(CollectionView*, int) override { return count; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, const IndexPath& path) override
    {
        return view->dequeueReusableCell(QStringLiteral("cell"), path);
    }
};

class CarouselLayoutTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        // The layout is handed to the view; the fixture keeps it only as a raw pointer for direct
        // queries.
        layout = new CarouselLayout;
        layout->setItemSize(QSizeF(100, 120));
        view = std::make_unique<CollectionView>(layout);
        view->registerCellClass<CollectionViewCell>(QStringLiteral("cell"));
        view->setDataSource(&items);
        // The expected frames come from these sizes: an item 100 wide in a 120 view sits at x 10,
        // and one 120 high centred on the middle line y 150 starts at y 90.
        view->resize(120, 300);
    }
    void TearDown() override
    {
        view.reset();
        YarroTest::TearDown();
    }
    // Dereferences the layout's answer unchecked, so call it only for items that exist.
    CollectionViewLayoutAttributes at(int item)
    {
        return *view->layoutAttributesForItemAtIndexPath(IndexPath::forItem(item, 0));
    }

    CarouselItems items;
    CarouselLayout* layout = nullptr;
    std::unique_ptr<CollectionView> view;
};

TEST_F(CarouselLayoutTest, TheMiddleItemIsWholeAndInFrontTheOthersShrinkAndOverlap)
{
    items.count = 5;
    view->reloadData();
    // Item places are 120 * 0.7 = 84 apart, so the last of five is 336 below the first; one more
    // view height lets it scroll to the middle, giving 636.
    view->layoutIfNeeded();
    // Every item can come to the middle.
    EXPECT_DOUBLE_EQ(view->contentSize().height(), 4 * 120 * 0.7 + 300);

    const auto first = at(0);
    EXPECT_EQ(first.frame, QRectF(10, 90, 100, 120));
    const auto second = at(1);
    EXPECT_LT(second.frame.width(), first.frame.width());
    EXPECT_LT(second.zIndex, first.zIndex);
    // Drawn nearer the middle than its place, overlapping its neighbour.
    EXPECT_LT(second.frame.center().y(), 150 + 84);
    // Item 1's place would centre it at 150 + 84 = 234, so drawing it nearer makes it meet item 0.
    EXPECT_TRUE(second.frame.intersects(first.frame));
    EXPECT_DOUBLE_EQ(CarouselLayout::scaleAt(1), 0.85);
    EXPECT_DOUBLE_EQ(CarouselLayout::scaleAt(-1), 0.85);
    EXPECT_DOUBLE_EQ(CarouselLayout::scaleAt(9), CarouselLayout::smallestScale);

    // Scrolled by two places, the third item is the whole one in front.
    view->setContentOffset(QPointF(0, 2 * 84));
    view->layoutIfNeeded();
    const auto third = at(2);
    // The offset 168 = 2 * 84 brings item 2 to the middle; frames are in content coordinates, so
    // this is the rest frame moved down by 168.
    EXPECT_EQ(third.frame, QRectF(10, 168 + 90, 100, 120));
    int front = -1;
    int highest = std::numeric_limits<int>::min();
    for (int i = 0; i < 5; ++i)
        if (at(i).zIndex > highest) {
            highest = at(i).zIndex;
            front = i;
        }
    EXPECT_EQ(front, 2);
    // The live cells follow: the middle one is drawn above its neighbours.
    QWidget* middle = view->cellForItemAtIndexPath(IndexPath::forItem(2, 0));
    QWidget* neighbour = view->cellForItemAtIndexPath(IndexPath::forItem(1, 0));
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(neighbour, nullptr);
    // Qt paints sibling widgets later in their parent's child list above earlier ones, so list
    // order shows the stacking.
    const QObjectList order = middle->parentWidget()->children();
    EXPECT_GT(order.indexOf(middle), order.indexOf(neighbour));
}

TEST_F(CarouselLayoutTest, AnEmptyListHasNoContent)
{
    // No count is set, so the source reports 0 items.
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(view->contentSize().height(), 0);
    EXPECT_TRUE(layout->layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 1000)).isEmpty());
}

} // namespace
