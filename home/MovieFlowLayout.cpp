#include "MovieFlowLayout.h"

MovieFlowLayout::MovieFlowLayout() : PosterBlockLayout(14, 7) {}

MovieFlowLayout::~MovieFlowLayout() = default;

QSizeF MovieFlowLayout::largeCellSize() const
{
    return {0.4 * (usableWidth() - 3 * itemSpacing()), usableHeight()};
}

QSizeF MovieFlowLayout::smallCellSize() const
{
    return {0.2 * (usableWidth() - 3 * itemSpacing()), rowHeight()};
}

QRectF MovieFlowLayout::itemFrame(int index) const
{
    const int p = index % 14;
    const double y = bandTop(index / 7);
    const double g = itemSpacing();
    const double h = rowHeight();
    const QSizeF large = largeCellSize();
    const QSizeF small = smallCellSize();
    const double w = small.width();
    const double right = collectionViewSize().width() - insets().right();
    if (p == 0)
        return {QPointF(insets().left(), y), large};
    if (p == 13)
        return {QPointF(right - large.width(), y), large};
    // Small posters fill columns of two, the odd item above the even one.
    const double top = p % 2 == 1 ? y : y + h + g;
    if (p < 7) {
        const int column = (p - 1) / 2; // 0 to 2, the last ending at the right edge
        const double x3 = right - w;
        return {QPointF(x3 - (2 - column) * (w + g), top), small};
    }
    const int column = (p - 7) / 2; // 0 to 2 from the left edge
    return {QPointF(insets().left() + column * (w + g), top), small};
}
