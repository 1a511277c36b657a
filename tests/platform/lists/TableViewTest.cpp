/*
 * Drives TableView through Rows, a single object that serves as both its data source and its
 * delegate. A test sets counts, heights and header options on Rows, reloads through `load`, and
 * then checks frames, which cells and section views exist, and which selection calls arrived. Rows
 * fails the test whenever the table asks for a section or row outside the current counts, so tests
 * that shrink the data also show the table never reads stale indexes. Rows without a set height
 * come out 44 points tall, and the fixture's 200x150 size sets the visible-area numbers used in
 * the expectations.
 */
#include "TestWidgets.h"
#include "YarroTest.h"
#include "lists/TableView.h"
#include "lists/TableViewDataSource.h"
#include "lists/TableViewDelegate.h"

#include <QLabel>
#include <QTest>

#include <functional>
#include <map>
#include <vector>

namespace {

// The identifier used for row cells.
const QString rowId = QStringLiteral("Row");
// The identifier under which the fixture registers its header and footer view factory.
const QString tableHeaderId = QStringLiteral("Header");

// Rows made the way screens make them: from the pool when it has one, else new with the
// identifier. Every index the table asks for is checked against the current counts.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    // The row count of each section; the default is one section with no rows.
    std::vector<int> counts{0};
    // Rows missing from this map answer nullopt, which gives them the table's 44-point default.
    std::map<IndexPath, double> rowHeights;
    std::optional<double> headerHeight;
    std::optional<double> footerHeight;
    // When false, and the section has no entry in ownHeaders, Rows returns no header or footer
    // view, and the section's room stays empty.
    bool reusableHeaders = false;
    std::map<int, QWidget*> ownHeaders; // views the screen keeps and hands out each time
    std::vector<IndexPath> selected;
    std::vector<IndexPath> deselected;
    // Runs inside didSelect, so a test can change the data or reload while the table is still
    // handling the tap.
    std::function<void(TableView*)> onSelect;
    // Counts only the cells Rows builds itself; dequeued cells and cells made by a registered
    // class are not counted.
    int cellsMade = 0;

    int numberOfSectionsInTableView(TableView*) override { return int(counts.size()); }
    int numberOfRowsInSection(TableView*, int section) override
    {
        // Records a failure for an out-of-range section but still returns 0, so the rest of the
        // test keeps running.
        EXPECT_TRUE(section >= 0 && section < int(counts.size())) << "section " << section;
        return section >= 0 && section < int(counts.size()) ? counts[size_t(section)] : 0;
    }
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& path) override
    {
        EXPECT_TRUE(path.section >= 0 && path.section < int(counts.size()) && path.row() >= 0
                    && path.row() < counts[size_t(path.section)])
            << "asked for row " << path.row() << " of section " << path.section;
        // A cell that comes back from the pool keeps its QLabel, so only new cells get one.
        TableViewCell* cell = table->dequeueReusableCell(rowId);
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, rowId);
            new QLabel(cell->contentView());
            ++cellsMade;
        }
        // The label is rewritten on every call, which lets tests check that a reused cell now
        // shows its new index path as section-row.
        cell->contentView()->findChild<QLabel*>()->setText(QString("%1-%2").arg(path.section).arg(path.row()));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView*, const IndexPath& path) override
    {
        const auto it = rowHeights.find(path);
        return it == rowHeights.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<double> heightForHeaderInSection(TableView*, int) override { return headerHeight; }
    std::optional<double> heightForFooterInSection(TableView*, int) override { return footerHeight; }
    QWidget* viewForHeaderInSection(TableView* table, int section) override
    {
        // A view the screen owns takes precedence over the reuse pool, and it is handed out again
        // on each call.
        if (ownHeaders.count(section))
            return ownHeaders[section];
        if (!reusableHeaders)
            return nullptr;
        // This dequeue relies on the factory registered in SetUp, and the result is not checked
        // for null.
        CollectionReusableView* view = table->dequeueReusableHeaderFooterView(tableHeaderId);
        // The object name records which section the reused view was handed to last.
        view->setObjectName(QString("header %1").arg(section));
        return view;
    }
    QWidget* viewForFooterInSection(TableView* table, int section) override
    {
        if (!reusableHeaders)
            return nullptr;
        CollectionReusableView* view = table->dequeueReusableHeaderFooterView(tableHeaderId);
        view->setObjectName(QString("footer %1").arg(section));
        return view;
    }
    void didSelectRowAtIndexPath(TableView* table, const IndexPath& path) override
    {
        selected.push_back(path);
        if (onSelect)
            onSelect(table);
    }
    void didDeselectRowAtIndexPath(TableView*, const IndexPath& path) override { deselected.push_back(path); }
};

