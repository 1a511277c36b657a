#pragma once

#include "lists/CollectionViewLayoutAttributes.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

class CollectionView;

// Decides where the elements of a collection view go. The collection view calls prepareLayout()
// after every invalidation (a reload, a change of its size, invalidateLayout()), then
// collectionViewContentSize(), then layoutAttributesForElementsInRect() for the part it shows
// (again on every scroll). A layout reads the item counts from collectionView(), never from the
// data source, so it always sees the counts of the last reload.
class CollectionViewLayout
{
public:
    CollectionViewLayout();
    virtual ~CollectionViewLayout();
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

    // The view the layout serves; null until it is given to one.
    CollectionView* collectionView() const { return m_collectionView; }

    // Computes what the queries below need. The default does nothing.
    virtual void prepareLayout();
    virtual QSizeF collectionViewContentSize() = 0;
    // Every element whose frame meets rect (content points).
    virtual QList<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) = 0;
    // The default looks the item up among the elements of the whole content.
    virtual std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath& path);
    virtual std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryViewOfKind(const QString& kind, const IndexPath& path);
    // Asked on every scroll with the new visible rectangle: true has the layout prepared anew.
    // A change of the view's size always does. The default says false.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds);

    // Has the collection view prepare the layout again at its next layout pass (soon after).
    void invalidateLayout();

private:
    friend class CollectionView;
    CollectionView* m_collectionView = nullptr;
};
