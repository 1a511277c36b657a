/*
 * One overlay path holds the bounds rectangle and every hole, filled even-odd in the mask colour.
 * The holes are also kept in a list, so the path can be rebuilt whenever the bounds change. Each
 * mouse and wheel handler accepts its event, so none of them propagates to the parent widget.
 */
#include "JYMaskView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

JYMaskView::JYMaskView(const QRectF& frame, QWidget* parent)
    : View(parent)
{
    setObjectName(QStringLiteral("JYMaskView"));
    if (!frame.isNull())
        setFrame(frame);
    setUp();
}

JYMaskView::~JYMaskView() = default;

void JYMaskView::setUp()
{
    // An invalid QColor leaves the background unpainted, so only the overlay fill is seen.
    setBackgroundColor(QColor()); // clear: only the filled area shows
    setMaskColor(QColor::fromRgbF(0, 0, 0, 0.7f));
}

void JYMaskView::setMaskColor(const QColor& color)
{
    m_maskColor = color;
    refreshMask();
}

QPainterPath JYMaskView::generateOverlayPath() const
{
    QPainterPath path = BezierPath::rect(bounds());
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

QPainterPath JYMaskView::currentOverlayPath() const
{
    QPainterPath path = generateOverlayPath();
    // Under even-odd a hole inside the bounds is crossed twice and left clear. Where two holes
    // overlap the area is crossed three times and dimmed again.
    for (const QPainterPath& hole : m_transparentPaths)
        path.addPath(hole);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

void JYMaskView::refreshMask()
{
    // A full rebuild is needed because the old bounds rectangle is part of the stored path.
    m_overlayPath = currentOverlayPath();
    update();
}

void JYMaskView::reset()
{
    m_transparentPaths.clear();
    refreshMask();
}

void JYMaskView::addTransparentPath(const QPainterPath& path)
{
    // The hole is appended to the live path without a rebuild. It also goes into the list, so a
    // later resize or refreshMask keeps it.
    m_overlayPath.addPath(path);
    m_overlayPath.setFillRule(Qt::OddEvenFill);
    m_transparentPaths.append(path);
    update();
}

void JYMaskView::addTransparentRect(const QRectF& rect)
{
    addTransparentPath(BezierPath::rect(rect));
}

void JYMaskView::addTransparentRoundedRect(const QRectF& rect, double cornerRadius)
{
    addTransparentPath(BezierPath::roundedRect(rect, cornerRadius));
}

void JYMaskView::addTransparentRoundedRectByRoundingCorners(const QRectF& rect, BezierPath::RectCorners corners,
                                                            const QSizeF& cornerRadii)
{
    addTransparentPath(BezierPath::roundedRect(rect, corners, cornerRadii));
}

void JYMaskView::addTransparentOvalRect(const QRectF& rect)
{
    addTransparentPath(BezierPath::oval(rect));
}

void JYMaskView::drawContent(QPainter& painter, const QRectF&)
{
    // Drawn without antialiasing, so the edges of the holes are not blended with the mask colour.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(m_overlayPath, m_maskColor);
}

void JYMaskView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // The bounds rectangle in the path has to follow the new size.
    refreshMask();
}

void JYMaskView::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press, and each event below, keeps it from reaching the parent widget.
    event->accept();
}

void JYMaskView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void JYMaskView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void JYMaskView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void JYMaskView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}
