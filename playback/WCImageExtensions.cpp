/*
 * Puts a transparent ring around a picture: it draws the picture inset on a larger transparent
 * canvas, then clears every pixel that a border mask marks black. newBorderMask builds that mask,
 * imageWithAlpha makes sure the source can hold transparency, and imageFromView turns a widget
 * into an image.
 */
#include "WCImageExtensions.h"

#include <QColorSpace>
#include <QPainter>
#include <QWidget>

QImage WCImageExtensions::newBorderMask(uint border, const QSize& size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(Qt::black);
    const int b = int(border);
    // Border 1 on a 102×82 size gives inner (1,1,100,80). When the border is too wide for the
    // size, inner is invalid and the mask stays all black.
    const QRect inner(b, b, size.width() - 2 * b, size.height() - 2 * b);
    if (inner.isValid()) {
        QPainter painter(&mask);
        painter.fillRect(inner, Qt::white);
    }
    return mask;
}

bool WCImageExtensions::hasAlpha(const QImage& image)
{
    return image.hasAlphaChannel();
}

QImage WCImageExtensions::imageWithAlpha(const QImage& image)
{
    if (hasAlpha(image))
        return image;
    // Otherwise a converted copy, so the result always carries alpha.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage WCImageExtensions::transparentBorderImage(const QImage& image, uint border)
{
    const QImage source = imageWithAlpha(image);
    const int b = int(border);
    const QSize size(source.width() + 2 * b, source.height() + 2 * b);
    QImage framed(size, QImage::Format_ARGB32_Premultiplied);
    framed.setColorSpace(source.colorSpace());
    framed.fill(Qt::transparent);
    {
        QPainter painter(&framed);
        painter.drawImage(QPoint(b, b), source);
    }
    // Where the mask is black nothing is kept; where it is white, everything.
    const QImage mask = newBorderMask(border, size);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* keep = mask.constScanLine(y);
        // framed is 32 bits per pixel and the mask is one byte per pixel; a pixel value of 0 is
        // fully transparent in premultiplied ARGB.
        auto* pixels = reinterpret_cast<QRgb*>(framed.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (keep[x] == 0)
                pixels[x] = 0;
        }
    }
    return framed;
}

QImage WCImageExtensions::imageFromView(QWidget* view)
{
    // A null or zero-size view gives a null image.
    if (!view || view->size().isEmpty())
        return {};
    QImage picture(view->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Without DrawWindowBackground, only the widget's own painting and its children land on the
    // transparent fill.
    view->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}
