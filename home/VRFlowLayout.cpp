/*
 * Lays out VR posters in bands of 6: two large posters and a small one in the upper row, three
 * middle posters in the lower row.
 */
#include "VRFlowLayout.h"

VRFlowLayout::VRFlowLayout() : PosterBlockLayout(6, 6) {}

VRFlowLayout::~VRFlowLayout() = default;

QSizeF VRFlowLayout::largeCellSize() const
{
    const double inner = usableWidth() - 2 * itemSpacing();
    // The two large posters share what the small one leaves, so 2 large + small + 2g = A.
    return {(inner - smallWidth()) / 2, rowHeight()};
}

QSizeF VRFlowLayout::middleCellSize() const
{
    return {(usableWidth() - 2 * itemSpacing()) / 3, rowHeight()};
}

QList<QSizeF> VRFlowLayout::cellSizes() const
{
    // The middle size is also checked, so a band is still laid out when only the middle posters
    // have a positive size.
    return PosterBlockLayout::cellSizes() << middleCellSize();
}

QRectF VRFlowLayout::itemFrame(int index) const
{
    const int p = index % 6;
    const double y = bandTop(index / 6);
    const double l = insets().left();
    const double g = itemSpacing();
    const double h = rowHeight();
    const QSizeF large = largeCellSize();
    if (p < 2)
        return {QPointF(l + p * (large.width() + g), y), large};
    if (p == 2)
        return {QPointF(l + 2 * large.width() + 2 * g, y), smallCellSize()};
    const QSizeF middle = middleCellSize();
    // The lower row starts h + g below the band top, so the two rows and the spacing fill the band
    // height U.
    return {QPointF(l + (p - 3) * (middle.width() + g), y + h + g), middle};
}
