#pragma once

#include <QFlags>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

// Ready-made outline shapes. Every path uses the even-odd fill rule, so a shape appended to
// another one cuts a hole in it.
class BezierPath
{
public:
    enum RectCorner : unsigned {
        TopLeft = 1u << 0,
        TopRight = 1u << 1,
        BottomLeft = 1u << 2,
        BottomRight = 1u << 3,
        AllCorners = TopLeft | TopRight | BottomLeft | BottomRight,
    };
    Q_DECLARE_FLAGS(RectCorners, RectCorner)

    static QPainterPath rect(const QRectF& rect);
    static QPainterPath roundedRect(const QRectF& rect, double cornerRadius);
    // Only the given corners are rounded, each with the given radii (cut to half the rectangle).
    static QPainterPath roundedRect(const QRectF& rect, RectCorners corners, const QSizeF& cornerRadii);
    static QPainterPath oval(const QRectF& rect);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(BezierPath::RectCorners)
