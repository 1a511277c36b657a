/*
 * Exercises the collection view with a flow layout of 100 x 140 items in a 320 x 480 view.
 * NumberedItems is both data source and delegate: it labels each dequeued cell "section-item",
 * fails the test on any out-of-range request and records selection callbacks. The tests cover
 * bounded cell reuse while scrolling and visible cell order. They also cover reloads that shrink
 * the data, selection by tap and by code, and scrolling to items, at once and animated on the test
 * clock. The rest check section header pooling, relayout on resize, an unregistered identifier,
 * and destruction without delegate calls.
 */
#include "TestWidgets.h"
#include "YarroTest.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/CollectionViewDelegateFlowLayout.h"
#include "lists/CollectionViewFlowLayout.h"

#include <QLabel>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Registration and dequeue must use the same identifier; the bare view in the unregistered test
// registers none.
const QString cellId = QStringLiteral("Cell");
const QString headerId = QStringLiteral("Header");

// A list of numbered items in one or more sections. Every index the view asks for is checked
// against the current counts.
class NumberedItems : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout
{
public:
    // One empty section until a test loads counts.
    std::vector<int> counts{0};
    std::vector<IndexPath> selected;
    std::vector<IndexPath> deselected;
    // Runs after the selection is recorded, so a test can act from inside the view's own selection
    // handling.
    std::function<void(CollectionView*, const IndexPath&)> onSelect;
    // Counts every request, including those whose dequeue returns no cell.
    int cellsAsked = 0;

    int numberOfSectionsInCollectionView(CollectionView*) override { return int(counts.size()); }
    int numberOfItemsInSection(CollectionView*, int section) override
    {
        // A bad section fails the test, and the view still gets 0 so it can carry on.
        EXPECT_TRUE(section >= 0 && section < int(counts.size())) << "section " << section;
        return section >= 0 && section < int(counts.size()) ? counts[section] : 0;
    }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, const IndexPath& path) override
    {
        ++cellsAsked;
        const bool inside = path.section >= 0 && path.section < int(counts.size()) && path.item >= 0
                            && path.item < counts[path.section];
        EXPECT_TRUE(inside) << "asked for item " << path.item << " of section " << path.section;
        CollectionViewCell* cell = view->dequeueReusableCell(cellId, path);
        // The cell is null when the identifier is unregistered, and only cells from
        // makeLabelledCell carry a label.
        if (auto* label = cell ? cell->contentView()->findChild<QLabel*>() : nullptr)
            label->setText(QString("%1-%2").arg(path.section).arg(path.item));
        return cell;
    }
    CollectionReusableView* viewForSupplementaryElementOfKind(CollectionView* view, const QString& kind,
                                                              const IndexPath& path) override
    {
        // Every supplementary kind is dequeued from the headerId pool.
        return view->dequeueReusableSupplementaryView(kind, headerId, path);
    }
    void didSelectItemAtIndexPath(CollectionView* view, const IndexPath& path) override
    {
        selected.push_back(path);
        if (onSelect)
            onSelect(view, path);
    }
    void didDeselectItemAtIndexPath(CollectionView*, const IndexPath& path) override
    {
        deselected.push_back(path);
    }
};

// Cell factory for registration; the label is a child of the content view, which is where labelOf
// and cellForItemAtIndexPath look for it.
CollectionViewCell* makeLabelledCell()
{
    auto* cell = new CollectionViewCell;
    new QLabel(cell->contentView());
    return cell;
}

// Gives an empty string for a cell without a label.
QString labelOf(CollectionViewCell* cell)
{
    auto* label = cell->contentView()->findChild<QLabel*>();
    return label ? label->text() : QString();
}

class CollectionViewTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        layout = new CollectionViewFlowLayout;
        layout->setItemSize(QSizeF(100, 140));
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        view = std::make_unique<CollectionView>(layout);
        view->registerCellClass(cellId, makeLabelledCell);
        view->setDataSource(&items);
        view->setDelegate(&items);
        view->resize(320, 480); // three columns of 100 with 10 between; rows 150 apart
    }
    void TearDown() override
    {
        view.reset();
        YarroTest::TearDown();
    }

    // Counts are replaced before the reload, so the view only ever asks about the new data.
    void load(std::vector<int> counts)
    {
        items.counts = std::move(counts);
        view->reloadData();
    }

    NumberedItems items;
    CollectionViewFlowLayout* layout = nullptr;
    std::unique_ptr<CollectionView> view;
};

