#include "views/ScaledPicture.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// How many windows' worth of pixels the copies may take together.
constexpr qint64 kWindowsKept = 3;

// The cache's limit made room for kWindowsKept windows of the painter's; the copies of what
// one window shows must all fit, or each frame would scale every picture again. Never lowered.
void makeRoomFor(const QPainter& painter)
{
    const auto* widget = dynamic_cast<const QWidget*>(painter.device());
    if (!widget)
        return;
    const QWidget* window = widget->window();
    const double ratio = window->devicePixelRatioF();
    const qint64 windowBytes = qint64(std::ceil(window->width() * ratio)) * qint64(std::ceil(window->height() * ratio)) * 4;
    const int wantedKb = int(std::min<qint64>(kWindowsKept * windowBytes / 1024, 1 << 20));
    if (wantedKb > QPixmapCache::cacheLimit())
        QPixmapCache::setCacheLimit(wantedKb);
}

} // namespace

void ScaledPicture::draw(QPainter& painter, const QRectF& target, const QPixmap& picture)
{
    const QTransform toDevice = painter.deviceTransform();
    const QRectF placed = toDevice.mapRect(target);
    const QSize pixels(int(std::lround(placed.width())), int(std::lround(placed.height())));
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0 || pixels.isEmpty()) {
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
        return;
    }
    QPixmap copy = picture;
    if (picture.size() != pixels) {
        makeRoomFor(painter);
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
