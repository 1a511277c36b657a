/*
 * Lays out recommendation posters in bands of 7 items. Each band holds two rows of posters in
 * three sizes, and the rows are placed from the left with the item spacing between posters.
 */
#include "TuijianFlowLayout.h"

TuijianFlowLayout::TuijianFlowLayout() : PosterBlockLayout(7, 7) {}

TuijianFlowLayout::~TuijianFlowLayout() = default;

QSizeF TuijianFlowLayout::largeCellSize() const
{
    // With A 1000 and g 20, the inner width is 960: large posters are 441.6, middle ones 297.6 and
    // small ones 220.8 wide.
    return {0.46 * (usableWidth() - 2 * itemSpacing()), rowHeight()};
}

QSizeF TuijianFlowLayout::middleCellSize() const
{
    return {0.31 * (usableWidth() - 2 * itemSpacing()), rowHeight()};
}

QSizeF TuijianFlowLayout::smallCellSize() const
{
    return {0.23 * (usableWidth() - 2 * itemSpacing()), rowHeight()};
}

double TuijianFlowLayout::bandHeight() const
{
    // The rows touch, with no spacing between them. The band is therefore 2h, shorter than the
    // base's U = 2h + g, and bands are 2h + s apart.
    return 2 * rowHeight();
}

double TuijianFlowLayout::bandStep() const
{
    return bandHeight() + lineSpacing();
}

QRectF TuijianFlowLayout::itemFrame(int index) const
{
    const int p = index % 7;
    const double y = bandTop(index / 7);
    const double g = itemSpacing();
    const QSizeF large = largeCellSize();
    const QSizeF middle = middleCellSize();
    const QSizeF small = smallCellSize();
    // Upper row: items 0, 2 and 4; lower row: 1, 3, 5 and 6; each row from the left.
    static const int placeInRow[7] = {0, 0, 1, 1, 2, 2, 3};
    const bool upper = p == 0 || p == 2 || p == 4;
    const QSizeF upperSizes[3] = {large, middle, large};
    const QSizeF lowerSizes[4] = {middle, middle, small, small};
    const QSizeF* sizes = upper ? upperSizes : lowerSizes;
    double x = insets().left();
    // x adds up the earlier posters of the same row, each with its spacing. Item 4 (upper row,
    // place 2) lands at l + large + g + middle + g.
    for (int i = 0; i < placeInRow[p]; ++i)
        x += sizes[i].width() + g;
    return {QPointF(x, upper ? y : y + rowHeight()), sizes[placeInRow[p]]};
}
