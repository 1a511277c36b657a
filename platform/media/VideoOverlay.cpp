#include "media/VideoOverlay.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <functional>

namespace {

// Walks from the surface up to its window. For each widget stacked above the surface (a later
// sibling of the surface or of one of its ancestors, shown, over the surface's area) calls
// above(widget, part of the surface it lies over in surface coordinates, whether it is inside
// host), the nearest first. False as soon as the surface cannot be shown as a whole picture: an
// ancestor cuts it, or draws it (or the surface itself) through an effect.
bool walkAbove(QWidget* surface, const QWidget* host,
               const std::function<void(QWidget*, const QRect&, bool)>& above)
{
    QRect area = surface->rect();
    QPoint offset;  // of the surface in the coordinates of the widget reached
    bool insideHost = host != nullptr;
    for (QWidget* w = surface; !w->isWindow(); w = w->parentWidget()) {
        if (w->graphicsEffect())
            return false;
        QWidget* parent = w->parentWidget();
        if (!parent)
            return false;
        area.translate(w->pos());
        offset += w->pos();
        if (!parent->rect().contains(area))
            return false;
        if (w == host)
            insideHost = false;
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
            if (!sibling || sibling->isWindow() || sibling->isHidden())
                continue;
            const QRect over = sibling->geometry() & area;
            if (!over.isEmpty())
                above(sibling, over.translated(-offset), insideHost);
        }
    }
    return !surface->window()->graphicsEffect();
}

}  // namespace

VideoOverlay::VideoOverlay(QWidget* surface)
    : m_surface(surface)
{
}

void VideoOverlay::setHost(QWidget* host)
{
    m_host = host;
}

QWidget* VideoOverlay::host() const
{
    return m_host ? m_host.data() : m_surface->parentWidget();
}

bool VideoOverlay::allowsDirectFrames() const
{
    QWidget* host = this->host();
    if (!host || !m_surface->isVisible() || !host->isAncestorOf(m_surface))
        return false;
    bool foreign = false;
    const bool whole = walkAbove(m_surface, host, [&](QWidget*, const QRect&, bool insideHost) {
        foreign = foreign || !insideHost;
    });
    return whole && !foreign;
}

void VideoOverlay::capture()
{
    QWidget* host = this->host();
    const qreal ratio = m_surface->devicePixelRatioF();
    const QSize pixels = (QSizeF(m_surface->size()) * ratio).toSize();
    // Rectangles that do not overlap: each pixel of the picture is blended once.
    QRegion covered;
    if (host && host->isAncestorOf(m_surface)) {
        walkAbove(m_surface, host, [&](QWidget*, const QRect& over, bool insideHost) {
            if (insideHost)
                covered += QRectF(QRectF(over).topLeft() * ratio, QSizeF(over.size()) * ratio)
                               .toAlignedRect()
                               .intersected(QRect(QPoint(), pixels));
        });
    }
    m_covered = QList<QRect>(covered.begin(), covered.end());
    if (m_covered.isEmpty())
        return;
    if (m_picture.size() != pixels)
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::transparent);
    // Drawn at the window's scale; read back pixel for pixel (the ratio set on a picture no one
    // else holds copies nothing).
    m_picture.setDevicePixelRatio(ratio);
    m_capturing = true;
    host->render(&m_picture, QPoint(), QRegion(QRect(m_surface->mapTo(host, QPoint()), m_surface->size())),
                 QWidget::DrawChildren);
    m_capturing = false;
    m_picture.setDevicePixelRatio(1);
}

void VideoOverlay::draw(QPainter& painter, const QImage& frame, QPoint origin) const
{
    const QSize pixels = (QSizeF(m_surface->size()) * m_surface->devicePixelRatioF()).toSize();
    if (frame.size() == pixels)
        painter.drawImage(origin, frame);
    else
        painter.drawImage(QRect(origin, pixels), frame);
    if (m_picture.size() != pixels)
        return;
    for (const QRect& rect : m_covered)
        painter.drawImage(origin + rect.topLeft(), m_picture, rect);
}
