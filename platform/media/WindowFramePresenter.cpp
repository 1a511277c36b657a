#include "media/WindowFramePresenter.h"

#include "media/VideoOverlay.h"
#include "window/DisplayScale.h"

#include <QBackingStore>
#include <QPainter>
#include <QWidget>
#include <QWindow>

WindowFramePresenter::WindowFramePresenter(QWidget* surface)
    : m_surface(surface)
{
}

bool WindowFramePresenter::isReady() const
{
    QWidget* top = m_surface->window();
    QWindow* window = top->windowHandle();
    QBackingStore* store = top->backingStore();
    // The store is resized by the window's next painting after the window was resized or its
    // scale changed: until then, and for a window composed by OpenGL, the painting shows the
    // frame.
    return window && window->isExposed() && window->surfaceType() == QSurface::RasterSurface && store
        && DisplayScale::pictureFits(top);
}

bool WindowFramePresenter::present(const QImage& frame, const VideoOverlay& overlay)
{
    if (!isReady())
        return false;
    QWidget* top = m_surface->window();
    QBackingStore* store = top->backingStore();
    const QRect area(m_surface->mapTo(top, QPoint()), m_surface->size());
    store->beginPaint(area);
    QPaintDevice* device = store->paintDevice();
    {
        QPainter painter(device);
        const qreal ratio = device->devicePixelRatio();
        // In device pixels: the frame is copied as it is, not resampled.
        painter.scale(1 / ratio, 1 / ratio);
        painter.setClipRect(QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect());
        overlay.draw(painter, frame, (QPointF(area.topLeft()) * ratio).toPoint());
    }
    store->endPaint();
    store->flush(area, top->windowHandle());
    return true;
}