QString labelOf(TableViewCell* cell)
{
    return cell->contentView()->findChild<QLabel*>()->text();
}

class TableViewTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        table = std::make_unique<TableView>();
        // Registers the factory that the header and footer dequeues in Rows build from.
        table->registerHeaderFooterViewClass(tableHeaderId, [] { return new CollectionReusableView; });
        // The table holds plain pointers to `rows`. The table is reset in TearDown and is declared
        // after `rows`, so it is destroyed first either way.
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        // The 150-point height fixes the visible areas behind the expected offsets, such as 5 * 44
        // - 150.
        table->resize(200, 150);
    }
    void TearDown() override
    {
        table.reset();
        YarroTest::TearDown();
    }
    void load(std::vector<int> counts)
    {
        // The counts are changed before reloadData, so the table's questions during the reload see
        // the new shape.
        rows.counts = std::move(counts);
        table->reloadData();
    }

    Rows rows;
    std::unique_ptr<TableView> table;
};

TEST_F(TableViewTest, HeadersRowsAndFootersFollowOneAnother)
{
    auto* head = new QWidget;
    head->resize(10, 50);
    auto* foot = new QWidget;
    foot->resize(10, 40);
    table->setTableHeaderView(head);
    table->setTableFooterView(foot);
    rows.headerHeight = 30;
    rows.footerHeight = 20;
    rows.rowHeights[IndexPath(1, 1)] = 60;
    // A table this tall shows every part, so every row has a live cell.
    table->resize(200, 1000); // everything shown
    // Tracing the frames: table header 0-50, section 0 header 50-80, rows of 44 from 80 to 212,
    // footer 212-232; section 1 header 232-262, rows 262-306, 306-366 (60 tall) and 366-410,
    // footer 410-430; table footer 430-470.
    load({3, 3});

    struct Expected
    {
        const char* what;
        QRectF frame;
        QRectF actual;
    } expected[] = {
        {"section 0 header", {0, 50, 200, 30}, table->rectForHeaderInSection(0)},
        {"row 0/0", {0, 80, 200, 44}, table->rectForRowAtIndexPath(IndexPath(0, 0))},
        {"row 0/2", {0, 168, 200, 44}, table->rectForRowAtIndexPath(IndexPath(2, 0))},
        {"section 0 footer", {0, 212, 200, 20}, table->rectForFooterInSection(0)},
        {"section 1 header", {0, 232, 200, 30}, table->rectForHeaderInSection(1)},
        {"row 1/1 (its own height)", {0, 306, 200, 60}, table->rectForRowAtIndexPath(IndexPath(1, 1))},
        {"row 1/2", {0, 366, 200, 44}, table->rectForRowAtIndexPath(IndexPath(2, 1))},
        {"section 1 footer", {0, 410, 200, 20}, table->rectForFooterInSection(1)},
        {"section 1", {0, 232, 200, 198}, table->rectForSection(1)},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(e.actual, e.frame) << e.what;
    EXPECT_DOUBLE_EQ(table->contentSize().height(), 470);
    EXPECT_EQ(head->geometry(), QRect(0, 0, 200, 50));
    EXPECT_EQ(foot->geometry(), QRect(0, 430, 200, 40));
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(1, 1))->geometry(), QRect(0, 306, 200, 60));
    // Section 1 has only rows 0 to 2, so row 3 has a null rect.
    EXPECT_TRUE(table->rectForRowAtIndexPath(IndexPath(3, 1)).isNull());

    // Setting the header again after it grew moves everything below it.
    head->resize(10, 80);
    // Setting the header again makes the table read its new height of 80, so every part shifts
    // down by 30, and the content grows from 470 to 500.
    table->setTableHeaderView(head);
    EXPECT_EQ(table->rectForHeaderInSection(0), QRectF(0, 80, 200, 30));
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 0))->geometry().top(), 110);
    EXPECT_DOUBLE_EQ(table->contentSize().height(), 500);
}

