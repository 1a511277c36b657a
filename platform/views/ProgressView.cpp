/*
 * A bar that draws only. Each paint fills the track colour, then covers the left fraction with the
 * progress image stretched to fit, or with the progress colour when there is no image.
 */
#include "views/ProgressView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ProgressView::ProgressView(QWidget* parent)
    : QWidget(parent)
{
    // Clicks go to whatever lies beneath the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

ProgressView::~ProgressView() = default;

void ProgressView::setProgress(double progress)
{
    // NaN and infinities become 0, and an unchanged value skips the repaint.
    const double value = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    if (value == m_progress)
        return;
    m_progress = value;
    update();
}

void ProgressView::setProgressImage(const QPixmap& image)
{
    m_progressImage = image;
    update();
}

void ProgressView::setProgressColor(const QColor& color)
{
    m_progressColor = color;
    update();
}

void ProgressView::setTrackColor(const QColor& color)
{
    m_trackColor = color;
    update();
}

void ProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_trackColor);
    // At width 200 and progress 0.25, this covers the left 50 pixels.
    const QRectF done(0, 0, width() * m_progress, height());
    if (!m_progressImage.isNull())
        painter.drawPixmap(done, m_progressImage, m_progressImage.rect());
    else
        painter.fillRect(done, m_progressColor);
}
