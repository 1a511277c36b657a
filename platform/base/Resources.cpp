/*
 * Finds the bundled resources folder and turns image names into pixmaps. imageFiles() lists the
 * candidate files and drawImage() makes the first one that works into a picture. image() caches
 * that picture by folder and name and records which pixmaps came from SVG files, so forRatio() can
 * draw those again at another device pixel ratio. The sized variants draw at screen pixels without
 * caching, and one of them draws on a worker thread.
 */
#include "base/Resources.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

QString Resources::directory()
{
    // Found once for each value of YARRO_RESOURCES (tests change it).
    static QString foundFor;
    static QString found;
    static bool looked = false;
    const QString fromEnv = qEnvironmentVariable("YARRO_RESOURCES");
    // The search runs again only when YARRO_RESOURCES differs from its value on the last call.
    if (looked && fromEnv == foundFor)
        return found;
    looked = true;
    foundFor = fromEnv;
    found.clear();

    QStringList candidates;
    if (!fromEnv.isEmpty()) {
        // A folder named outright is the only one looked at.
        candidates << fromEnv;
    } else {
        const QString programDir = QCoreApplication::applicationDirPath();
        candidates << programDir + "/../share/yarro" << programDir + "/resources";
    }
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isDir()) {
            found = info.canonicalFilePath();
            break;
        }
    }
    if (found.isEmpty())
        yWarn() << "no resources folder in" << candidates.join(QStringLiteral(", "));
    else
        yLog() << "resources from" << found;
    return found;
}

QString Resources::path(const QString& relativePath)
{
    const QString folder = directory();
    // A ".." anywhere is refused, even inside a file name, so no path can climb out of the folder.
    if (folder.isEmpty() || relativePath.isEmpty() || relativePath.contains(".."))
        return {};
    const QString full = folder + "/" + relativePath;
    return QFileInfo(full).isFile() ? full : QString();
}

QStringList Resources::imageFiles(const QString& name)
{
    // For "load_2.png" the files tried are load_2.png, load_2.svg, load_2.png again and
    // load_2.jpg. For "logoNew01" the bare name comes first, then the three extensions.
    const QString base = QFileInfo(name).completeBaseName();
    QStringList files;
    for (const QString& candidate : {name, base + ".svg", base + ".png", base + ".jpg"}) {
        const QString file = path("images/" + candidate);
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

QImage Resources::drawImage(const QStringList& files, const QSize& pixelSize)
{
    for (const QString& file : files) {
        QImage image;
        if (file.endsWith(".svg")) {
            QSvgRenderer renderer(file);
            if (!renderer.isValid())
                continue;
            // An empty pixelSize draws the SVG at its own default size. The transparent fill keeps
            // pixels the drawing does not cover clear.
            image = QImage(pixelSize.isEmpty() ? renderer.defaultSize() : pixelSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
        } else {
            image.load(file);
        }
        if (!image.isNull())
            return image;
    }
    return {};
}

namespace {

// The picture for an image name: see Resources::image. A null image, with a warning, when there
// is none.
QImage loadImage(const QString& name, const QSize& pixelSize)
{
    QImage image = Resources::drawImage(Resources::imageFiles(name), pixelSize);
    if (image.isNull())
        yWarn() << "image" << name << "is missing from the resources in"
                << (Resources::directory().isEmpty() ? QStringLiteral("(none found)") : Resources::directory());
    return image;
}

qreal screenRatio()
{
    // Without a QGuiApplication the ratio is 1.0, so points equal pixels.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// The bundled SVG image each pixmap handed out shows (by the pixmap's cache key), so that it can
// be drawn again at another ratio.
QHash<qint64, QString>& svgImageNames()
{
    static QHash<qint64, QString> names;
    return names;
}

} // namespace

QPixmap Resources::image(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    // A null pixmap is cached too, so a missing image warns only once for each folder and name.
    const QString key = directory() + "|" + name;
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // Taken over without a copy where the pixmap can hold the picture as it is.
    const QPixmap pixmap = QPixmap::fromImage(loadImage(name, {}));
    cache.insert(key, pixmap);
    const QStringList files = imageFiles(name);
    // The pixmap is recorded only when the first candidate file is SVG, and only recorded pixmaps
    // are redrawn by forRatio.
    if (!pixmap.isNull() && !files.isEmpty() && files.first().endsWith(QLatin1String(".svg")))
        svgImageNames().insert(pixmap.cacheKey(), name);
    return pixmap;
}

QPixmap Resources::forRatio(const QPixmap& pixmap, qreal ratio)
{
    if (pixmap.isNull() || qFuzzyCompare(pixmap.devicePixelRatio(), ratio))
        return pixmap;
    const auto named = svgImageNames().constFind(pixmap.cacheKey());
    if (named == svgImageNames().constEnd())
        return pixmap;
    // Taken before the pictures of the ratio before are forgotten: pixmap may be one of them.
    const QString name = *named;
    static qreal drawnRatio = 0;
    static QHash<QString, QPixmap> drawn;
    // A new ratio drops every earlier redraw and its record, so only one ratio's pictures stay in
    // memory.
    if (!qFuzzyCompare(drawnRatio, ratio)) {
        for (const QPixmap& old : std::as_const(drawn))
            svgImageNames().remove(old.cacheKey());
        drawn.clear();
        drawnRatio = ratio;
    }
    const QString key = directory() + "|" + name;
    if (const auto it = drawn.constFind(key); it != drawn.constEnd())
        return *it;
    // For example, a 64x64 pixmap at ratio 1, asked for at ratio 2, is drawn at 128x128 pixels and
    // marked ratio 2, so it keeps its 64-point size.
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    QImage picture = drawImage(imageFiles(name), (size * ratio).toSize());
    if (picture.isNull())
        return pixmap;
    picture.setDevicePixelRatio(ratio);
    const QPixmap result = QPixmap::fromImage(std::move(picture));
    drawn.insert(key, result);
    svgImageNames().insert(result.cacheKey(), name);
    return result;
}

QPixmap Resources::image(const QString& name, const QSizeF& size)
{
    // Nothing is cached here, so each call reads and draws the files again.
    return pixmap(loadImage(name, (size * screenRatio()).toSize()), size);
}

std::future<QImage> Resources::drawInBackground(const QString& name, const QSizeF& size)
{
    // The files are found here: finding them reads the shared folder setting.
    return std::async(std::launch::async, [files = imageFiles(name), pixels = (size * screenRatio()).toSize()] {
        return drawImage(files, pixels);
    });
}

QPixmap Resources::pixmap(QImage picture, const QSizeF& size)
{
    const qreal ratio = screenRatio();
    // For example, 200x100 points at ratio 2 needs 400x200 pixels. An SVG drawn for that size
    // matches and is marked ratio 2, while a raster file of any other size keeps ratio 1.
    const bool fits = !picture.isNull() && picture.size() == (size * ratio).toSize();
    QPixmap result = QPixmap::fromImage(std::move(picture));
    if (fits)
        result.setDevicePixelRatio(ratio);
    return result;
}
