/*
 * Places posters in blocks of seven, one per band: index%7 picks the slot and index/7 the band.
 * The large width is what remains after three small columns and three spacings. The small columns
 * are laid from the right edge leftward, so each block spans both insets.
 */
#include "MovieTypeTwoFlowLayout.h"

MovieTypeTwoFlowLayout::MovieTypeTwoFlowLayout() : PosterBlockLayout(7, 7) {}

MovieTypeTwoFlowLayout::~MovieTypeTwoFlowLayout() = default;

QSizeF MovieTypeTwoFlowLayout::largeCellSize() const
{
    const double g = itemSpacing();
    return {usableWidth() - 3 * g - 3 * smallWidth(), usableHeight()};
}

QRectF MovieTypeTwoFlowLayout::itemFrame(int index) const
{
    const int p = index % 7;
    const double y = bandTop(index / 7);
    if (p == 0)
        return {QPointF(insets().left(), y), largeCellSize()};
    const double g = itemSpacing();
    const double w = smallWidth();
    const double h = rowHeight();
    const double x3 = collectionViewSize().width() - insets().right() - w;
    const int column = (p - 1) % 3; // 0 to 2 from the left
    const int row = (p - 1) / 3;
    return {x3 - (2 - column) * (w + g), y + row * (h + g), w, h};
}
