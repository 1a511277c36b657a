/*
 * Implements the slider. The value is held in m_value and kept inside [m_minimum, max(m_minimum,
 * m_maximum)] by setValue, which both bound setters call again so that a moved bound pulls the
 * value in. Painting turns the value into a thumb position through thumbRect, and the mouse
 * handlers turn a pointer x back into a value through valueForX and trackTo. m_tracking joins a
 * press, its moves and its release into one drag. Only trackTo emits valueChanged, so only a drag
 * reports changes.
 */
#include "views/Slider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr double kTrackHeight = 2.0;
constexpr double kDefaultThumb = 14.0;
}

Slider::Slider(QWidget* parent)
    : QWidget(parent)
{
}

Slider::~Slider() = default;

void Slider::setValue(double value)
{
    // The upper bound is raised to the minimum when the maximum lies below it, so std::clamp never
    // gets a low bound above its high one: with minimum 2 and maximum 1, every value becomes 2.
    const double clamped = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    if (clamped == m_value)
        return;
    m_value = clamped;
    update();
}

void Slider::setMinimumValue(double value)
{
    m_minimum = value;
    // Clamps the current value again so it stays inside the new bounds; nothing is emitted.
    setValue(m_value);
}

void Slider::setMaximumValue(double value)
{
    m_maximum = value;
    setValue(m_value);
}

void Slider::setThumbImage(const QPixmap& image)
{
    m_thumb = image;
    update();
}

void Slider::setMinimumTrackImage(const QPixmap& image)
{
    m_minimumTrack = image;
    update();
}

void Slider::setMaximumTrackImage(const QPixmap& image)
{
    m_maximumTrack = image;
    update();
}

QSizeF Slider::thumbSize() const
{
    // The device-independent size divides by the pixmap's device pixel ratio, so a 28-pixel image
    // at ratio 2 takes 14 units.
    if (!m_thumb.isNull())
        return m_thumb.deviceIndependentSize();
    return {kDefaultThumb, kDefaultThumb};
}

double Slider::valueForX(double x) const
{
    const double thumbWidth = thumbSize().width();
    // The thumb's centre can travel from thumbWidth / 2 to width - thumbWidth / 2, so the usable
    // span is the width less one thumb.
    const double span = width() - thumbWidth;
    // A slider no wider than its thumb, or an empty or inverted range, maps every x to the
    // minimum.
    if (span <= 0 || m_maximum <= m_minimum)
        return m_minimum;
    // With width 114 and a 14-wide thumb, span is 100; x = 57 gives (57 - 7) / 100 = 0.5, the
    // middle of the range.
    const double unit = std::clamp((x - thumbWidth / 2) / span, 0.0, 1.0);
    // The ends are exact, so a drag to the far end gives the maximum itself.
    if (unit >= 1.0)
        return m_maximum;
    if (unit <= 0.0)
        return m_minimum;
    return m_minimum + unit * (m_maximum - m_minimum);
}

QRectF Slider::thumbRect() const
{
    const QSizeF size = thumbSize();
    const double range = m_maximum - m_minimum;
    // With an empty or inverted range the thumb sits at the left end.
    const double unit = range > 0 ? (m_value - m_minimum) / range : 0.0;
    // Uses the same span as valueForX, so the thumb drawn for a value lies under the pointer that
    // produced it.
    const double x = unit * std::max(0.0, width() - size.width());
    return {QPointF(x, (height() - size.height()) / 2), size};
}

void Slider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF thumb = thumbRect();
    const double trackY = (height() - kTrackHeight) / 2;
    // The track is split at the thumb's centre: the minimum part runs left of it, the maximum part
    // right of it.
    const QRectF left(0, trackY, thumb.center().x(), kTrackHeight);
    const QRectF right(thumb.center().x(), trackY, width() - thumb.center().x(), kTrackHeight);
    if (!m_minimumTrack.isNull())
        painter.drawPixmap(left, m_minimumTrack, m_minimumTrack.rect());
    else
        painter.fillRect(left, QColor(0, 122, 255));
    if (!m_maximumTrack.isNull())
        painter.drawPixmap(right, m_maximumTrack, m_maximumTrack.rect());
    else
        painter.fillRect(right, QColor(182, 182, 182));
    if (!m_thumb.isNull()) {
        painter.drawPixmap(thumb, m_thumb, m_thumb.rect());
    } else {
        painter.setPen(QColor(200, 200, 200));
        painter.setBrush(Qt::white);
        // Inset by half a pixel so the outline stays inside the thumb rectangle.
        painter.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void Slider::trackTo(double x)
{
    const double value = valueForX(x);
    // An unchanged value causes neither a repaint nor a signal.
    if (value == m_value)
        return;
    m_value = value;
    update();
    emit valueChanged(m_value);
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    // An ignored press goes on to the parent widget; a second press during a drag is left to the
    // parent as well.
    if (event->button() != Qt::LeftButton || m_tracking) {
        event->ignore();
        return;
    }
    m_tracking = true;
    emit touchDown();
    // The thumb jumps to the press point, not only to where the pointer later moves.
    trackTo(event->position().x());
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking)
        trackTo(event->position().x());
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases of other buttons do not end the drag.
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    trackTo(event->position().x());
    // The release position is applied while still tracking, so any final valueChanged comes before
    // touchUp.
    m_tracking = false;
    emit touchUp();
}
