/*
 * Converts between a window's points and its device pixels, and changes a screen's Qt high-DPI
 * factor while the program runs, using Qt's private and platform layers. Sizes and places come
 * from the native platform window once it exists, and are worked out as points times
 * devicePixelRatio before that. set() records a screen's factor in a process-wide table before its
 * first change, and restore() puts that factor back and drops the entry. After a factor changes,
 * the native geometry is sent back in as a geometry change so Qt takes the window's size in points
 * again. renewPicture() then makes the backing store's pixels match.
 */
#include "window/DisplayScale.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <private/qhighdpiscaling_p.h>
#include <private/qwidget_p.h>
#include <private/qwindow_p.h>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>

namespace {

// The factor each screen had before it was first changed here.
QHash<QScreen*, qreal>& originalFactors()
{
    // Keyed by screen pointer. An entry exists only from the first set() on that screen until
    // restore() or the screen's destruction.
    static QHash<QScreen*, qreal> factors;
    return factors;
}

bool sameFactor(qreal a, qreal b)
{
    // Factors closer than 1e-4 count as equal, so a computed 1.2500001 matches 1.25 and changes
    // nothing.
    return std::abs(a - b) < 1e-4;
}

} // namespace

qreal DisplayScale::of(const QWindow* window)
{
    // No window reads as one pixel per point.
    return window ? window->devicePixelRatio() : 1.0;
}

QSize DisplayScale::pixelSize(const QWindow* window)
{
    if (!window)
        return {};
    // The native geometry is already in device pixels and is taken as it is, with no rounding
    // through the factor.
    if (const QPlatformWindow* native = window->handle())
        return native->geometry().size();
    // Before the native window exists, points are multiplied by the ratio: 100x50 points at 1.5
    // gives 150x75.
    return (QSizeF(window->size()) * window->devicePixelRatio()).toSize();
}

QRect DisplayScale::pixelGeometry(const QWindow* window)
{
    if (!window)
        return {};
    if (const QPlatformWindow* native = window->handle())
        return native->geometry();
    // The position is converted the same way: (10, 20) at 2 gives (20, 40).
    return QRect((QPointF(window->position()) * window->devicePixelRatio()).toPoint(), pixelSize(window));
}

QMargins DisplayScale::frameMargins(const QWindow* window)
{
    const QPlatformWindow* native = window ? window->handle() : nullptr;
    // Empty until the native window exists.
    return native ? native->frameMargins() : QMargins();
}

QRect DisplayScale::availablePixels(const QWindow* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    // The platform screen's available geometry is in device pixels, while QScreen's own is in
    // points.
    return screen && screen->handle() ? screen->handle()->availableGeometry() : QRect();
}

void DisplayScale::set(QWindow* window, qreal factor)
{
    // !(factor > 0) also turns away NaN, which a plain factor <= 0 test would let through.
    if (!window || !(factor > 0) || sameFactor(factor, of(window)))
        return;
    QScreen* screen = window->screen();
    if (!screen)
        return;
    // Only the first change on a screen is recorded, so after several set() calls restore() still
    // goes back to the factor before all of them.
    if (!originalFactors().contains(screen)) {
        originalFactors().insert(screen, QHighDpiScaling::factor(screen));
        // The entry leaves with its screen, so a later screen at the same address starts with no
        // recorded factor.
        QObject::connect(screen, &QObject::destroyed, [screen] { originalFactors().remove(screen); });
    }
    // The factor belongs to the screen, so every window on it is affected, not only this one.
    QHighDpiScaling::setScreenFactor(screen, factor);
    // The window keeps its size in pixels; its size in points is taken again at the new factor.
    if (QPlatformWindow* native = window->handle())
        QWindowSystemInterface::handleGeometryChange(window, native->geometry());
}

void DisplayScale::resize(QWindow* window, const QSize& pixels)
{
    if (!window || pixels.isEmpty())
        return;
    // Without a native window, the size is divided into points: 300x150 at 1.5 becomes 200x100.
    // With one, only the size changes and the top-left stays.
    if (QPlatformWindow* native = window->handle())
        native->setGeometry(QRect(native->geometry().topLeft(), pixels));
    else
        window->resize((QSizeF(pixels) / of(window)).toSize());
}

void DisplayScale::setGeometry(QWindow* window, const QRect& pixels)
{
    if (!window || pixels.isEmpty())
        return;
    QPlatformWindow* native = window->handle();
    if (!native) {
        // Both the corner and the size go through the factor into points.
        window->setGeometry(QRectF(QPointF(pixels.topLeft()) / of(window), QSizeF(pixels.size()) / of(window)).toRect());
        return;
    }
    // The window's own area, not its frame; a window whose place the program never chose would
    // only be resized.
    QWindowPrivate* d = QWindowPrivate::get(window);
    d->positionAutomatic = false;
    d->positionPolicy = QWindowPrivate::WindowFrameExclusive;
    // Device pixels go straight to the platform window, with no rounding through the factor.
    native->setGeometry(pixels);
}

bool DisplayScale::pictureFits(QWidget* window)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    QBackingStore* store = window ? window->backingStore() : nullptr;
    // A store whose size in points still lags the widget does not count as fitting.
    if (!handle || !store || store->size() != window->size())
        return false;
    const QPaintDevice* device = store->handle() ? store->handle()->paintDevice() : nullptr;
    // The paint device's size in pixels must equal the store's size in points at the window's
    // factor now: 200x100 at 1.5 needs 300x150.
    return device && QSize(device->width(), device->height()) == QHighDpi::toNativePixels(store->size(), handle);
}

bool DisplayScale::renewPicture(QWidget* window)
{
    // A picture of another size in points is taken again, and painted whole, by Qt itself.
    QBackingStore* store = window && window->isVisible() ? window->backingStore() : nullptr;
    // Nothing is done for a hidden window, for a store whose points lag the widget (Qt resizes
    // that itself), or for a picture that already fits.
    if (!store || store->size() != window->size() || pictureFits(window))
        return false;
    // The same size in points is given again so the store takes its pixels at the current factor.
    store->resize(store->size());
    // The whole window is marked, so every widget is painted into the new pixels.
    QWidgetPrivate::get(window)->invalidateBackingStore(window->rect());
    return true;
}

void DisplayScale::restore(QScreen* screen)
{
    const auto it = originalFactors().constFind(screen);
    if (it == originalFactors().constEnd())
        return;
    // Copied before erase(), which invalidates the iterator.
    const qreal factor = *it;
    originalFactors().erase(it);
    // The entry is dropped even when the factor needs no change.
    if (sameFactor(factor, QHighDpiScaling::factor(screen)))
        return;
    QHighDpiScaling::setScreenFactor(screen, factor);
    // set() told only its own window. Here every top-level window on the screen that has a native
    // window is told its geometry again, so its size in points is taken at the restored factor.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->screen() == screen && window->handle())
            QWindowSystemInterface::handleGeometryChange(window, window->handle()->geometry());
}
