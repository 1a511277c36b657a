/*
 * Default flow-delegate answers: each returns std::nullopt, which
 * CollectionViewFlowLayout::prepareLayout turns into the layout's own property through value_or. A
 * delegate therefore overrides only the values it wants to change per item or per section.
 */
#include "lists/CollectionViewDelegateFlowLayout.h"

// Sizes are given in real orientation; the layout transposes them itself when it scrolls
// horizontally.
std::optional<QSizeF> CollectionViewDelegateFlowLayout::sizeForItemAtIndexPath(CollectionView*,
                                                                               CollectionViewLayout*,
                                                                               const IndexPath&)
{
    return std::nullopt;
}

std::optional<QMarginsF> CollectionViewDelegateFlowLayout::insetForSectionAtIndex(CollectionView*,
                                                                                  CollectionViewLayout*,
                                                                                  int)
{
    return std::nullopt;
}

std::optional<double> CollectionViewDelegateFlowLayout::minimumLineSpacingForSectionAtIndex(
    CollectionView*, CollectionViewLayout*, int)
{
    return std::nullopt;
}

std::optional<double> CollectionViewDelegateFlowLayout::minimumInteritemSpacingForSectionAtIndex(
    CollectionView*, CollectionViewLayout*, int)
{
    return std::nullopt;
}

// A header height (width when scrolling horizontally) of zero or less, whether returned here or
// taken from the layout, means no header for that section.
std::optional<QSizeF> CollectionViewDelegateFlowLayout::referenceSizeForHeaderInSection(
    CollectionView*, CollectionViewLayout*, int)
{
    return std::nullopt;
}

std::optional<QSizeF> CollectionViewDelegateFlowLayout::referenceSizeForFooterInSection(
    CollectionView*, CollectionViewLayout*, int)
{
    return std::nullopt;
}
