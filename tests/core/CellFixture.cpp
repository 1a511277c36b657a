/*
 * Shared cell-test data: five named screens built once, and layout attributes for the first cell
 * at (10, 10).
 */
#include "CellFixture.h"

#include "lists/IndexPath.h"

#include <QRectF>

const std::vector<CellScreen>& cellScreens()
{
    // Built on first call and returned by reference, so every test shares one list.
    static const std::vector<CellScreen> screens{
        {{480, 320}, "480"}, {{568, 320}, "568"}, {{667, 375}, "667"}, {{736, 414}, "736"}, {{812, 375}, "812"},
    };
    return screens;
}

CollectionViewLayoutAttributes firstCellAt(const QSizeF& size)
{
    return CollectionViewLayoutAttributes::forCell(IndexPath(0, 0), QRectF(QPointF(10, 10), size));
}
