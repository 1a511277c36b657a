/*
 * Lays out bands of 9: a large poster at the left, and at the right two rows of four small
 * posters, aligned to the right edge.
 */
#include "TVFlowTwoLayout.h"

TVFlowTwoLayout::TVFlowTwoLayout() : PosterBlockLayout(9, 9) {}

TVFlowTwoLayout::~TVFlowTwoLayout() = default;

QSizeF TVFlowTwoLayout::largeCellSize() const
{
    const double g = itemSpacing();
    // The large poster takes the width the small columns leave. With A 1000, g 20 and h 180: 1000
    // - 80 - 4 × 127.8 = 408.8.
    return {usableWidth() - 4 * g - 4 * smallWidth(), usableHeight()};
}

QRectF TVFlowTwoLayout::itemFrame(int index) const
{
    const int p = index % 9;
    const double y = bandTop(index / 9);
    if (p == 0)
        return {QPointF(insets().left(), y), largeCellSize()};
    const double g = itemSpacing();
    const double w = smallWidth();
    const double h = rowHeight();
    const double x4 = collectionViewSize().width() - insets().right() - w;
    const int column = (p - 1) % 4; // 0 to 3 from the left
    const int row = (p - 1) / 4;
    // Column 3 sits at x4, and each earlier column is w + g further left. Row 1 is h + g lower.
    return {x4 - (3 - column) * (w + g), y + row * (h + g), w, h};
}
