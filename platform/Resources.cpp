#include "Resources.h"

#include "Log.h"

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
            // Drawn straight into the pixmap: no picture-sized copy on the way.
            pixmap = QPixmap(pixelSize.isEmpty() ? renderer.defaultSize() : pixelSize);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
        } else {
            pixmap.load(file);
        }
        if (!pixmap.isNull())
            return pixmap;
    }
    yWarn() << "image" << name << "is missing from the resources in"
            << (Resources::directory().isEmpty() ? QStringLiteral("(none found)") : Resources::directory());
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
