#pragma once

#include "lists/IndexPath.h"

#include <QRectF>
#include <QString>

// Where and how a layout places one element of a collection view: a cell, or a supplementary
// view (a section header or footer) named by its kind. Frames are in the content's coordinates,
// in points, and may be fractional; views are placed on the nearest whole points.
struct CollectionViewLayoutAttributes
{
    enum class Category { Cell, SupplementaryView };

    // Kinds of the supplementary views the flow layout makes.
    static inline const QString sectionHeaderKind = QStringLiteral("SectionHeader");
    static inline const QString sectionFooterKind = QStringLiteral("SectionFooter");

    Category category = Category::Cell;
    QString representedElementKind; // empty for cells
    IndexPath indexPath;
    QRectF frame;
    int zIndex = 0;     // higher is drawn above lower
    double alpha = 1.0; // 0 transparent .. 1 opaque
    bool hidden = false;

    static CollectionViewLayoutAttributes forCell(const IndexPath& path, const QRectF& frame = {});
    static CollectionViewLayoutAttributes forSupplementaryView(const QString& kind,
                                                               const IndexPath& path,
                                                               const QRectF& frame = {});

    QSizeF size() const { return frame.size(); }
    QPointF center() const { return frame.center(); }
    bool isCell() const { return category == Category::Cell; }

    bool operator==(const CollectionViewLayoutAttributes&) const = default;
};
