/*
 * Checks the page control from the outside: that the current page is kept within the number of
 * pages as either one is set, and that the dots are laid out at the size the control asks for and
 * drawn with the current dot brighter than the others.
 */
#include "YarroTest.h"
#include "views/PageControl.h"

#include <QImage>

namespace {

class PageControlTest : public YarroTest
{
};

TEST_F(PageControlTest, TheCurrentPageStaysWithinThePages)
{
    PageControl control;
    EXPECT_EQ(control.currentPage(), 0);
    control.setNumberOfPages(3);
    // Five is past the last of three pages, so it reads back as 2; minus one reads back as 0.
    control.setCurrentPage(5);
    EXPECT_EQ(control.currentPage(), 2);
    control.setCurrentPage(-1);
    EXPECT_EQ(control.currentPage(), 0);
    control.setCurrentPage(2);
    // Cutting the pages to one pulls a current page of 2 down to 0.
    control.setNumberOfPages(1);
    EXPECT_EQ(control.currentPage(), 0);
}

TEST_F(PageControlTest, DotsAreDrawnCentredWithTheCurrentOneBright)
{
    PageControl control;
    control.setNumberOfPages(3);
    control.setCurrentPage(1);
    const QSizeF size = PageControl::sizeForNumberOfPages(3);
    // The 39 points of dots plus 9 on each side make 57 across.
    EXPECT_EQ(size, QSizeF(3 * 7 + 2 * 9 + 18, 37));
    EXPECT_EQ(PageControl::sizeForNumberOfPages(0).width(), 0);
    control.setFrame(QRectF(QPointF(0, 0), size));
    QImage image(control.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Dot centres: the row of 39 points starts 9 points in; dots 7 wide, 9 apart.
    const int y = int(size.height() / 2);
    const auto brightness = [&](int x) { return qGray(image.pixel(x, y)); };
    // The second dot starts at 9 + 16, and its middle lies 3 further in.
    EXPECT_GT(brightness(9 + 16 + 3), 200) << "the current dot";
    EXPECT_LT(brightness(9 + 3), 150);
    EXPECT_GT(brightness(9 + 3), 20) << "the other dots show dimmed";
    // 9 + 8 falls in the gap after the first dot, where only the black fill shows.
    EXPECT_EQ(brightness(9 + 8), 0) << "between the dots";
}

} // namespace
