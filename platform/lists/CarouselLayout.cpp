/*
 * Places the items of section 0 along a vertical line, one pitch (item height times spacing)
 * apart. Each item is scaled by its distance in pitches from the middle of the visible rectangle,
 * and drawn at 0.8 of that distance from the middle. The content height leaves room to scroll both
 * the first and the last item to the middle. Items nearer the middle get a higher zIndex, so the
 * list stacks them in front.
 */
#include "lists/CarouselLayout.h"

#include "lists/CollectionView.h"

#include <algorithm>
#include <cmath>

CarouselLayout::CarouselLayout() = default;

CarouselLayout::~CarouselLayout() = default;

void CarouselLayout::setItemSize(const QSizeF& size)
{
    m_itemSize = size;
    invalidateLayout();
}

void CarouselLayout::setSpacing(double shareOfItemHeight)
{
    m_spacing = std::max(0.0, shareOfItemHeight);
    invalidateLayout();
}

double CarouselLayout::scaleAt(double places)
{
    // Shrinks by 0.15 per place down to a floor: 2 places gives 0.7, while 3 places would give
    // 0.55 and is held at 0.6.
    return std::max(smallestScale, 1.0 - 0.15 * std::abs(places));
}

int CarouselLayout::itemCount() const
{
    CollectionView* view = collectionView();
    return view && view->numberOfSections() > 0 ? view->numberOfItemsInSection(0) : 0;
}

double CarouselLayout::pitch() const
{
    return m_itemSize.height() * m_spacing;
}

QSizeF CarouselLayout::collectionViewContentSize()
{
    CollectionView* view = collectionView();
    if (!view)
        return {};
    const int count = itemCount();
    // With pitch 70 (item 100, spacing 0.7) and 5 items the height is 280 plus one view height;
    // those 280 are the distance from the first natural place to the last.
    const double height = count > 0 ? pitch() * (count - 1) + view->height() : 0;
    return {double(view->width()), height};
}

QList<CollectionViewLayoutAttributes> CarouselLayout::layoutAttributesForElementsInRect(const QRectF& rect)
{
    QList<CollectionViewLayoutAttributes> elements;
    CollectionView* view = collectionView();
    const int count = itemCount();
    if (!view || count == 0)
        return elements;
    const QRectF visible = view->visibleRect();
    const double middle = visible.center().y();
    const double step = pitch();
    for (int i = 0; i < count; ++i) {
        const double natural = view->height() / 2.0 + step * i;
        // A zero pitch puts every item at the middle, at full size and in the same place.
        const double places = step > 0 ? (natural - middle) / step : 0;
        const double scale = scaleAt(places);
        const QSizeF size = m_itemSize * scale;
        // An item 140 below the middle is drawn 112 below it, so items crowd towards the centre
        // and overlap.
        const QPointF centre(view->width() / 2.0, middle + (natural - middle) * keptDistance);
        auto element = CollectionViewLayoutAttributes::forCell(IndexPath::forItem(i, 0),
                                                               QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size));
        // The nearer the middle, the higher.
        element.zIndex = -int(std::lround(std::abs(places) * 100));
        if (element.frame.intersects(rect))
            elements.append(element);
    }
    return elements;
}
