#pragma once

#include "lists/IndexPath.h"

#include <QString>

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

// What a collection view shows. The view asks the counts at each reload and keeps them until the
// next one; it asks for a cell only for index paths within those counts. cellForItemAtIndexPath
// normally returns collectionView->dequeueReusableCell(identifier, path), filled.
class CollectionViewDataSource
{
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSectionsInCollectionView(CollectionView* collectionView);
    virtual int numberOfItemsInSection(CollectionView* collectionView, int section);
    // Null leaves the place empty.
    virtual CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView,
                                                       const IndexPath& path);
    // Section headers and footers (kinds in CollectionViewLayoutAttributes); null shows none.
    virtual CollectionReusableView* viewForSupplementaryElementOfKind(CollectionView* collectionView,
                                                                      const QString& kind,
                                                                      const IndexPath& path);
};
