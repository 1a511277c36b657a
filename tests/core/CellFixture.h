#pragma once

#include "ScreenMetrics.h"
#include "lists/CollectionViewLayoutAttributes.h"

#include <QSizeF>

#include <vector>

// The screens the shared cells are laid out for: the four width classes and one width none of
// them names.
struct CellScreen
{
    ScreenMetrics metrics;
    const char* name;
};
const std::vector<CellScreen>& cellScreens();

// Layout attributes of the first cell, placed at (10, 10) with the given size.
CollectionViewLayoutAttributes firstCellAt(const QSizeF& size);
