/*
 * Gives the abstract layout its defaults: a prepare step that does nothing, item and supplementary
 * lookups that scan every element the subclass reports for a rectangle well beyond the content, no
 * invalidation on bounds changes, and a way to ask the owning view to prepare again.
 */
#include "lists/CollectionViewLayout.h"

#include "lists/CollectionView.h"

#include <limits>

CollectionViewLayout::CollectionViewLayout() = default;

CollectionViewLayout::~CollectionViewLayout() = default;

void CollectionViewLayout::prepareLayout() {}

namespace {

std::optional<CollectionViewLayoutAttributes>
find(CollectionViewLayout& layout, bool cell, const QString& kind, const IndexPath& path)
{
    const QSizeF size = layout.collectionViewContentSize();
    // Elements may lie outside the content size (negative insets): look a little around it.
    const QRectF everywhere(-size.width() - 1e4, -size.height() - 1e4, 3 * size.width() + 2e4,
                            3 * size.height() + 2e4);
    for (const CollectionViewLayoutAttributes& attributes :
         layout.layoutAttributesForElementsInRect(everywhere)) {
        // Cells match on index path alone. Supplementary views must also have the same kind, so a
        // section's header and footer, which share one path, stay apart. The first match in the
        // returned list wins.
        if (attributes.isCell() == cell && attributes.indexPath == path
            && (cell || attributes.representedElementKind == kind))
            return attributes;
    }
    return std::nullopt;
}

} // namespace

std::optional<CollectionViewLayoutAttributes>
CollectionViewLayout::layoutAttributesForItemAtIndexPath(const IndexPath& path)
{
    return find(*this, true, QString(), path);
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(const QString& kind,
                                                                 const IndexPath& path)
{
    return find(*this, false, kind, path);
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const QRectF&)
{
    return false;
}

void CollectionViewLayout::invalidateLayout()
{
    // A layout not yet given to a view has nothing to tell, so the call does nothing then.
    if (m_collectionView)
        m_collectionView->invalidateLayout();
}
