#pragma once

#include "lists/CollectionViewLayout.h"

#include <QSizeF>

// A vertical carousel: the items of the first section in one column, one below the other, each
// centred across the view. The item at the middle of the visible part is shown at full size and
// in front; the others shrink with their distance from the middle and are drawn closer to it,
// overlapping the items nearer the middle. The first and the last item can each be scrolled to
// the middle.
class CarouselLayout : public CollectionViewLayout
{
public:
    CarouselLayout();
    ~CarouselLayout() override;

    // The size of an item at the middle.
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF& size);
    // Distance between the natural places of two neighbours, as a share of the item height.
    double spacing() const { return m_spacing; }
    void setSpacing(double shareOfItemHeight);

    // Scale of an item this many places away from the middle (fractions for items in between).
    static double scaleAt(double places);
    // How much of its distance from the middle an item keeps when it is drawn.
    static constexpr double keptDistance = 0.8;
    static constexpr double smallestScale = 0.6;

    QSizeF collectionViewContentSize() override;
    QList<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) override;

private:
    int itemCount() const;
    double pitch() const;

    QSizeF m_itemSize{100, 100};
    double m_spacing = 0.7;
};
