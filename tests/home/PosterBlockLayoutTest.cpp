/*
 * Lays out a CollectionView with each PosterBlockLayout subclass over a one-section list whose
 * delegate answers spacing, line spacing and insets. It checks item frames, content heights and
 * rect queries against numbers worked out by hand. In these numbers, a block's height U is the
 * view height less the top and bottom insets. Its two rows share U less one line spacing, and the
 * posters of a row fill the width between the left and right insets. viewWith replaces the view,
 * so table-driven tests get a new view for each case.
 */
#include "MovieFlowLayout.h"
#include "MovieTypeTwoFlowLayout.h"
#include "MovieTypeTwoFlowLayoutDelegate.h"
#include "TVFlowLayout.h"
#include "TVFlowTwoLayout.h"
#include "TuijianFlowLayout.h"
#include "VRFlowLayout.h"
#include "YarroTest.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewDataSource.h"

#include <functional>
#include <memory>

namespace {

// A one-section list of n items whose delegate answers the block questions.
class Blocks : public CollectionViewDataSource, public MovieTypeTwoFlowLayoutDelegate
{
public:
    int count = 0;
    // An empty answer counts as zero, as the delegate-less test checks.
    std::optional<double> spacing;
    std::optional<double> lineSpacing;
    std::optional<QMarginsF> insets;

    // Every section reports count; the tests only ask for section 0.
    int numberOfItemsInSection(CollectionView*, int) override { return count; }
    std::optional<double> minimumInteritemSpacingForCollectionView(CollectionView*) override { return spacing; }
    std::optional<double> minimumLineSpacingForCollectionView(CollectionView*) override { return lineSpacing; }
    std::optional<QMarginsF> insetsForCollectionView(CollectionView*) override { return insets; }
};

// The phone home's answers: no spacing, the outer posters 1.25 points past the edges.
const QMarginsF phoneInsets(-1.25, -1.25, -1.25, 0);

class PosterBlockLayoutTest : public YarroTest
{
protected:
    void TearDown() override
    {
        view.reset();
        YarroTest::TearDown();
    }
    // A collection view of size with layout over blocks, laid out.
    CollectionView* viewWith(PosterBlockLayout* layout, QSize size, int count)
    {
        blocks.count = count;
        view = std::make_unique<CollectionView>(layout);
        view->setDataSource(&blocks);
        view->setDelegate(&blocks);
        view->resize(size);
        view->reloadData();
        // layoutIfNeeded makes the frames ready for the queries that follow at once.
        view->layoutIfNeeded();
        return view.get();
    }
    QRectF frameOf(int item)
    {
        // An item the layout left out has no attributes and reads as an empty rect, which any
        // frame check then rejects.
        const auto attributes = view->collectionViewLayout()->layoutAttributesForItemAtIndexPath(IndexPath(item, 0));
        return attributes ? attributes->frame : QRectF();
    }

