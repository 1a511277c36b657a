#include "views/OpacityEffect.h"

#include <QPaintDevice>
#include <QPainter>

OpacityEffect::OpacityEffect(QObject* parent)
    : QGraphicsOpacityEffect(parent)
{
}

OpacityEffect::~OpacityEffect() = default;

void OpacityEffect::draw(QPainter* painter)
{
    const qreal alpha = opacity();
    // Transparent, masked or on a graphics item (which Qt keeps pictures of itself): as
    // QGraphicsOpacityEffect draws it. Not when opaque: Qt then draws the widget straight into
    // the painter's device, which a drawing of the widgets into a picture placed elsewhere than
    // the window (the overlay of a video, a grab) leaves without the widget.
    if (qFuzzyIsNull(alpha) || opacityMask().style() != Qt::NoBrush || sourceIsPixmap() || !painter->device()) {
        QGraphicsOpacityEffect::draw(painter);
        return;
    }
    if (!pictureIsCurrent(*painter)) {
        m_picture = QPixmap();
        m_picture = sourcePixmap(Qt::DeviceCoordinates, &m_offset, QGraphicsEffect::NoPad);
        m_transform = painter->worldTransform();
        ++m_picturesDrawn;
    }
    if (m_picture.isNull())
        return;
    painter->save();
    painter->setOpacity(alpha);
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(m_offset, m_picture);
    painter->restore();
}

bool OpacityEffect::pictureIsCurrent(const QPainter& painter) const
{
    // Qt keeps the picture of the effect's widget in its pixmap cache and removes it there as
    // soon as the widget or anything in it is updated: while the cache still shares the picture
    // with us, the widget looks as drawn.
    return !m_picture.isNull() && !m_picture.isDetached() && painter.worldTransform() == m_transform
        && qFuzzyCompare(m_picture.devicePixelRatio(), painter.device()->devicePixelRatio());
}

void OpacityEffect::sourceChanged(ChangeFlags flags)
{
    QGraphicsOpacityEffect::sourceChanged(flags);
    m_picture = QPixmap();
}
