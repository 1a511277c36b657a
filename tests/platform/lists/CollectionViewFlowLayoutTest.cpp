/*
 * Table-driven checks of the flow layout. Each FlowCase gives a view size, layout properties,
 * section counts, optional delegate answers, and the expected frames and content size. The loop
 * builds a fresh layout and view for each case, reloads, and compares the content size, each
 * listed frame and the number of cell attributes over a rect wide enough for everything. Two
 * further tests check rect queries and lookups of absent items, and that a property change lays
 * the items out again once pending events run.
 */
#include "YarroTest.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/CollectionViewDelegateFlowLayout.h"
#include "lists/CollectionViewFlowLayout.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

using Direction = CollectionViewFlowLayout::ScrollDirection;
const QString header = CollectionViewLayoutAttributes::sectionHeaderKind;
const QString footer = CollectionViewLayoutAttributes::sectionFooterKind;

// One entry per section; counts.at throws for a section the vector lacks.
class Counts : public CollectionViewDataSource
{
public:
    std::vector<int> counts;
    int numberOfSectionsInCollectionView(CollectionView*) override { return int(counts.size()); }
    int numberOfItemsInSection(CollectionView*, int section) override { return counts.at(section); }
};

// Answers for some items and sections only; the rest falls back to the layout's own values.
class Answers : public CollectionViewDelegateFlowLayout
{
public:
    std::map<IndexPath, QSizeF> sizes;
    std::map<int, QMarginsF> insets;
    std::map<int, QSizeF> headers;

