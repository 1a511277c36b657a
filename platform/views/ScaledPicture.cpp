#include "views/ScaledPicture.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// How much larger than the picture its copy may be: enough for a placeholder stretched over a
// cell a little larger than it.
constexpr double kMostGrowth = 1.1;

// How many windows' worth of pixels the copies may take together: those of one window's
// pictures must all fit, a row half in view included, or each frame would scale them again.
constexpr double kWindowsKept = 1.5;
// The least the cache holds, for a small window.
constexpr int kLeastKb = 2048;

// The cache's limit set to kWindowsKept of the painter's window, which it follows as the window
// is resized. The cache is Qt's own, which the program's views alone draw from.
void fitTo(const QPainter& painter)
{
    const auto* widget = dynamic_cast<const QWidget*>(painter.device());
    if (!widget)
        return;
    const QWidget* window = widget->window();
    const double ratio = window->devicePixelRatioF();
    const double windowKb = std::ceil(window->width() * ratio) * std::ceil(window->height() * ratio) * 4 / 1024;
    const int wantedKb = int(std::clamp(kWindowsKept * windowKb, double(kLeastKb), double(1 << 20)));
    if (wantedKb != QPixmapCache::cacheLimit())
        QPixmapCache::setCacheLimit(wantedKb);
}

} // namespace

void ScaledPicture::draw(QPainter& painter, const QRectF& target, const QPixmap& picture)
{
    const QTransform toDevice = painter.deviceTransform();
    const QRectF placed = toDevice.mapRect(target);
    const QSize pixels(int(std::lround(placed.width())), int(std::lround(placed.height())));
    // A copy larger than the picture by more than a little would hold more than the picture.
    const bool copyFits = pixels.width() <= picture.width() * kMostGrowth && pixels.height() <= picture.height() * kMostGrowth;
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0 || pixels.isEmpty() ||
        !copyFits) {
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
        return;
    }
    QPixmap copy = picture;
    if (picture.size() != pixels) {
        fitTo(painter);
        const QString key =
            QStringLiteral("yarro-scaled-%1-%2x%3").arg(picture.cacheKey()).arg(pixels.width()).arg(pixels.height());
        if (!QPixmapCache::find(key, &copy)) {
            copy = QPixmap::fromImage(picture.toImage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            // One larger than the whole cache is drawn, not kept.
            QPixmapCache::insert(key, copy);
        }
    }
    // Drawn in the device's own pixels from the whole pixel nearest to where it lands: the
    // painter's transform becomes a move by whole pixels, which the painter draws as a copy.
    const QTransform worldToDevice = painter.worldTransform().inverted() * toDevice;
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(std::round(placed.left()), std::round(placed.top())) *
                              worldToDevice.inverted());
    painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(pixels)), copy, QRectF(copy.rect()));
    painter.restore();
}
