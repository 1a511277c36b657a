/*
 * Answers none of the four questions, so a layout asking this delegate keeps zero spacing, zero
 * section spacing and zero insets.
 */
#include "MovieTypeTwoFlowLayoutDelegate.h"

std::optional<double> MovieTypeTwoFlowLayoutDelegate::minimumInteritemSpacingForCollectionView(CollectionView*)
{
    return std::nullopt;
}

std::optional<double> MovieTypeTwoFlowLayoutDelegate::minimumLineSpacingForCollectionView(CollectionView*)
{
    return std::nullopt;
}

std::optional<double> MovieTypeTwoFlowLayoutDelegate::sectionSpacingForCollectionView(CollectionView*)
{
    return std::nullopt;
}

std::optional<QMarginsF> MovieTypeTwoFlowLayoutDelegate::insetsForCollectionView(CollectionView*)
{
    return std::nullopt;
}