TEST_F(CollectionViewTest, ScrollingAThousandItemsKeepsABoundedSetOfCellWidgets)
{
    // A process-wide count, so only cells made after this point are measured.
    const int before = CollectionViewCell::liveCount();
    load({1000});
    // Live area: the view and a quarter view above and below (720 points), so at most
    // ceil(720 / 150) + 1 rows of three are shown at once.
    const int bound = (720 / 150 + 2) * 3;
    int most = 0;
    const double end = view->maximumContentOffset().y();
    // 1000 items make 334 rows (the last holding one item): 334 * 140 + 333 * 10 = 50090 high, so
    // the end is 49610.
    ASSERT_DOUBLE_EQ(end, 334 * 140 + 333 * 10 - 480);
    // A step of 37 lands at many places within rows; min clamps the final step to the exact end.
    for (double y = 0; y < end + 37; y += 37) {
        view->setContentOffset(QPointF(0, std::min(y, end)));
        most = std::max(most, CollectionViewCell::liveCount() - before);
        // A reused cell must show the label of the item it now holds.
        for (CollectionViewCell* cell : view->visibleCells())
            ASSERT_EQ(labelOf(cell), QString("0-%1").arg(cell->indexPath().item));
    }
    EXPECT_LE(most, bound);
    // Every cell made during the scroll is still counted by the view, so none lives outside it.
    EXPECT_EQ(view->cellWidgetCount(), CollectionViewCell::liveCount() - before);
    ASSERT_NE(view->cellForItemAtIndexPath(IndexPath(999, 0)), nullptr);
    // Item 0 lies far above the live area at the end, so it has no cell.
    EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath(0, 0)), nullptr);
    EXPECT_GT(items.cellsAsked, 900); // every item was shown on the way down
}

TEST_F(CollectionViewTest, VisibleCellsAreThoseMeetingTheViewInItemOrder)
{
    load({30});
    view->setContentOffset(QPointF(0, 150 * 2 + 70)); // rows 2 (partly) to 5 (partly)
    QList<IndexPath> expected;
    // The view spans 370 to 850; rows 2 to 5 (at 300, 450, 600 and 750) meet it, four rows of
    // three: items 6 to 17.
    for (int item = 6; item < 18; ++item)
        expected.append(IndexPath(item, 0));
    EXPECT_EQ(view->indexPathsForVisibleItems(), expected);
    const QList<CollectionViewCell*> cells = view->visibleCells();
    ASSERT_EQ(cells.size(), expected.size());
    EXPECT_EQ(cells.front()->indexPath(), IndexPath(6, 0));
    // A cell's frame is its item's frame less the offset, in whole points.
    EXPECT_EQ(frameIn(cells.front(), view.get()), QRect(0, 300 - 370, 100, 140));
}

TEST_F(CollectionViewTest, ReloadWithFewerItemsWhileAtTheEndNeverReadsPastTheList)
{
    load({1000});
    view->setContentOffset(view->maximumContentOffset());
    ASSERT_NE(view->cellForItemAtIndexPath(IndexPath(999, 0)), nullptr);

    load({10}); // the data source fails the test if asked past item 9
    EXPECT_EQ(view->numberOfItemsInSection(0), 10);
    // Ten items make four rows, 4 * 140 + 3 * 10 = 590 high, so the offset clamps from the old end
    // to 110.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 590 - 480)); // back to the new end
    const QList<IndexPath> visible = view->indexPathsForVisibleItems();
    EXPECT_EQ(visible.size(), 10);
    for (CollectionViewCell* cell : view->visibleCells())
        EXPECT_EQ(labelOf(cell), QString("0-%1").arg(cell->indexPath().item));

    load({3, 40});
    view->setContentOffset(view->maximumContentOffset());
    // At the end of section 1 when shrunk to one section of two, only those two remain and section
    // 1 must never be asked for.
    load({2});
    EXPECT_EQ(view->numberOfSections(), 1);
    EXPECT_EQ(view->indexPathsForVisibleItems(), (QList<IndexPath>{IndexPath(0, 0), IndexPath(1, 0)}));

    // No sections at all: nothing shown and no height.
    load({});
    EXPECT_TRUE(view->visibleCells().isEmpty());
    EXPECT_EQ(view->contentSize().height(), 0);
}

