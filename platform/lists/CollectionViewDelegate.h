#pragma once

#include "lists/IndexPath.h"

class CollectionView;
class CollectionViewCell;

// Hears what the user does with the items of a collection view. Every method has a default body.
// The scrolling itself is told by the view's signals (ScrollView).
class CollectionViewDelegate
{
public:
    virtual ~CollectionViewDelegate() = default;

    virtual bool shouldHighlightItemAtIndexPath(CollectionView* collectionView, const IndexPath& path);
    virtual void didHighlightItemAtIndexPath(CollectionView* collectionView, const IndexPath& path);
    virtual void didUnhighlightItemAtIndexPath(CollectionView* collectionView, const IndexPath& path);
    virtual bool shouldSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path);
    virtual bool shouldDeselectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path);
    virtual void didSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path);
    virtual void didDeselectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path);
    virtual void willDisplayCell(CollectionView* collectionView, CollectionViewCell* cell,
                                 const IndexPath& path);
    virtual void didEndDisplayingCell(CollectionView* collectionView, CollectionViewCell* cell,
                                      const IndexPath& path);
};
