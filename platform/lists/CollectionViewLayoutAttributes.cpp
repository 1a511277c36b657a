/*
 * Builds attributes for a cell or for a section header or footer; every other field keeps its
 * default, so z is 0, the element is opaque and it is shown.
 */
#include "lists/CollectionViewLayoutAttributes.h"

CollectionViewLayoutAttributes CollectionViewLayoutAttributes::forCell(const IndexPath& path,
                                                                       const QRectF& frame)
{
    // The category stays Cell and the kind stays empty, which is what isCell() and the kind-blind
    // cell lookup rely on.
    CollectionViewLayoutAttributes attributes;
    attributes.indexPath = path;
    attributes.frame = frame;
    return attributes;
}

CollectionViewLayoutAttributes CollectionViewLayoutAttributes::forSupplementaryView(
    const QString& kind, const IndexPath& path, const QRectF& frame)
{
    CollectionViewLayoutAttributes attributes;
    attributes.category = Category::SupplementaryView;
    attributes.representedElementKind = kind;
    attributes.indexPath = path;
    attributes.frame = frame;
    return attributes;
}
