#pragma once

#include "lists/CollectionViewDelegateFlowLayout.h"

#include <QMarginsF>

#include <optional>

class CollectionView;

// The questions the poster block layouts ask the collection view's delegate at every prepare.
// Each answer is optional: an empty one leaves the layout's value at 0.
class MovieTypeTwoFlowLayoutDelegate : public CollectionViewDelegateFlowLayout
{
public:
    // Spacing between the posters of one block.
    virtual std::optional<double> minimumInteritemSpacingForCollectionView(CollectionView* collectionView);
    // Spacing between blocks.
    virtual std::optional<double> minimumLineSpacingForCollectionView(CollectionView* collectionView);
    // Kept by the layouts; no position depends on it.
    virtual std::optional<double> sectionSpacingForCollectionView(CollectionView* collectionView);
    // Insets of the blocks from the collection view's edges; they may be negative.
    virtual std::optional<QMarginsF> insetsForCollectionView(CollectionView* collectionView);
};