TEST_F(CollectionViewTest, ReloadFromInsideASelectionCallbackIsSafe)
{
    load({50});
    view->show();
    // 1050 is row 7, where item 22 is the second column (22 = 7 * 3 + 1).
    view->setContentOffset(QPointF(0, 1050));
    // Replaces the data and reloads while the view is still handling the tap.
    items.onSelect = [this](CollectionView* collection, const IndexPath&) {
        items.counts = {1};
        collection->reloadData();
    };
    CollectionViewCell* cell = view->cellForItemAtIndexPath(IndexPath(22, 0));
    ASSERT_NE(cell, nullptr);
    tap(cell);
    ASSERT_EQ(items.selected.size(), 1u);
    EXPECT_EQ(items.selected[0], IndexPath(22, 0));
    // After the reload only item 0 exists, and the earlier selection does not survive.
    EXPECT_EQ(view->indexPathsForVisibleItems(), QList<IndexPath>{IndexPath(0, 0)});
    EXPECT_TRUE(view->indexPathsForSelectedItems().isEmpty());
}

TEST_F(CollectionViewTest, ClickingACellSelectsItAndDeselectsThePreviousOne)
{
    load({12});
    view->show();
    CollectionViewCell* first = view->cellForItemAtIndexPath(IndexPath(4, 0));
    CollectionViewCell* second = view->cellForItemAtIndexPath(IndexPath(7, 0));
    ASSERT_TRUE(first && second);

    tap(first);
    EXPECT_EQ(items.selected, std::vector<IndexPath>{IndexPath(4, 0)});
    EXPECT_TRUE(first->isSelected());
    EXPECT_FALSE(first->isHighlighted());

    // With single selection, choosing item 7 reports the deselection of item 4.
    tap(second);
    EXPECT_EQ(items.selected, (std::vector<IndexPath>{IndexPath(4, 0), IndexPath(7, 0)}));
    EXPECT_EQ(items.deselected, std::vector<IndexPath>{IndexPath(4, 0)});
    EXPECT_FALSE(first->isSelected());
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(view->indexPathsForSelectedItems(), QList<IndexPath>{IndexPath(7, 0)});
}

TEST_F(CollectionViewTest, APressHighlightsAndAClickBetweenItemsSelectsNothing)
{
    load({12});
    view->show();
    CollectionViewCell* cell = view->cellForItemAtIndexPath(IndexPath(1, 0));
    ASSERT_NE(cell, nullptr);
    // The press alone highlights; the release clears the highlight and counts as one selection.
    QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    EXPECT_TRUE(cell->isHighlighted());
    QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_EQ(items.selected.size(), 1u);

    tap(view.get(), QPoint(105, 70)); // the gap between items 0 and 1
    EXPECT_EQ(items.selected.size(), 1u);
    EXPECT_FALSE(view->indexPathForItemAtPoint(QPointF(105, 70)).isValid());
    // x 225 is in the third column (220 to 320) and y 155 in the second row (150 to 290): item 3 +
    // 2 = 5.
    EXPECT_EQ(view->indexPathForItemAtPoint(QPointF(225, 155)), IndexPath(5, 0));
}

TEST_F(CollectionViewTest, MultipleSelectionTogglesAndSelectionCanBeTurnedOff)
{
    load({12});
    view->show();
    view->setAllowsMultipleSelection(true);
    CollectionViewCell* cell = view->cellForItemAtIndexPath(IndexPath(2, 0));
    tap(cell);
    tap(view->cellForItemAtIndexPath(IndexPath(3, 0)));
    EXPECT_EQ(view->indexPathsForSelectedItems(), (QList<IndexPath>{IndexPath(2, 0), IndexPath(3, 0)}));
    // With multiple selection, tapping a selected cell deselects it and reports that to the
    // delegate.
    tap(cell);
    EXPECT_EQ(view->indexPathsForSelectedItems(), QList<IndexPath>{IndexPath(3, 0)});
    EXPECT_EQ(items.deselected, std::vector<IndexPath>{IndexPath(2, 0)});

    // Turning selection off clears it, and later taps reach no delegate, so the count stays 2.
    view->setAllowsSelection(false);
    EXPECT_TRUE(view->indexPathsForSelectedItems().isEmpty());
    tap(cell);
    EXPECT_EQ(items.selected.size(), 2u);
}