TEST_F(TableViewTest, SectionHeadersAndFootersStayPinnedWhileTheirSectionPasses)
{
    rows.headerHeight = 30;
    rows.footerHeight = 20;
    rows.reusableHeaders = true;
    // The expected tops below compare each pinned view against the 150-point view.
    load({3, 10}); // section 0: header 0-30, rows 30-162, footer 162-182; section 1 from 182
    struct Case
    {
        double offset;
        double header0; // -1: not shown
        double footer0;
        double header1;
    } cases[] = {
        {0, 0, 130, -1},    // footer 0 pinned to the view's bottom (150 - 20)
        {20, 20, 150, 182}, // header 0 follows the top; footer 0 pinned
        {40, 40, 162, 182}, // footer 0 reached its place
        {160, 152, 162, 182}, // header 0 pushed up by the end of its section (182 - 30)
        {230, -1, -1, 230},   // section 0 gone; header 1 pinned
    };
    for (const Case& c : cases) {
        table->setContentOffset(QPointF(0, c.offset));
        const auto top = [](QWidget* view) { return view ? double(view->geometry().top()) : -1.0; };
        // A missing view yields -1, so "not shown" is compared directly.
        EXPECT_EQ(top(table->headerViewForSection(0)), c.header0) << c.offset;
        EXPECT_EQ(top(table->footerViewForSection(0)), c.footer0) << c.offset;
        if (c.header1 >= 0) {
            EXPECT_EQ(top(table->headerViewForSection(1)), c.header1) << c.offset;
        }
    }
    // A row under a pinned header is not the one a tap there reaches.
    table->setContentOffset(QPointF(0, 200));
    // Section 1's header is pinned over content 200 to 230, so the point at 210 reaches no row.
    EXPECT_FALSE(table->indexPathForRowAtPoint(QPointF(10, 210)).isValid());
    // Section 1's row 0 starts below its 30-point header: 182 + 30 = 212.
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(10, 240)), IndexPath(0, 1)); // row 0: 212 to 256
}

TEST_F(TableViewTest, ScrollingAThousandRowsReusesABoundedSetOfCellsAndHeaders)
{
    // The count is taken relative to the cells alive before loading, so cells from earlier tests
    // do not count.
    const int before = TableViewCell::liveCount();
    rows.headerHeight = 30;
    rows.reusableHeaders = true;
    load(std::vector<int>(100, 10)); // 100 sections of 10 rows
    int most = 0;
    int mostSectionViews = 0;
    const double end = table->maximumContentOffset().y();
    // Steps 29 points at a time. The last y lands somewhere in [end, end + 29) and is clamped by
    // min, so the final step sits exactly at the end.
    for (double y = 0; y < end + 29; y += 29) {
        table->setContentOffset(QPointF(0, std::min(y, end)));
        most = std::max(most, TableViewCell::liveCount() - before);
        // The TableViewCell children are taken off the CollectionReusableView count, leaving only
        // the section views.
        const int sectionViews = int(table->contentView()->findChildren<CollectionReusableView*>().size())
                                 - int(table->contentView()->findChildren<TableViewCell*>().size());
        mostSectionViews = std::max(mostSectionViews, sectionViews);
        // Every visible cell's label must match its index path, which shows that reused cells are
        // rebound.
        for (TableViewCell* cell : table->visibleCells())
            ASSERT_EQ(labelOf(cell), QString("%1-%2").arg(cell->indexPath().section).arg(cell->indexPath().row()));
    }
    // The live area is 1.5 views (225 points): at most 225 / 44 + 2 rows at once.
    EXPECT_LE(most, 225 / 44 + 2);
    EXPECT_LE(mostSectionViews, 4);
    // The last row of the last section has a cell once scrolling reaches the end.
    EXPECT_NE(table->cellForRowAtIndexPath(IndexPath(9, 99)), nullptr);
}