    std::optional<QSizeF> sizeForItemAtIndexPath(CollectionView*, CollectionViewLayout*, const IndexPath& path) override
    {
        const auto it = sizes.find(path);
        return it == sizes.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<QMarginsF> insetForSectionAtIndex(CollectionView*, CollectionViewLayout*, int section) override
    {
        const auto it = insets.find(section);
        return it == insets.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<QSizeF> referenceSizeForHeaderInSection(CollectionView*, CollectionViewLayout*, int section) override
    {
        const auto it = headers.find(section);
        return it == headers.end() ? std::nullopt : std::optional(it->second);
    }
};

// Cases fill this positionally in field order (view, item, line spacing, interitem spacing, inset,
// direction, header, footer), so reordering the fields silently changes them; spacings left out
// stay 10.
struct Setup
{
    QSize view = {};
    QSizeF item = {};
    double lineSpacing = 10;
    double interitemSpacing = 10;
    QMarginsF inset = {}; // left, top, right, bottom
    Direction direction = Direction::Vertical;
    QSizeF headerSize = {};
    QSizeF footerSize = {};
};

struct Element
{
    QString kind; // empty for an item
    // Braced paths give the item first, then the section: {2, 0} is item 2 of section 0, {0, 1} a
    // view of section 1.
    IndexPath path;
    QRectF frame;
};

struct FlowCase
{
    const char* name;
    Setup setup;
    std::vector<int> counts;
    std::vector<Element> expected;
    QSizeF content;
    std::function<void(Answers&)> answers = {};
};

class CollectionViewFlowLayoutTest : public YarroTest {};

void expectFrame(const std::optional<CollectionViewLayoutAttributes>& attributes, const QRectF& expected,
                 const std::string& what)
{
    ASSERT_TRUE(attributes.has_value()) << what;
    EXPECT_NEAR(attributes->frame.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(attributes->frame.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(attributes->frame.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(attributes->frame.height(), expected.height(), 1e-9) << what;
}

TEST_F(CollectionViewFlowLayoutTest, FramesAndContentSizes)
{
    const QMarginsF none;
    // The record grid of a 448 x 276 panel: four columns of 96.205 with 5 between, side insets
    // 24.09 (and, on a 360 panel, -19.91: the outer columns reach past the edges).
    const QSizeF poster(96.205, 135.5);
    // At 320, three items of 100 fill 300 plus two gaps of 10 exactly, and the second line starts
    // at 110. At 330 the spare 30 goes into the gaps (x 0, 115, 230), and the last line keeps that
    // 15. With 24.09 insets, 448 - 48.18 - 4 * 96.205 = 15 leaves gaps of 5, so item 3 is at
    // 327.705. An item alone on a full line is centred, (320 - 200) / 2 = 60, or -40 when wider,
    // but starts at 0 on the last line.
    const FlowCase cases[] = {
        {"a line filled exactly", {{320, 480}, {100, 100}}, {5},
         {{{}, {0, 0}, {0, 0, 100, 100}}, {{}, {2, 0}, {220, 0, 100, 100}}, {{}, {3, 0}, {0, 110, 100, 100}},
          {{}, {4, 0}, {110, 110, 100, 100}}},
         {320, 210}},
        {"full lines spread to both edges, the last keeps their spacing", {{330, 480}, {100, 100}}, {5},
         {{{}, {1, 0}, {115, 0, 100, 100}}, {{}, {2, 0}, {230, 0, 100, 100}}, {{}, {4, 0}, {115, 110, 100, 100}}},
         {330, 210}},
        {"section insets", {{448, 276}, poster, 5, 5, QMarginsF(24.09, 5, 24.09, 5)}, {9},
         {{{}, {0, 0}, {24.09, 5, 96.205, 135.5}}, {{}, {3, 0}, {327.705, 5, 96.205, 135.5}},
          {{}, {4, 0}, {24.09, 145.5, 96.205, 135.5}}, {{}, {8, 0}, {24.09, 286, 96.205, 135.5}}},
         {448, 426.5}},
        {"negative side insets", {{360, 276}, poster, 5, 5, QMarginsF(-19.91, 5, -19.91, 5)}, {5},
         {{{}, {0, 0}, {-19.91, 5, 96.205, 135.5}}, {{}, {3, 0}, {283.705, 5, 96.205, 135.5}},
          {{}, {4, 0}, {-19.91, 145.5, 96.205, 135.5}}},
         {360, 286}},
        {"an item alone on a full line is centred", {{320, 480}, {200, 50}}, {3},
         {{{}, {0, 0}, {60, 0, 200, 50}}, {{}, {1, 0}, {60, 60, 200, 50}}, {{}, {2, 0}, {0, 120, 200, 50}}},
         {320, 170}},
        {"an item wider than the view takes a line of its own", {{320, 480}, {400, 50}}, {2},
         {{{}, {0, 0}, {-40, 0, 400, 50}}, {{}, {1, 0}, {0, 60, 400, 50}}},
         {320, 110}},
        {"horizontal: columns downward, stacked to the right",
         {{200, 300}, {100, 100}, 10, 10, none, Direction::Horizontal}, {4},
         {{{}, {0, 0}, {0, 0, 100, 100}}, {{}, {1, 0}, {0, 200, 100, 100}}, {{}, {2, 0}, {110, 0, 100, 100}},
          {{}, {3, 0}, {110, 200, 100, 100}}},
         {210, 300}},
        {"horizontal with insets", {{200, 300}, {100, 100}, 10, 10, QMarginsF(20, 10, 30, 10), Direction::Horizontal},
         {3},
         {{{}, {0, 0}, {20, 10, 100, 100}}, {{}, {1, 0}, {20, 190, 100, 100}}, {{}, {2, 0}, {130, 10, 100, 100}}},
         {260, 300}},
        {"horizontal headers are columns", {{200, 300}, {100, 100}, 10, 10, none, Direction::Horizontal, {40, 0}},
         {1, 1},
         {{header, {0, 0}, {0, 0, 40, 300}}, {{}, {0, 0}, {40, 0, 100, 100}}, {header, {0, 1}, {140, 0, 40, 300}},
          {{}, {0, 1}, {180, 0, 100, 100}}},
         {280, 300}},
        {"no items", {{320, 480}, {100, 100}}, {0}, {}, {320, 0}},
        {"no sections", {{320, 480}, {100, 100}}, {}, {}, {320, 0}},
        {"headers and footers around the insets of each section",
         {{320, 480}, {100, 100}, 10, 10, QMarginsF(0, 5, 0, 5), Direction::Vertical, {0, 30}, {0, 20}}, {2, 0, 1},
         {{header, {0, 0}, {0, 0, 320, 30}}, {{}, {0, 0}, {0, 35, 100, 100}}, {{}, {1, 0}, {110, 35, 100, 100}},
          {footer, {0, 0}, {0, 140, 320, 20}}, {header, {0, 1}, {0, 160, 320, 30}}, {footer, {0, 1}, {0, 190, 320, 20}},
          {header, {0, 2}, {0, 210, 320, 30}}, {{}, {0, 2}, {0, 245, 100, 100}}, {footer, {0, 2}, {0, 350, 320, 20}}},
         {320, 370}},
        {"sizes from the delegate, centred across their line", {{320, 480}, {100, 100}}, {4},
         {{{}, {0, 0}, {0, 25, 100, 50}}, {{}, {1, 0}, {110, 0, 100, 100}}, {{}, {2, 0}, {220, 10, 100, 80}},
          {{}, {3, 0}, {0, 110, 100, 100}}},
         {320, 210},
         [](Answers& a) {
             // The line is as tall as its tallest item, 100, and shorter items are centred in it:
             // 50 high gives y 25, 80 high gives y 10.
             a.sizes[IndexPath(0, 0)] = QSizeF(100, 50);
             a.sizes[IndexPath(2, 0)] = QSizeF(100, 80);
         }},
        {"insets and headers from the delegate for one section", {{320, 480}, {100, 100}}, {1, 1},
         {{{}, {0, 0}, {0, 0, 100, 100}}, {header, {0, 1}, {0, 100, 320, 15}}, {{}, {0, 1}, {7, 118, 100, 100}}},
         {320, 218},
         [](Answers& a) {
             // Section 1 starts at 100, after section 0's single row. Its header fills 100 to 115,
             // then the top inset 3 puts the item at y 118 and the left inset puts it at x 7; 118
             // + 100 = 218 is the content height.
             a.insets[1] = QMarginsF(7, 3, 0, 0);
             a.headers[1] = QSizeF(0, 15);
         }},
    };

    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new layout and view each pass, so no state carries from one case to the next.
        auto* layout = new CollectionViewFlowLayout;
        layout->setItemSize(c.setup.item);
        layout->setMinimumLineSpacing(c.setup.lineSpacing);
        layout->setMinimumInteritemSpacing(c.setup.interitemSpacing);
        // In the header and footer case, insets wrap only a section's items: header 0 to 30, item
        // from 35, footer at 135 + 5 = 140. Empty section 1 gets no insets, so its footer follows
        // its header directly at 190.
        layout->setSectionInset(c.setup.inset);
        // Horizontal cases swap the axes: in 300 of height two items of 100 fill a column, the
        // spare 90 spreads them to y 0 and 200, and columns are 110 apart, so the content is 210
        // wide.
        layout->setScrollDirection(c.setup.direction);
        // A vertical header's width is ignored and it spans the view (320 x 30); a horizontal one
        // keeps its width and takes the full height (40 x 300).
        layout->setHeaderReferenceSize(c.setup.headerSize);
        layout->setFooterReferenceSize(c.setup.footerSize);
        Counts counts;
        counts.counts = c.counts;
        Answers answers;
        if (c.answers)
            c.answers(answers);
        CollectionView view(layout);
        view.resize(c.setup.view);
        view.setDataSource(&counts);
        view.setDelegate(&answers);
        view.reloadData();

        EXPECT_NEAR(view.contentSize().width(), c.content.width(), 1e-9);
        EXPECT_NEAR(view.contentSize().height(), c.content.height(), 1e-9);
        for (const Element& e : c.expected) {
            // Labels failures as kind, then section/item, for example "header 1/0".
            const std::string what = (e.kind.isEmpty() ? std::string("item ") : e.kind.toStdString() + " ")
                                     + std::to_string(e.path.section) + "/" + std::to_string(e.path.item);
            if (e.kind.isEmpty())
                expectFrame(layout->layoutAttributesForItemAtIndexPath(e.path), e.frame, what);
            else
                expectFrame(layout->layoutAttributesForSupplementaryViewOfKind(e.kind, e.path), e.frame, what);
        }
        int items = 0;
        for (int count : c.counts)
            items += count;
        // Starts at -1e5 so that frames with negative x, such as -40 or -19.91, are counted too.
        const auto all = layout->layoutAttributesForElementsInRect(QRectF(-1e5, -1e5, 2e5, 2e5));
        // Only cells are set against the sum of section counts; headers and footers in the rect
        // are left out.
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& a) { return a.isCell(); }), items);
    }
}

TEST_F(CollectionViewFlowLayoutTest, AttributesInARectAreThoseMeetingIt)
{
    auto* layout = new CollectionViewFlowLayout;
    layout->setItemSize(QSizeF(100, 100));
    Counts counts;
    counts.counts = {9};
    CollectionView view(layout);
    view.resize(320, 200);
    view.setDataSource(&counts);
    view.reloadData();
    QList<IndexPath> paths;
    // Rows and columns start at 0, 110 and 220, so the rect (x 105 to 115, y 105 to 215) overlaps
    // only item 4's square from 110 to 210; the rest of it lies in the gaps.
    for (const auto& attributes : layout->layoutAttributesForElementsInRect(QRectF(105, 105, 10, 110)))
        paths.append(attributes.indexPath);
    EXPECT_EQ(paths, QList<IndexPath>{IndexPath(4, 0)}); // the gaps meet nothing
    // Past the last item, in a section that does not exist, and a default index path: none has
    // attributes.
    EXPECT_FALSE(layout->layoutAttributesForItemAtIndexPath(IndexPath(9, 0)).has_value());
    EXPECT_FALSE(layout->layoutAttributesForItemAtIndexPath(IndexPath(0, 1)).has_value());
    EXPECT_FALSE(layout->layoutAttributesForItemAtIndexPath(IndexPath()).has_value());
}

TEST_F(CollectionViewFlowLayoutTest, ChangingAPropertyLaysOutAgainOnTheNextPass)
{
    auto* layout = new CollectionViewFlowLayout;
    layout->setItemSize(QSizeF(100, 100));
    Counts counts;
    counts.counts = {4};
    CollectionView view(layout);
    view.resize(320, 200);
    view.setDataSource(&counts);
    view.reloadData();
    // Three items of 100 fit a line of 320, so four items make two lines: 100 + 10 + 100.
    EXPECT_DOUBLE_EQ(view.contentSize().height(), 210);
    layout->setItemSize(QSizeF(160, 100)); // one a line now
    // The new size takes effect only once pending events are processed; four lines then give 4 *
    // 100 + 3 * 10 = 430.
    flushEvents();
    EXPECT_DOUBLE_EQ(view.contentSize().height(), 430);
}

} // namespace
