#include "window/DisplayScale.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <private/qhighdpiscaling_p.h>
#include <private/qwindow_p.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>

namespace {

// The factor each screen had before it was first changed here.
QHash<QScreen*, qreal>& originalFactors()
{
    static QHash<QScreen*, qreal> factors;
    return factors;
}

bool sameFactor(qreal a, qreal b)
{
    return std::abs(a - b) < 1e-4;
}

} // namespace

qreal DisplayScale::of(const QWindow* window)
{
    return window ? window->devicePixelRatio() : 1.0;
}

QSize DisplayScale::pixelSize(const QWindow* window)
{
    if (!window)
        return {};
    if (const QPlatformWindow* native = window->handle())
        return native->geometry().size();
    return (QSizeF(window->size()) * window->devicePixelRatio()).toSize();
}

QRect DisplayScale::pixelGeometry(const QWindow* window)
{
    if (!window)
        return {};
    if (const QPlatformWindow* native = window->handle())
        return native->geometry();
    return QRect((QPointF(window->position()) * window->devicePixelRatio()).toPoint(), pixelSize(window));
}

QMargins DisplayScale::frameMargins(const QWindow* window)
{
    const QPlatformWindow* native = window ? window->handle() : nullptr;
    return native ? native->frameMargins() : QMargins();
}

QRect DisplayScale::availablePixels(const QWindow* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    return screen && screen->handle() ? screen->handle()->availableGeometry() : QRect();
}

void DisplayScale::set(QWindow* window, qreal factor)
{
    if (!window || !(factor > 0) || sameFactor(factor, of(window)))
        return;
    QScreen* screen = window->screen();
    if (!screen)
        return;
    if (!originalFactors().contains(screen)) {
        originalFactors().insert(screen, QHighDpiScaling::factor(screen));
        QObject::connect(screen, &QObject::destroyed, [screen] { originalFactors().remove(screen); });
    }
    QHighDpiScaling::setScreenFactor(screen, factor);
    // The window keeps its size in pixels; its size in points is taken again at the new factor.
    if (QPlatformWindow* native = window->handle())
        QWindowSystemInterface::handleGeometryChange(window, native->geometry());
}

void DisplayScale::resize(QWindow* window, const QSize& pixels)
{
    if (!window || pixels.isEmpty())
        return;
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
        window->setGeometry(QRectF(QPointF(pixels.topLeft()) / of(window), QSizeF(pixels.size()) / of(window)).toRect());
        return;
    }
    // The window's own area, not its frame; a window whose place the program never chose would
    // only be resized.
    QWindowPrivate* d = QWindowPrivate::get(window);
    d->positionAutomatic = false;
    d->positionPolicy = QWindowPrivate::WindowFrameExclusive;
    native->setGeometry(pixels);
}

void DisplayScale::restore(QScreen* screen)
{
    const auto it = originalFactors().constFind(screen);
    if (it == originalFactors().constEnd())
        return;
    const qreal factor = *it;
    originalFactors().erase(it);
    if (sameFactor(factor, QHighDpiScaling::factor(screen)))
        return;
    QHighDpiScaling::setScreenFactor(screen, factor);
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->screen() == screen && window->handle())
            QWindowSystemInterface::handleGeometryChange(window, window->handle()->geometry());
}
