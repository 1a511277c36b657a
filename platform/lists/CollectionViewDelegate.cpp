/*
 * Default delegate answers let every highlight, select and deselect request through and ignore
 * every notification. A subclass then overrides only the calls it cares about, and a view whose
 * delegate overrides nothing behaves as if it had none for these questions.
 */
#include "lists/CollectionViewDelegate.h"

bool CollectionViewDelegate::shouldHighlightItemAtIndexPath(CollectionView*, const IndexPath&)
{
    return true;
}

void CollectionViewDelegate::didHighlightItemAtIndexPath(CollectionView*, const IndexPath&) {}

void CollectionViewDelegate::didUnhighlightItemAtIndexPath(CollectionView*, const IndexPath&) {}

bool CollectionViewDelegate::shouldSelectItemAtIndexPath(CollectionView*, const IndexPath&)
{
    return true;
}

bool CollectionViewDelegate::shouldDeselectItemAtIndexPath(CollectionView*, const IndexPath&)
{
    return true;
}

void CollectionViewDelegate::didSelectItemAtIndexPath(CollectionView*, const IndexPath&) {}

void CollectionViewDelegate::didDeselectItemAtIndexPath(CollectionView*, const IndexPath&) {}

void CollectionViewDelegate::willDisplayCell(CollectionView*, CollectionViewCell*, const IndexPath&) {}

void CollectionViewDelegate::didEndDisplayingCell(CollectionView*, CollectionViewCell*, const IndexPath&) {}