TEST_F(TableViewTest, ReloadWithFewerRowsWhileAtTheEndNeverReadsPastTheList)
{
    load({1000});
    table->setContentOffset(table->maximumContentOffset());
    ASSERT_NE(table->cellForRowAtIndexPath(IndexPath(999, 0)), nullptr);
    load({5}); // the data source fails the test if asked past row 4
    // Five rows make 220 points of content, so the offset clamps to 220 - 150 = 70, and rows 1 to
    // 4 meet the 70-220 window.
    EXPECT_DOUBLE_EQ(table->contentOffset().y(), 5 * 44 - 150);
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 4);
    load({0, 2});
    // The empty section 0 contributes nothing, so only section 1's two rows show.
    EXPECT_EQ(table->indexPathsForVisibleRows(), (QList<IndexPath>{IndexPath(0, 1), IndexPath(1, 1)}));
    load({});
    EXPECT_TRUE(table->visibleCells().isEmpty());
}

TEST_F(TableViewTest, ClickingARowSelectsItAndDeselectsThePreviousOne)
{
    // Records every setSelected call, so a test can see both the selection and the deselection
    // that a tap causes.
    struct Coloured : TableViewCell
    {
        using TableViewCell::TableViewCell;
        std::vector<bool> states;
        void setSelected(bool selected, bool animated) override
        {
            TableViewCell::setSelected(selected, animated);
            states.push_back(selected);
        }
    };
    // With a class registered, the dequeue inside Rows builds Coloured cells, which is why
    // cellsMade stays at 0.
    table->registerCellClass(rowId, [] {
        auto* cell = new Coloured(TableViewCell::Style::Default, rowId);
        new QLabel(cell->contentView());
        return cell;
    });
    load({10});
    table->show();
    auto* first = static_cast<Coloured*>(table->cellForRowAtIndexPath(IndexPath(0, 0)));
    auto* third = static_cast<Coloured*>(table->cellForRowAtIndexPath(IndexPath(2, 0)));
    ASSERT_TRUE(first && third);
    // Drops any calls made while the cell was being configured, so only the taps show.
    first->states.clear();

    tap(first);
    EXPECT_EQ(rows.selected, std::vector<IndexPath>{IndexPath(0, 0)});
    EXPECT_EQ(first->states, std::vector<bool>{true});
    tap(third);
    EXPECT_EQ(rows.selected, (std::vector<IndexPath>{IndexPath(0, 0), IndexPath(2, 0)}));
    EXPECT_EQ(rows.deselected, std::vector<IndexPath>{IndexPath(0, 0)});
    // Selecting the third row deselects the first, which receives `false` and a didDeselect.
    EXPECT_EQ(first->states, (std::vector<bool>{true, false}));
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(2, 0));
    EXPECT_EQ(rows.cellsMade, 0); // the registered class made them
}

