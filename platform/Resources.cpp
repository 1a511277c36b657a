#include "Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

QPixmap Resources::image(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    const QString key = directory() + "|" + name;
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;

    QPixmap pixmap;
    const QString base = QFileInfo(name).completeBaseName();
    const QStringList candidates{name, base + ".svg", base + ".png", base + ".jpg"};
    for (const QString& candidate : candidates) {
        const QString file = path("images/" + candidate);
        if (file.isEmpty())
            continue;
        if (file.endsWith(".svg")) {
            QSvgRenderer renderer(file);
            if (!renderer.isValid())
                continue;
            QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            painter.end();
            pixmap = QPixmap::fromImage(image);
        } else {
            pixmap.load(file);
        }
        if (!pixmap.isNull())
            break;
    }
    cache.insert(key, pixmap);
    return pixmap;
}