TEST_F(CollectionViewTest, SelectionByCodeFollowsTheItemIntoAReusedCell)
{
    load({300});
    // Item 150 is row 50, so its top is 50 * 150 = 7500.
    view->selectItemAtIndexPath(IndexPath(150, 0), false, CollectionView::ScrollPosition::Top);
    EXPECT_TRUE(items.selected.empty()); // code does not call the delegate
    EXPECT_EQ(view->contentOffset(), QPointF(0, 50 * 150));
    CollectionViewCell* cell = view->cellForItemAtIndexPath(IndexPath(150, 0));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isSelected());
    // Cells reused away from item 150 must not keep its selected look.
    view->setContentOffset(QPointF(0, 0));
    for (CollectionViewCell* shown : view->visibleCells())
        EXPECT_FALSE(shown->isSelected()) << shown->indexPath().item;
    // Coming back, the new cell for item 150 takes the selection again.
    view->setContentOffset(QPointF(0, 50 * 150));
    EXPECT_TRUE(view->cellForItemAtIndexPath(IndexPath(150, 0))->isSelected());
    view->deselectItemAtIndexPath(IndexPath(150, 0), false);
    EXPECT_FALSE(view->cellForItemAtIndexPath(IndexPath(150, 0))->isSelected());
}

TEST_F(CollectionViewTest, ScrollToItemPlacesTheItemAsAsked)
{
    load({300}); // 100 rows, 14990 high
    // Item 30 is row 10, top 1500, bottom 1640. Centring puts its middle (1570) at the view's
    // middle, 240 down: 1330. Bottom gives 1640 - 480 = 1160. Item 299 cannot reach the top past
    // the end 14510, and item 0 clamps at 0.
    struct Case
    {
        CollectionView::ScrollPosition position;
        IndexPath path;
        double offset;
    } cases[] = {
        {CollectionView::ScrollPosition::Top, IndexPath(30, 0), 1500},
        {CollectionView::ScrollPosition::CenteredVertically, IndexPath(30, 0), 1500 + 70 - 240},
        {CollectionView::ScrollPosition::Bottom, IndexPath(30, 0), 1640 - 480},
        {CollectionView::ScrollPosition::Top, IndexPath(299, 0), 14990 - 480}, // clamped at the end
        {CollectionView::ScrollPosition::Bottom, IndexPath(0, 0), 0},          // clamped at the top
    };
    for (const Case& c : cases) {
        // Each case starts from 3000, so targets lie both above and below.
        view->setContentOffset(QPointF(0, 3000));
        view->scrollToItem(c.path, c.position, false);
        EXPECT_DOUBLE_EQ(view->contentOffset().y(), c.offset) << int(c.position) << " item " << c.path.item;
    }
    view->setContentOffset(QPointF(0, 3000));
    view->scrollToItem(IndexPath(30, 0), CollectionView::ScrollPosition::None, false); // above: to the top edge
    EXPECT_DOUBLE_EQ(view->contentOffset().y(), 1500);
    view->scrollToItem(IndexPath(31, 0), CollectionView::ScrollPosition::None, false); // shown: stays
    EXPECT_DOUBLE_EQ(view->contentOffset().y(), 1500);
    view->scrollToItem(IndexPath(999, 0), CollectionView::ScrollPosition::Top, false); // not an item
    EXPECT_DOUBLE_EQ(view->contentOffset().y(), 1500);
}