    Blocks blocks;
    std::unique_ptr<CollectionView> view;
};

void expectRectNear(const QRectF& actual, const QRectF& expected)
{
    // The tolerance is tight because the expected frames are sums of fractional widths.
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST_F(PosterBlockLayoutTest, PhoneSeriesBlocksOnTheSmallScreen)
{
    blocks.insets = phoneInsets;
    blocks.spacing = 0;
    blocks.lineSpacing = 0;
    auto* layout = new TVFlowTwoLayout;
    viewWith(layout, QSize(568, 272), 27);
    // The usable width is 568 + 2 × 1.25 = 570.5 and U is 272 + 1.25 = 273.25. A row is h = U / 2,
    // and a small poster is 0.71 × h = 97.00375 wide. The large poster takes the rest, 570.5 − 4 ×
    // 97.00375 = 182.485, so the columns start at −1.25 + 182.485 = 181.235 and then every
    // 97.00375.
    const double U = 273.25;
    const double h = 136.625;
    const double w = 97.00375;
    expectRectNear(frameOf(0), QRectF(-1.25, -1.25, 182.485, U));
    const double columns[4] = {181.235, 278.23875, 375.2425, 472.24625};
    // Items 1 to 4 make the upper row and 5 to 8 the lower. With nine items to a block, item 9
    // starts the second block, and 27 items give a height of 3 × 273.25 = 819.75.
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        expectRectNear(frameOf(1 + column), QRectF(columns[column], -1.25, w, h));
        expectRectNear(frameOf(5 + column), QRectF(columns[column], -1.25 + h, w, h));
        expectRectNear(frameOf(10 + column), QRectF(columns[column], -1.25 + U, w, h)); // the second block
    }
    EXPECT_NEAR(layout->collectionViewContentSize().height(), 819.75, 1e-9);
    EXPECT_EQ(layout->collectionViewContentSize().width(), 568);
    // The right column ends 1.25 points past the right edge.
    EXPECT_NEAR(frameOf(4).right(), 569.25, 1e-9);
}

TEST_F(PosterBlockLayoutTest, PhoneVrBlockOnTheSmallScreen)
{
    blocks.insets = phoneInsets;
    auto* layout = new VRFlowLayout;
    viewWith(layout, QSize(568, 272), 12);
    const double h = 136.625;
    const double L = 236.748125;
    // The top row holds two large posters and one small: L = (570.5 − 97.00375) / 2 = 236.748125.
    // The lower row splits 570.5 into three middle posters, and six items make a block, so 12
    // items make two.
    const double M = 570.5 / 3;
    EXPECT_NEAR(layout->largeCellSize().width(), L, 1e-9);
    EXPECT_NEAR(layout->middleCellSize().width(), M, 1e-9);
    expectRectNear(frameOf(0), QRectF(-1.25, -1.25, L, h));
    expectRectNear(frameOf(1), QRectF(-1.25 + L, -1.25, L, h));
    expectRectNear(frameOf(2), QRectF(-1.25 + 2 * L, -1.25, 97.00375, h));
    expectRectNear(frameOf(5), QRectF(-1.25 + 2 * M, -1.25 + h, M, h));
    // Blocks follow one another a block height apart.
    expectRectNear(frameOf(6), QRectF(-1.25, -1.25 + 273.25, L, h));
    EXPECT_NEAR(layout->collectionViewContentSize().height(), 2 * 273.25, 1e-9);
}

TEST_F(PosterBlockLayoutTest, ContentHeightByItemCount)
{
    // U = 200 and s = 10 everywhere.
    struct Case
    {
        const char* name;
        std::function<PosterBlockLayout*()> make;
        int count;
        double height;
    } cases[] = {
        {"no items", [] { return new MovieTypeTwoFlowLayout; }, 0, 0},
        {"one whole block", [] { return new MovieTypeTwoFlowLayout; }, 7, 200},
        {"a second block of one", [] { return new MovieTypeTwoFlowLayout; }, 8, 410},
        {"series, three blocks", [] { return new TVFlowTwoLayout; }, 27, 620},
        {"VR, two blocks", [] { return new VRFlowLayout; }, 7, 410},
        {"movie bands of 7", [] { return new MovieFlowLayout; }, 15, 620},
        {"series bands of 9 end with the spacing", [] { return new TVFlowLayout; }, 10, 420},
        {"recommend rows touch", [] { return new TuijianFlowLayout; }, 8, 2 * 190 + 10},
    };
    // With no insets U is 200. Blocks are U plus one spacing apart, and a partly filled block
    // takes its full height. So 8 items in blocks of 7 give 200 + 10 + 200 = 410, and 27 series
    // items give 3 × 200 + 2 × 10 = 620. TVFlowLayout bands keep the spacing after the last band,
    // so 10 items give 2 × (200 + 10) = 420.
    blocks.spacing = 10;
    blocks.lineSpacing = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosterBlockLayout* layout = c.make();
        viewWith(layout, QSize(600, 200), c.count);
        EXPECT_NEAR(layout->collectionViewContentSize().height(), c.height, 1e-9);
    }
}

