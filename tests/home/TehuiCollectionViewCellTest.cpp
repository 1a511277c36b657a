/*
 * Tests TehuiCollectionViewCell against a fresh 300 by 200 cell that the fixture builds for each
 * test. They check the placeholder texts and inset frames of a new cell, the frames after a layout
 * pass over the whole cell, how getText sizes the description to one or two lines, and that the
 * order button runs a tap action only once one is set. TearDown destroys the cell before the base
 * fixture's own teardown.
 */
#include "TehuiCollectionViewCell.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "lists/CollectionViewLayoutAttributes.h"
#include "lists/CollectionViewLayoutAttributes.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/View.h"

#include <memory>

namespace {

class TehuiCollectionViewCellTest : public YarroTest
{
protected:
    void TearDown() override
    {
        // The cell goes first, so its widgets are gone before YarroTest tears down what they were
        // built in.
        cell.reset();
        YarroTest::TearDown();
    }
    std::unique_ptr<TehuiCollectionViewCell> cell = std::make_unique<TehuiCollectionViewCell>(QRectF(0, 0, 300, 200));
};

TEST_F(TehuiCollectionViewCellTest, ANewCellShowsItsPlaceholderTexts)
{
    EXPECT_EQ(cell->orderNameLb()->text(), "产品名字");
    EXPECT_EQ(cell->orderMoneyLb()->text(), "20");
    EXPECT_EQ(cell->orderNetworkLb()->text(), "123G用户限制");
    EXPECT_TRUE(cell->orderIfoLb()->text().isEmpty());
    EXPECT_TRUE(cell->bannerImg()->image().isNull());
    // Before any layout pass the card sits 5 in from each edge: 300 - 2·5 = 290 wide and 200 - 2·5
    // = 190 high.
    EXPECT_EQ(cell->cardView()->frame(), QRectF(5, 5, 290, 190));
    EXPECT_EQ(cell->orderNetworkLb()->frame(), QRectF(10, 170, 100, 20));
    EXPECT_EQ(cell->orderIfoLb()->numberOfLines(), 2);
}

TEST_F(TehuiCollectionViewCellTest, ALayoutPassFillsTheCellWithTheCard)
{
    // The attributes give the cell the same 300 by 200 rect it was built with, and after this pass
    // the card fills it with no inset.
    cell->applyLayoutAttributes(CollectionViewLayoutAttributes::forCell(IndexPath(0, 0), QRectF(0, 0, 300, 200)));
    EXPECT_EQ(cell->cardView()->frame(), QRectF(0, 0, 300, 200));
    // These values are not exact in binary, hence EXPECT_NEAR. The expected numbers sit at fixed
    // distances from the 111.6 banner bottom: the name label 10 below, the money label 2.5 above
    // that, and the money image 5 below it.
    EXPECT_NEAR(cell->bannerImg()->frame().height(), 111.6, 1e-9);
    EXPECT_NEAR(cell->orderNameLb()->frame().y(), 121.6, 1e-9);
    EXPECT_EQ(cell->orderNameLb()->frame().width(), 210);
    EXPECT_EQ(cell->orderMoneyLb()->frame().x(), 258);
    EXPECT_NEAR(cell->orderMoneyLb()->frame().y(), 119.1, 1e-9);
    EXPECT_NEAR(cell->moneyImg()->frame().y(), 126.6, 1e-9);
    // Compared as integer widget geometry rather than a frame: 220 + 80 = 300 and 155 + 40 = 195,
    // so the button is flush right and 5 above the bottom.
    EXPECT_EQ(cell->orderBtn()->geometry(), QRect(220, 155, 80, 40));
    EXPECT_EQ(cell->orderIfoLb()->frame().height(), 40);
    // The layout pass leaves the network label where the new cell had it.
    EXPECT_EQ(cell->orderNetworkLb()->frame(), QRectF(10, 170, 100, 20));
}

TEST_F(TehuiCollectionViewCellTest, TheDescriptionTakesOneLineOrTwo)
{
    cell->applyLayoutAttributes(CollectionViewLayoutAttributes::forCell(IndexPath(0, 0), QRectF(0, 0, 300, 200)));
    // One short character fits on one line, so getText sets the label to a single 20-high line.
    cell->getText("短");
    EXPECT_EQ(cell->orderIfoLb()->text(), "短");
    EXPECT_EQ(cell->orderIfoLb()->frame().height(), 20);
    // Four copies of the sentence are long enough to wrap at 14 points, and the label stops at its
    // two lines: 2 × 20 = 40.
    const QString longText = QString("每月流量包含全国通用流量与定向视频流量，").repeated(4);
    cell->getText(longText);
    EXPECT_EQ(cell->orderIfoLb()->frame().height(), 40);
    EXPECT_NEAR(cell->orderIfoLb()->frame().y(), 146.6, 1e-9);
    // sizeWithString is static and measures without a label. The long text stays within 320 wide
    // but wraps to more than two single-line heights, so it is the label's two-line cap that holds
    // it at 40.
    const QSizeF one = TehuiCollectionViewCell::sizeWithString("短", Label::systemFont(14));
    const QSizeF many = TehuiCollectionViewCell::sizeWithString(longText, Label::systemFont(14));
    EXPECT_LE(many.width(), 320);
    EXPECT_GT(many.height(), 2 * one.height());
}

TEST_F(TehuiCollectionViewCellTest, TheOrderButtonDoesNothingUntilGivenAnAction)
{
    // Shown first, so the tap reaches a visible button.
    cell->show();
    cell->applyLayoutAttributes(CollectionViewLayoutAttributes::forCell(IndexPath(0, 0), QRectF(0, 0, 300, 200)));
    // A tap with no action set must do nothing and must not fail.
    tap(cell->orderBtn()); // nothing to run
    int orders = 0;
    // The lambda captures orders by reference; it cannot outlive this test body, because the cell
    // is reset in TearDown.
    cell->orderBtn()->setTapAction([&] { ++orders; });
    tap(cell->orderBtn());
    EXPECT_EQ(orders, 1);
}

} // namespace
