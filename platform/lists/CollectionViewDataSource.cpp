/*
 * Default data source answers give one section with no items and no views, so a data source that
 * overrides only the counts still builds but shows nothing.
 */
#include "lists/CollectionViewDataSource.h"

int CollectionViewDataSource::numberOfSectionsInCollectionView(CollectionView*)
{
    return 1;
}

int CollectionViewDataSource::numberOfItemsInSection(CollectionView*, int)
{
    return 0;
}

CollectionViewCell* CollectionViewDataSource::cellForItemAtIndexPath(CollectionView*, const IndexPath&)
{
    return nullptr;
}

CollectionReusableView* CollectionViewDataSource::viewForSupplementaryElementOfKind(CollectionView*,
                                                                                  const QString&,
                                                                                  const IndexPath&)
{
    return nullptr;
}
