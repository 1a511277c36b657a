/*
 * Declares the optional questions a flow layout asks of its view's delegate. The layout finds this
 * interface by a dynamic_cast of the view's delegate, so it never asks a plain
 * CollectionViewDelegate set on the view. Each answer is read during prepareLayout, once per
 * section or item every time the layout is prepared.
 */
#pragma once

#include "lists/CollectionViewDelegate.h"

#include <QMarginsF>
#include <QSizeF>

#include <optional>

class CollectionViewLayout;

// A collection view delegate that may also answer the flow layout's per-item and per-section
// questions. An empty answer (the default) leaves the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate
{
public:
    // Asked once for each item at every prepareLayout; a negative width or height is clamped to
    // zero.
    virtual std::optional<QSizeF> sizeForItemAtIndexPath(CollectionView* collectionView,
                                                         CollectionViewLayout* layout,
                                                         const IndexPath& path);
    // Asked only for sections with at least one item; an empty section gets no inset at all.
    virtual std::optional<QMarginsF> insetForSectionAtIndex(CollectionView* collectionView,
                                                            CollectionViewLayout* layout, int section);
    // Space between consecutive lines of a section, never added after the last line; asked only
    // for non-empty sections.
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView* collectionView,
                                                                      CollectionViewLayout* layout,
                                                                      int section);
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(
        CollectionView* collectionView, CollectionViewLayout* layout, int section);
    // Only the height is used when scrolling vertically and only the width when scrolling
    // horizontally; the other side always spans the view's cross extent.
    virtual std::optional<QSizeF> referenceSizeForHeaderInSection(CollectionView* collectionView,
                                                                  CollectionViewLayout* layout,
                                                                  int section);
    virtual std::optional<QSizeF> referenceSizeForFooterInSection(CollectionView* collectionView,
                                                                  CollectionViewLayout* layout,
                                                                  int section);
};
