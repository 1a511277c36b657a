#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QString>

// The program's bundled files: images (hand-drawn SVG or raster files under images/), pages and
// property lists. The folder is YARRO_RESOURCES, else resources/ beside the executable, else the
// source tree's resources/.
class Resources
{
public:
    static QString directory();
    // The path of a bundled file, or empty when there is none.
    static QString path(const QString& relativePath);
    // A bundled image by the name the code uses ("logoNew01", "donghuax08.jpg", "load_2.png"):
    // the file of that name, else one with the same base name as SVG, PNG or JPEG. A missing
    // image is a null pixmap.
    static QPixmap image(const QString& name);
    // The same image for a view of size points that shows it once (the splash): artwork drawn at
    // that size on the screen's pixels, instead of at its own size, and not kept afterwards.
    // Raster files come as they are.
    static QPixmap image(const QString& name, const QSizeF& size);
};
