/*
 * Lays out TV posters in blocks of 18 items made of two bands of 9, with the large poster at the
 * left in even bands and at the right in odd ones.
 */
#include "TVFlowLayout.h"

TVFlowLayout::TVFlowLayout() : PosterBlockLayout(18, 9) {}

TVFlowLayout::~TVFlowLayout() = default;

QSizeF TVFlowLayout::largeCellSize() const
{
    return {0.36 * (usableWidth() - 4 * itemSpacing()), usableHeight()};
}

QSizeF TVFlowLayout::smallCellSize() const
{
    return {0.16 * (usableWidth() - 4 * itemSpacing()), rowHeight()};
}

double TVFlowLayout::contentHeight(int bands) const
{
    // Unlike the base, this adds a line spacing after every band, the last included: with 3 bands,
    // U 380 and s 15 the height is 1185.
    return bands * (usableHeight() + lineSpacing());
}

QRectF TVFlowLayout::itemFrame(int index) const
{
    // p is the position in the block. index / 9 picks the band, so positions 9 to 17 fall in the
    // mirrored odd band.
    const int p = index % 18;
    const double y = bandTop(index / 9);
    const double g = itemSpacing();
    const double h = rowHeight();
    const double l = insets().left();
    const QSizeF large = largeCellSize();
    const QSizeF small = smallCellSize();
    const double L = large.width();
    const double w = small.width();
    const double right = collectionViewSize().width() - insets().right();
    if (p == 0)
        return {QPointF(l, y), large};
    if (p == 17)
        return {QPointF(right - L, y), large};
    // Small posters fill columns of two, the odd item above the even one.
    const double top = p % 2 == 1 ? y : y + h + g;
    if (p < 9) {
        const int column = (p - 1) / 2; // 0 to 3; the last ends at the right edge
        // Column 3 is set flush with the right edge. Since 0.36 + 4 × 0.16 = 1, this is also where
        // l + L + 4g + 3w would put it.
        const double x = column < 3 ? l + L + (column + 1) * g + column * w : right - w;
        return {QPointF(x, top), small};
    }
    const int column = (p - 9) / 2; // 0 to 3 from the left edge
    // In the odd band, positions 9 to 16 fill the columns from the left, and position 17 is the
    // large poster at the right.
    return {QPointF(l + column * (w + g), top), small};
}
