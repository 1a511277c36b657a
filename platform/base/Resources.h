#pragma once

#include <QImage>
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <future>

// The program's bundled files: images (hand-drawn SVG or raster files under images/), pages and
// property lists. The folder is YARRO_RESOURCES, else share/yarro beside the installed program
// (../share/yarro from its bin folder), else resources/ beside the program in its build folder (a
// link to the source tree's resources made when the build is configured). No source path is
// compiled in.
class Resources
{
public:
    // The folder found, as a canonical path; empty when there is none.
    static QString directory();
    // The path of a bundled file, or empty when there is none.
    static QString path(const QString& relativePath);
    // A bundled image by the name the code uses ("logoNew01", "donghuax08.jpg", "load_2.png"):
    // the file of that name, else one with the same base name as SVG, PNG or JPEG. A missing
    // image is a null pixmap, with one warning per name.
    static QPixmap image(const QString& name);
    // The same image for a view of size points that shows it once (the splash): artwork drawn at
    // that size on the screen's pixels, instead of at its own size, and not kept afterwards.
    // Raster files come as they are.
    static QPixmap image(const QString& name, const QSizeF& size);

    // image(name, size) drawn on a worker thread; get() the picture, then pixmap() it on the
    // interface thread. For a large picture the launch needs while it makes its window.
    static std::future<QImage> drawInBackground(const QString& name, const QSizeF& size);
    // A bundled SVG image (as image(name) gave it) drawn again for ratio device pixels per point,
    // so that artwork stays sharp on a window drawn at another scale; any other pixmap, or one
    // already at that ratio, comes back as it is. Views call it as they paint. Only the latest
    // ratio's pictures are kept.
    static QPixmap forRatio(const QPixmap& pixmap, qreal ratio);

    // The pixmap of a picture drawn for size points (see image(name, size)).
    static QPixmap pixmap(QImage picture, const QSizeF& size);

    // The bundled files an image name can stand for, in the order they are tried.
    static QStringList imageFiles(const QString& name);
    // The first of files that makes a picture: SVG drawn at pixelSize (its own size when that is
    // empty), raster files as they are; a null image when none does. It uses no shared state, so
    // it may run on any thread.
    static QImage drawImage(const QStringList& files, const QSize& pixelSize);
};
