#pragma once

#include <QImage>
#include <QSize>

class QWidget;

// The picture operations of the image gallery: a border mask, the alpha channel, a transparent
// border around a picture, and the picture of a view.
class WCImageExtensions
{
public:
    // A grey picture of size, 8 bits, no alpha: black, with a white rectangle inset by border.
    static QImage newBorderMask(uint border, const QSize& size);
    // Whether the picture has an alpha channel.
    static bool hasAlpha(const QImage& image);
    // The picture itself when it has alpha; otherwise a copy with premultiplied alpha.
    static QImage imageWithAlpha(const QImage& image);
    // The picture with a transparent border of border pixels on every side.
    static QImage transparentBorderImage(const QImage& image, uint border);
    // The view as drawn, at its own size in points (scale 1).
    static QImage imageFromView(QWidget* view);
};
