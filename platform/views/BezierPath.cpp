/*
 * Builds rectangle, rounded-rectangle and oval outlines, each started from an empty path set to
 * the odd-even fill rule. Each rectangle is normalized first, so one given with a negative width
 * or height gives the same shape.
 */
#include "views/BezierPath.h"

#include <algorithm>

namespace {
QPainterPath evenOdd()
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    return path;
}
} // namespace

QPainterPath BezierPath::rect(const QRectF& rect)
{
    QPainterPath path = evenOdd();
    path.addRect(rect.normalized());
    return path;
}

QPainterPath BezierPath::roundedRect(const QRectF& rect, double cornerRadius)
{
    return roundedRect(rect, AllCorners, QSizeF(cornerRadius, cornerRadius));
}

QPainterPath BezierPath::roundedRect(const QRectF& rect, RectCorners corners, const QSizeF& cornerRadii)
{
    const QRectF r = rect.normalized();
    // Radii are clamped to between zero and half the side. A 100 by 40 rectangle with radius 30
    // gets rx 30 and ry 20, so arcs on one side meet rather than overlap.
    const double rx = std::clamp(cornerRadii.width(), 0.0, r.width() / 2);
    const double ry = std::clamp(cornerRadii.height(), 0.0, r.height() / 2);
    QPainterPath path = evenOdd();
    // A zero radius on either axis, or an empty set of corners, gives the plain rectangle.
    if (rx <= 0 || ry <= 0 || !corners) {
        path.addRect(r);
        return path;
    }
    const double dx = 2 * rx;
    const double dy = 2 * ry;
    // Clockwise from the top left, each chosen corner an elliptic quarter.
    if (corners & TopLeft) {
        path.moveTo(r.left(), r.top() + ry);
        // Qt counts angles counterclockwise from three o'clock, so a sweep of -90 turns clockwise.
        // This arc runs from the left side (180) to the top (90) of its 2rx by 2ry ellipse.
        path.arcTo(QRectF(r.left(), r.top(), dx, dy), 180, -90);
    } else {
        path.moveTo(r.topLeft());
    }
    if (corners & TopRight) {
        path.lineTo(r.right() - rx, r.top());
        path.arcTo(QRectF(r.right() - dx, r.top(), dx, dy), 90, -90);
    } else {
        path.lineTo(r.topRight());
    }
    if (corners & BottomRight) {
        path.lineTo(r.right(), r.bottom() - ry);
        path.arcTo(QRectF(r.right() - dx, r.bottom() - dy, dx, dy), 0, -90);
    } else {
        path.lineTo(r.bottomRight());
    }
    if (corners & BottomLeft) {
        path.lineTo(r.left() + rx, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - dy, dx, dy), 270, -90);
    } else {
        path.lineTo(r.bottomLeft());
    }
    path.closeSubpath();
    return path;
}

QPainterPath BezierPath::oval(const QRectF& rect)
{
    QPainterPath path = evenOdd();
    path.addEllipse(rect.normalized());
    return path;
}