TEST_F(PosterBlockLayoutTest, RowsOfEachBlockFillTheUsableWidth)
{
    // The rows of one block, by layout: the items of each row from left to right.
    struct Case
    {
        const char* name;
        std::function<PosterBlockLayout*()> make;
        std::vector<std::vector<int>> rows;
    } cases[] = {
        {"MovieTypeTwoFlowLayout", [] { return new MovieTypeTwoFlowLayout; }, {{0, 1, 2, 3}, {0, 4, 5, 6}}},
        {"TVFlowTwoLayout", [] { return new TVFlowTwoLayout; }, {{0, 1, 2, 3, 4}, {0, 5, 6, 7, 8}}},
        {"VRFlowLayout", [] { return new VRFlowLayout; }, {{0, 1, 2}, {3, 4, 5}}},
        {"MovieFlowLayout", [] { return new MovieFlowLayout; },
         {{0, 1, 3, 5}, {0, 2, 4, 6}, {7, 9, 11, 13}, {8, 10, 12, 13}}},
        {"TVFlowLayout", [] { return new TVFlowLayout; },
         {{0, 1, 3, 5, 7}, {0, 2, 4, 6, 8}, {9, 11, 13, 15, 17}, {10, 12, 14, 16, 17}}},
    };
    blocks.spacing = 2.5;
    blocks.lineSpacing = 2.5;
    blocks.insets = QMarginsF(4, 3, 6, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewWith(c.make(), QSize(1000, 400), 18);
        for (const std::vector<int>& row : c.rows) {
            // A row starts at the left inset 4, and each next poster starts 2.5 past the right
            // edge of the one before. An item listed in both rows is a poster spanning them.
            double x = 4;
            for (int item : row) {
                SCOPED_TRACE(item);
                EXPECT_NEAR(frameOf(item).x(), x, 1e-9);
                x = frameOf(item).right() + 2.5;
            }
            EXPECT_NEAR(x - 2.5, 1000 - 6, 1e-9) << "the row ends at the right inset";
        }
        // The lower posters lie one row height and a spacing below the upper ones.
        const double h = (400 - 3 - 5 - 2.5) / 2;
        // The second entry is taken because the first can be the spanning poster, whose top is the
        // block's top.
        const int lower = c.rows[1][1];
        EXPECT_NEAR(frameOf(lower).y(), 3 + h + 2.5, 1e-9);
    }
}

TEST_F(PosterBlockLayoutTest, AttributesInARectAreTheItemsItMeetsInOrder)
{
    blocks.spacing = 0;
    blocks.lineSpacing = 0;
    auto* layout = new MovieTypeTwoFlowLayout;
    viewWith(layout, QSize(600, 200), 30);
    // The third block (items 14 to 20) spans y 400 to 600; its upper row 400 to 500.
    const auto found = layout->layoutAttributesForElementsInRect(QRectF(0, 450, 600, 100));
    QList<int> items;
    for (const auto& attributes : found)
        items.append(attributes.indexPath.item);
    EXPECT_EQ(items, (QList<int>{14, 15, 16, 17, 18, 19, 20}));
    // A strip inside the lower row meets only the spanning item 14 and the lower row's 18 to 20.
    const auto lowerOnly = layout->layoutAttributesForElementsInRect(QRectF(0, 510, 600, 10));
    items.clear();
    for (const auto& attributes : lowerOnly)
        items.append(attributes.indexPath.item);
    EXPECT_EQ(items, (QList<int>{14, 18, 19, 20}));
    // 30 items in blocks of 7 make five blocks, 1000 points high, so nothing lies at y 5000.
    EXPECT_TRUE(layout->layoutAttributesForElementsInRect(QRectF(0, 5000, 600, 100)).isEmpty());
}

