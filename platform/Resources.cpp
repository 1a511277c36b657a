#include "Resources.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
    if (folder.isEmpty() || relativePath.isEmpty() || relativePath.contains(".."))
        return {};
    const QString full = folder + "/" + relativePath;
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
    if (pixmap.isNull())
        yWarn() << "image" << name << "is missing from the resources in" << (directory().isEmpty() ? QStringLiteral("(none found)") : directory());
    cache.insert(key, pixmap);
    return pixmap;
}