TEST_F(TableViewTest, SelectionByCodeScrollsAsAskedAndIgnoresRowsOutsideTheList)
{
    load({30});
    table->selectRowAtIndexPath(IndexPath(10, 0), false, TableView::ScrollPosition::Bottom);
    // Selection by code does not call didSelect on the delegate.
    EXPECT_TRUE(rows.selected.empty());
    // Row 10 ends at 11 * 44 = 484, and Bottom aligns that edge with the 150-point view: 334.
    EXPECT_DOUBLE_EQ(table->contentOffset().y(), 11 * 44 - 150);
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath(10, 0))->isSelected());
    table->selectRowAtIndexPath(IndexPath(0, 0), false, TableView::ScrollPosition::Top);
    EXPECT_DOUBLE_EQ(table->contentOffset().y(), 0);
    EXPECT_EQ(table->indexPathsForSelectedRows(), QList<IndexPath>{IndexPath(0, 0)});

    // Row 30 does not exist in a 30-row section, and section 1 does not exist at all, so both
    // calls change neither the selection nor the offset.
    table->selectRowAtIndexPath(IndexPath(30, 0), false, TableView::ScrollPosition::Top);
    table->selectRowAtIndexPath(IndexPath(0, 1), false, TableView::ScrollPosition::Top);
    EXPECT_EQ(table->indexPathsForSelectedRows(), QList<IndexPath>{IndexPath(0, 0)});
    EXPECT_DOUBLE_EQ(table->contentOffset().y(), 0);

    table->selectRowAtIndexPath(IndexPath(29, 0), false, TableView::ScrollPosition::Middle);
    // Middle would center row 29 at 29 * 44 + 22 - 75 = 1223, past the end of 30 * 44 - 150 =
    // 1170.
    EXPECT_DOUBLE_EQ(table->contentOffset().y(), 30 * 44 - 150); // clamped at the end
}

TEST_F(TableViewTest, AHeaderViewTheScreenKeepsSurvivesScrollingAway)
{
    // The QPointer turns null if the table deletes the view, which the ASSERT below checks.
    QPointer<QWidget> own = new QWidget;
    rows.ownHeaders[0] = own;
    rows.headerHeight = 30;
    load({40});
    EXPECT_EQ(table->headerViewForSection(0), own.data());
    load({40, 40}); // section 1's header has no view: its room stays empty
    // Section 0 ends at 30 + 40 * 44 = 1790, so this offset leaves its header well out of view.
    table->setContentOffset(QPointF(0, 30 + 40 * 44 + 100)); // well into section 1
    EXPECT_EQ(table->headerViewForSection(1), nullptr);
    ASSERT_FALSE(own.isNull());
    // A view the screen owns is hidden when it scrolls away, rather than deleted or pooled.
    EXPECT_TRUE(own->isHidden());
    table->setContentOffset(QPointF(0, 0));
    EXPECT_EQ(table->headerViewForSection(0), own.data());
    EXPECT_FALSE(own->isHidden());
}

TEST_F(TableViewTest, SeparatorsFollowTheTablesStyle)
{
    load({3});
    TableViewCell* cell = table->cellForRowAtIndexPath(IndexPath(1, 0));
    EXPECT_TRUE(cell->isSeparatorVisible());
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    // The new style reaches cells that already exist.
    EXPECT_FALSE(cell->isSeparatorVisible());
    load({40});
    table->setContentOffset(QPointF(0, 600));
    // Cells made after a reload and a scroll also follow the style.
    for (TableViewCell* shown : table->visibleCells())
        EXPECT_FALSE(shown->isSeparatorVisible());
}

TEST_F(TableViewTest, ReloadFromInsideASelectionCallbackIsSafe)
{
    load({20});
    table->show();
    table->setContentOffset(QPointF(0, 400));
    // The reload happens inside the delegate callback, while the table is still handling the tap
    // on row 10.
    rows.onSelect = [this](TableView* t) {
        rows.counts = {2};
        t->reloadData();
    };
    TableViewCell* cell = table->cellForRowAtIndexPath(IndexPath(10, 0));
    ASSERT_NE(cell, nullptr);
    tap(cell);
    EXPECT_EQ(rows.selected, std::vector<IndexPath>{IndexPath(10, 0)});
    // Two rows fill only 88 of 150 points, so the offset returns to 0 and both new rows show.
    EXPECT_EQ(table->indexPathsForVisibleRows(), (QList<IndexPath>{IndexPath(0, 0), IndexPath(1, 0)}));
}

} // namespace