TEST_F(PosterBlockLayoutTest, WithoutDelegateAnswersEverythingIsZero)
{
    auto* layout = new TVFlowTwoLayout;
    viewWith(layout, QSize(568, 272), 9);
    EXPECT_EQ(layout->insets(), QMarginsF());
    EXPECT_EQ(layout->itemSpacing(), 0);
    // With zero insets and spacing, h = 272 / 2 = 136. The small posters are 0.71 × 136 wide and
    // the large one takes 568 less four of them.
    expectRectNear(frameOf(0), QRectF(0, 0, 568 - 4 * 0.71 * 136, 272));
}

TEST_F(PosterBlockLayoutTest, AnUnsizedViewLaysOutNothing)
{
    blocks.insets = phoneInsets;
    // A zero width or a zero height alone is enough to give an empty layout.
    for (QSize size : {QSize(0, 0), QSize(568, 0), QSize(0, 272)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        auto* layout = new TVFlowTwoLayout;
        viewWith(layout, size, 27);
        // The rect reaches far past any frame, so it would catch every item laid out.
        EXPECT_TRUE(layout->layoutAttributesForElementsInRect(QRectF(-1e4, -1e4, 2e4, 2e4)).isEmpty());
        EXPECT_EQ(layout->collectionViewContentSize().height(), 0);
        EXPECT_TRUE(view->visibleCells().isEmpty());
    }
}

TEST_F(PosterBlockLayoutTest, OnlyPostersWithoutAPositiveSizeAreLeftOut)
{
    // Views too narrow for their height: the large posters' widths come out negative (and, on
    // the narrowest VR view, the large ones of the top row too), the others are laid out.
    struct Case
    {
        const char* name;
        std::function<PosterBlockLayout*()> make;
        QSize size;
        QMarginsF insets;
        double spacing;
        QList<int> shown; // of the first 18 items
    } cases[] = {
        {"tablet series on a 4:3 screen", [] { return new TVFlowTwoLayout; }, QSize(800, 700), QMarginsF(), 2.5,
         {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"phone series on a narrow view", [] { return new TVFlowTwoLayout; }, QSize(40, 272), phoneInsets, 0,
         {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"movies", [] { return new MovieTypeTwoFlowLayout; }, QSize(300, 400), QMarginsF(), 0,
         {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17}},
        {"VR", [] { return new VRFlowLayout; }, QSize(60, 272), phoneInsets, 0, {2, 3, 4, 5, 8, 9, 10, 11, 14, 15, 16, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blocks.insets = c.insets;
        blocks.spacing = c.spacing;
        blocks.lineSpacing = c.spacing;
        PosterBlockLayout* layout = c.make();
        // Of 18 items the lists drop only the large posters: 0 and 9 for series, 0, 7 and 14 for
        // movies, and 0, 1, 6, 7, 12 and 13 for VR. On the 40-point series view 42.5 − 4 ×
        // 97.00375 = −345.515. On the 60-point VR view (62.5 − 97.00375) / 2 is negative while
        // 62.5 / 3 is not.
        viewWith(layout, c.size, 18);
        QList<int> found;
        for (const auto& attributes : layout->layoutAttributesForElementsInRect(QRectF(-1e4, -1e4, 2e4, 2e4))) {
            found.append(attributes.indexPath.item);
            EXPECT_GT(attributes.frame.width(), 0);
            EXPECT_GT(attributes.frame.height(), 0);
        }
        EXPECT_EQ(found, c.shown);
        // The per-item lookup must agree with the rect query: attributes exist for the shown items
        // and for no others.
        for (int item = 0; item < 18; ++item)
            EXPECT_EQ(bool(view->collectionViewLayout()->layoutAttributesForItemAtIndexPath(IndexPath(item, 0))),
                      c.shown.contains(item))
                << item;
        // Blocks whose large posters are dropped still count toward the content height.
        EXPECT_GT(layout->collectionViewContentSize().height(), c.size.height()) << "more than one block";
    }
}

} // namespace