TEST_F(CollectionViewTest, AnimatedScrollGlidesOnTheClockAndReportsTheEnd)
{
    load({300});
    int ended = 0;
    QObject::connect(view.get(), &ScrollView::didEndScrollingAnimation, [&] { ++ended; });
    // Animated: the offset is unchanged until the test clock moves.
    view->scrollToItem(IndexPath(60, 0), CollectionView::ScrollPosition::Top, true);
    EXPECT_EQ(view->contentOffset().y(), 0);
    // Item 60 is row 20 at 3000; partway there after 150, there after 350, and the end is reported
    // once.
    advance(150);
    EXPECT_GT(view->contentOffset().y(), 0);
    EXPECT_LT(view->contentOffset().y(), 3000);
    advance(200);
    EXPECT_EQ(view->contentOffset().y(), 3000);
    EXPECT_EQ(ended, 1);
    EXPECT_NE(view->cellForItemAtIndexPath(IndexPath(60, 0)), nullptr);
}

TEST_F(CollectionViewTest, SectionHeadersComeFromTheirOwnPoolAndSitAboveTheirSections)
{
    // Headers have their own factory and pool, apart from the cell pool.
    view->registerSupplementaryViewClass(CollectionViewLayoutAttributes::sectionHeaderKind, headerId,
                                         [] { return new CollectionReusableView; });
    layout->setHeaderReferenceSize(QSizeF(0, 30));
    load({6, 6, 6, 6, 6, 6, 6, 6});
    const QString kind = CollectionViewLayoutAttributes::sectionHeaderKind;
    CollectionReusableView* header = view->supplementaryViewForElementKind(kind, IndexPath(0, 1));
    ASSERT_NE(header, nullptr);
    // Section 0: header 30, two rows (290): section 1's header at 320.
    EXPECT_EQ(header->geometry(), QRect(0, 320, 320, 30));
    EXPECT_EQ(header->reuseIdentifier(), headerId);
    // Section 1's first cell sits right below its header: 320 + 30.
    EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath(0, 1))->geometry().top(), 350);

    int most = 0;
    // Supplementary views alive in the content view: all reusable views less the cells among them.
    const auto headers = [&] { return view->contentView()->findChildren<CollectionReusableView*>().size()
                                      - view->contentView()->findChildren<CollectionViewCell*>().size(); };
    // Each section is 30 + 290 = 320 high, so the scroll passes every header; at most four may
    // exist at once.
    for (double y = 0; y <= view->maximumContentOffset().y(); y += 50) {
        view->setContentOffset(QPointF(0, y));
        most = std::max<qsizetype>(most, headers());
    }
    EXPECT_LE(most, 4);
    EXPECT_NE(view->supplementaryViewForElementKind(kind, IndexPath(0, 7)), nullptr);
}

TEST_F(CollectionViewTest, ResizingLaysTheItemsOutAgain)
{
    load({10});
    // Three columns: item 3 begins the second row at (0, 150).
    EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath(3, 0))->geometry().topLeft(), QPoint(0, 150));
    view->resize(430, 480); // four columns now
    EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath(3, 0))->geometry().topLeft(), QPoint(330, 0));
    EXPECT_DOUBLE_EQ(view->contentSize().width(), 430);
    // Four columns: 4 * 100 + 3 * 10 = 430 wide, and ten items make three rows, 3 * 140 + 2 * 10 =
    // 440 high.
    EXPECT_DOUBLE_EQ(view->contentSize().height(), 440);
}

TEST_F(CollectionViewTest, AnUnregisteredIdentifierGivesNoCellAndLeavesThePlaceEmpty)
{
    // No cell class is registered and no delegate is set on this view.
    CollectionView bare(new CollectionViewFlowLayout);
    bare.resize(320, 480);
    bare.setDataSource(&items);
    items.counts = {3};
    bare.reloadData();
    EXPECT_TRUE(bare.visibleCells().isEmpty());
    // All three items are asked for even though no cell comes back.
    EXPECT_EQ(items.cellsAsked, 3);
}

TEST_F(CollectionViewTest, DestroyingTheViewTellsTheDelegateNothing)
{
    // Fails if the view reports a cell leaving after gone is set, that is, during destruction.
    struct Strict : NumberedItems
    {
        bool gone = false;
        void didEndDisplayingCell(CollectionView*, CollectionViewCell*, const IndexPath&) override
        {
            EXPECT_FALSE(gone);
        }
    } strict;
    view->setDataSource(&strict);
    view->setDelegate(&strict);
    strict.counts = {20};
    view->reloadData();
    strict.gone = true;
    view.reset();
}

} // namespace
