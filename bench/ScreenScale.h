#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <private/qhighdpiscaling_p.h>

// A bench drawn at a scale ("scale 2"): while alive, the screen's high-DPI factor is the scale, as
// when the window draws the canvas at twice its size in points, so the views made meanwhile make
// their pictures and text at that device pixel ratio. Make it before the views of a benchmark
// (and so let it go after them).
class ScreenScale
{
public:
    explicit ScreenScale(qreal factor)
        : m_screen(QGuiApplication::primaryScreen())
    {
        QHighDpiScaling::setScreenFactor(m_screen, factor);
    }
    ~ScreenScale() { QHighDpiScaling::setScreenFactor(m_screen, 1.0); }
    ScreenScale(const ScreenScale&) = delete;
    ScreenScale& operator=(const ScreenScale&) = delete;

    // An image to draw a frame of widget into: its size in points times the widget's device pixel
    // ratio, at that ratio.
    static QImage frameFor(const QWidget& widget)
    {
        const qreal ratio = widget.devicePixelRatioF();
        QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        return image;
    }

private:
    QScreen* m_screen;
};
