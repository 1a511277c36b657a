#include "Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

QString Resources::directory()
{
    const QByteArray fromEnv = qgetenv("YARRO_RESOURCES");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    const QString beside = QCoreApplication::applicationDirPath() + "/resources";
    if (QFileInfo(beside).isDir())
        return beside;
    return QStringLiteral(YARRO_SOURCE_RESOURCES);
}

QString Resources::path(const QString& relativePath)
{
    if (relativePath.isEmpty() || relativePath.contains(".."))
        return {};
    const QString full = directory() + "/" + relativePath;
    return QFileInfo(full).isFile() ? full : QString();
}

namespace {

// The image file for a name, and the pixmap it makes: SVG artwork drawn at pixelSize (its own
// size when that is empty), other files as they are. A null pixmap when there is none.
QPixmap loadImage(const QString& name, const QSize& pixelSize)
{
    const QString base = QFileInfo(name).completeBaseName();
    const QStringList candidates{name, base + ".svg", base + ".png", base + ".jpg"};
    for (const QString& candidate : candidates) {
        const QString file = Resources::path("images/" + candidate);
        if (file.isEmpty())
            continue;
        QPixmap pixmap;
        if (file.endsWith(".svg")) {
            QSvgRenderer renderer(file);
            if (!renderer.isValid())
                continue;
            QImage image(pixelSize.isEmpty() ? renderer.defaultSize() : pixelSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            painter.end();
            pixmap = QPixmap::fromImage(image);
        } else {
            pixmap.load(file);
        }
        if (!pixmap.isNull())
            return pixmap;
    }
    return {};
}

} // namespace

QPixmap Resources::image(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    const QString key = directory() + "|" + name;
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QPixmap pixmap = loadImage(name, {});
    cache.insert(key, pixmap);
    return pixmap;
}

QPixmap Resources::image(const QString& name, const QSizeF& size)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap = loadImage(name, (size * ratio).toSize());
    if (!pixmap.isNull() && pixmap.size() == (size * ratio).toSize())
        pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
