#include "lists/TableViewGeometry.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

namespace {

using Part = TableViewGeometry::Part;

// Below a table header of 10: section 0 with no header or footer and rows of 40, 0, -3 (none)
// and 40; section 1 with a header and a footer of 10 and no rows; section 2 with a header of 20
// and rows of 50 and 50; a table footer of 15 below.
//   section 0   rows 10-50, 50-50, 50-50, 50-90
//   section 1   header 90-100, footer 100-110
//   section 2   header 110-130, rows 130-180, 180-230
TableViewGeometry sample()
{
    TableViewGeometry geometry;
    geometry.clear(10);
    geometry.appendSection(0, {40, 0, -3, 40}, 0);
    geometry.appendSection(10, {}, 10);
    geometry.appendSection(20, {50, 50}, -5);
    geometry.finish(15);
    return geometry;
}

QString rowName(const IndexPath& path)
{
    return path.isValid() ? QString("row %1/%2").arg(path.row()).arg(path.section) : QString("none");
}

std::string describe(const QList<TableViewGeometry::Placement>& parts)
{
    QStringList words;
    for (const auto& [part, path, frame] : parts) {
        const QString name = part == Part::Row      ? rowName(path)
                             : part == Part::Header ? QString("header %1").arg(path.section)
                                                    : QString("footer %1").arg(path.section);
        words.append(QString("%1 at %2").arg(name).arg(frame.top()));
    }
    return words.join(", ").toStdString();
}

} // namespace

TEST(TableViewGeometryTest, SectionsFollowOneAnotherAndHeightsBelowNoneCountAsNone)
{
    const TableViewGeometry geometry = sample();
    EXPECT_EQ(geometry.sectionCount(), 3);
    EXPECT_EQ(geometry.rowCount(0), 4);
    EXPECT_EQ(geometry.rowCount(1), 0);
    EXPECT_EQ(geometry.rowCount(3), 0);
    EXPECT_EQ(geometry.rowCount(-1), 0);
    EXPECT_EQ(geometry.rowRect(IndexPath(2, 0), 100), QRectF(0, 50, 100, 0));
    EXPECT_EQ(geometry.rowRect(IndexPath(3, 0), 100), QRectF(0, 50, 100, 40));
    EXPECT_EQ(geometry.footerRect(1, 100), QRectF(0, 100, 100, 10));
    EXPECT_EQ(geometry.sectionRect(2, 100), QRectF(0, 110, 100, 120));
    EXPECT_EQ(geometry.footerRect(2, 100), QRectF(0, 230, 100, 0));
    EXPECT_DOUBLE_EQ(geometry.contentHeight(), 245);
    for (const IndexPath outside : {IndexPath(4, 0), IndexPath(0, 1), IndexPath(0, 3), IndexPath(-1, 0), IndexPath()}) {
        EXPECT_FALSE(geometry.containsRow(outside)) << outside.row() << "/" << outside.section;
        EXPECT_TRUE(geometry.rowRect(outside, 100).isNull()) << outside.row() << "/" << outside.section;
    }
    EXPECT_TRUE(geometry.sectionRect(3, 100).isNull());
    EXPECT_TRUE(geometry.headerRect(-1, 100).isNull());

    // Cleared, the next sections start at the new top.
    TableViewGeometry again = sample();
    again.clear(0);
    EXPECT_EQ(again.sectionCount(), 0);
    again.appendSection(30, {44}, 0);
    again.finish(0);
    EXPECT_EQ(again.rowRect(IndexPath(0, 0), 100), QRectF(0, 30, 100, 44));
    EXPECT_DOUBLE_EQ(again.contentHeight(), 74);
}

// A table reloaded with fewer sections: an index path kept from before (a selection, a cell
// scrolled to) names a section that is gone, and is outside the table, as is one past the rows
// its section has now. The sections that were there leave their place in memory behind them.
TEST(TableViewGeometryTest, AnIndexPathFromBeforeAReloadWithFewerSectionsIsOutside)
{
    TableViewGeometry geometry;
    geometry.clear(0);
    geometry.appendSection(0, {40, 40, 40}, 0);
    geometry.appendSection(0, {40, 40, 40}, 0);
    geometry.finish(0);
    geometry.clear(0);
    geometry.appendSection(10, {44, 44}, 0);
    geometry.finish(0);
    ASSERT_EQ(geometry.sectionCount(), 1);
    for (const IndexPath stale : {IndexPath(0, 1), IndexPath(1, 1), IndexPath(0, 2), IndexPath(2, 0)}) {
        SCOPED_TRACE(rowName(stale).toStdString());
        EXPECT_FALSE(geometry.containsRow(stale));
        EXPECT_TRUE(geometry.rowRect(stale, 100).isNull());
    }
    EXPECT_EQ(geometry.rowCount(1), 0);
    EXPECT_TRUE(geometry.sectionRect(1, 100).isNull());
    EXPECT_TRUE(geometry.headerRect(1, 100).isNull());
    EXPECT_TRUE(geometry.footerRect(1, 100).isNull());
    EXPECT_EQ(geometry.rowRect(IndexPath(1, 0), 100), QRectF(0, 54, 100, 44));
}

TEST(TableViewGeometryTest, APointFindsTheRowWhoseSpanHoldsIt)
{
    const TableViewGeometry geometry = sample();
    const struct
    {
        double y;
        IndexPath row;
    } cases[] = {
        {9.5, IndexPath()},      // the table header
        {10, IndexPath(0, 0)},   // a row's top is its own
        {49.9, IndexPath(0, 0)}, //
        {50, IndexPath(3, 0)},   // rows of no height take no point
        {89.9, IndexPath(3, 0)}, //
        {95, IndexPath()},       // a section header
        {105, IndexPath()},      // a section footer
        {130, IndexPath(0, 2)},  //
        {229.9, IndexPath(1, 2)},
        {230, IndexPath()}, // the table footer
        {-1, IndexPath()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowName(geometry.rowAt(c.y)).toStdString(), rowName(c.row).toStdString()) << c.y;
}

TEST(TableViewGeometryTest, ABandHoldsThePartsMeetingItWithHeadersAndFootersPinnedWithinTheirSections)
{
    const TableViewGeometry geometry = sample();
    const struct
    {
        double top, bottom, headerPin, footerPin;
        const char* parts;
    } cases[] = {
        // Edges that only touch a part leave it out; rows of no height never come.
        {50, 90, 50, 90, "row 3/0 at 50"},
        {0, 100, 0, 100, "row 0/0 at 10, row 3/0 at 50, header 1 at 90"},
        // A section without rows: its footer keeps its place under the header's whatever the pin;
        // the header may slide over it down to the section's end.
        {90, 110, 95, 95, "header 1 at 95, footer 1 at 100"},
        {90, 110, 80, 200, "header 1 at 90, footer 1 at 100"},
        // Section 2's header follows the pin to the end of the section and no further.
        {100, 240, 150, 240,
         "header 1 at 100, footer 1 at 100, row 0/2 at 130, row 1/2 at 180, header 2 at 150"},
        {200, 240, 225, 240, "row 1/2 at 180, header 2 at 210"},
        {0, 40, 0, 40, "row 0/0 at 10"},
        {245, 300, 245, 300, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(geometry.partsWithin(c.top, c.bottom, 100, c.headerPin, c.footerPin)), c.parts)
            << c.top << " to " << c.bottom;
}
