/*
 * Checks a table cell whose title label is made on the first call to title(), takes its frame from
 * the width set before that call, and changes its text colour with selection.
 */
#include "HotSecondClassCell.h"
#include "YarroTest.h"
#include "views/Label.h"

class HotSecondClassCellTest : public YarroTest {};

TEST_F(HotSecondClassCellTest, TitleWidthIsTakenAtFirstUse)
{
    HotSecondClassCell cell(TableViewCell::Style::Default, "cell");
    EXPECT_EQ(cell.backgroundColor(), QColor(Qt::black));
    cell.setCellWidth(90);
    Label* title = cell.title();
    // With a width of 90 the frame is x 0, y 2.5, 90 wide and 30 high; only the width comes from
    // setCellWidth.
    EXPECT_EQ(title->frame(), QRectF(0, 2.5, 90, 30));
    EXPECT_EQ(title->font().pixelSize(), 16);
    EXPECT_EQ(title->textAlignment(), Qt::AlignHCenter);
    EXPECT_EQ(title->textColor(), QColor(Qt::white));
    EXPECT_EQ(title->parentWidget(), cell.contentView());
    EXPECT_EQ(cell.title(), title); // the same label on every use

    cell.setCellWidth(120); // too late
    EXPECT_EQ(cell.title()->frame().width(), 90);

    // A cell never given a width still makes the label, zero wide.
    HotSecondClassCell unsized;
    EXPECT_EQ(unsized.title()->frame().width(), 0);
}

TEST_F(HotSecondClassCellTest, SelectionColour)
{
    HotSecondClassCell cell;
    cell.setCellWidth(90);
    cell.title()->setText(QStringLiteral("高清"));
    // Selected, the text turns to 140,137,159; unselected, it is white again.
    cell.setSelected(true, false);
    EXPECT_TRUE(cell.isSelected());
    EXPECT_EQ(cell.title()->textColor(), QColor(140, 137, 159));
    cell.setSelected(false, true);
    EXPECT_EQ(cell.title()->textColor(), QColor(Qt::white));
}
