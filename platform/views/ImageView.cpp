/*
 * Shows a still picture, or, while animating, a list of pictures one after another, placed in its
 * bounds by a content mode. startAnimating() records a start time on the current Clock, and
 * showFrame() shows frame step modulo count. It then arms the single timer for the next step at
 * that step's due time, until the repeat count runs out. drawContent() draws whatever
 * shownPicture() picks.
 */
#include "views/ImageView.h"

#include "base/Resources.h"
#include "time/Clock.h"
#include "time/Timer.h"
#include "views/ScaledPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ImageView::ImageView(QWidget* parent)
    : View(parent)
    , m_timer(new Timer(this))
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QRectF& frame, QWidget* parent)
    : ImageView(parent)
{
    setFrame(frame);
}

ImageView* ImageView::named(const QRectF& frame, const QString& imageName, QWidget* parent)
{
    auto* view = new ImageView(frame, parent);
    view->setImage(Resources::image(imageName));
    return view;
}

ImageView::~ImageView() = default;

void ImageView::setImage(const QPixmap& image)
{
    m_image = image;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    update();
}

void ImageView::setAnimationImages(const QList<QPixmap>& images)
{
    m_animationImages = images;
    // Shrinking the list while animating moves the shown frame to the new last one if needed, and
    // an empty list stops the animation.
    if (m_animating) {
        if (images.isEmpty())
            stopAnimating();
        else
            m_frame = std::min<int>(m_frame, int(images.size()) - 1);
    }
    update();
}

void ImageView::setAnimationDuration(qint64 durationMs)
{
    m_animationDuration = std::max<qint64>(0, durationMs);
}

qint64 ImageView::animationDuration() const
{
    if (m_animationDuration > 0)
        return m_animationDuration;
    // With no duration set, frames run at 30 a second: 12 frames last 400 ms.
    return qint64(std::llround(m_animationImages.size() * 1000.0 / 30.0));
}

void ImageView::setAnimationRepeatCount(int count)
{
    m_repeatCount = std::max(0, count);
}

void ImageView::startAnimating()
{
    if (m_animationImages.isEmpty())
        return;
    m_animating = true;
    m_animationStart = Clock::current().now();
    showFrame(0);
}

void ImageView::stopAnimating()
{
    m_timer->stop();
    if (!m_animating)
        return;
    m_animating = false;
    update();
}

void ImageView::showFrame(qint64 step)
{
    const qint64 count = m_animationImages.size();
    // step counts frames since the start across repeats. With 4 frames and a repeat count of 2 the
    // animation stops at step 8; a repeat count of 0 repeats forever.
    if (count == 0 || (m_repeatCount > 0 && step >= count * m_repeatCount)) {
        stopAnimating();
        return;
    }
    m_frame = int(step % count);
    update();
    // Frame k of the run is due at start + k * duration / count, so the sequence keeps its pace
    // whatever the rounding of single steps.
    const double perFrame = double(std::max<qint64>(1, animationDuration())) / double(count);
    // Example: 4 frames over 1000 ms give 250 ms each, so after step 2, step 3 is due at start +
    // 750, and the delay is measured from now. A duration below 1 ms counts as 1.
    const qint64 due = m_animationStart + qint64(std::llround((step + 1) * perFrame));
    m_timer->start(due - Clock::current().now(), false, [this, step] { showFrame(step + 1); });
}

QRectF ImageView::contentRect(ContentMode mode, const QSizeF& imageSize, const QRectF& bounds)
{
    // An empty image size or empty bounds returns the bounds unchanged.
    if (imageSize.isEmpty() || bounds.isEmpty())
        return bounds;
    QSizeF size = imageSize;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::ScaleAspectFit:
        // A 200 by 100 image in 100 by 100 bounds fits as 100 by 50 and fills as 200 by 100. The
        // overflow is clipped to the bounds in drawContent(); Center keeps the natural size.
        size = imageSize.scaled(bounds.size(), Qt::KeepAspectRatio);
        break;
    case ContentMode::ScaleAspectFill:
        size = imageSize.scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case ContentMode::Center:
        break;
    }
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

const QPixmap& ImageView::shownPicture() const
{
    // The still picture is used when not animating, or when the frame index is past the end of the
    // list.
    return m_animating && m_frame < m_animationImages.size() ? m_animationImages.at(m_frame) : m_image;
}

void ImageView::drawContent(QPainter& painter, const QRectF& bounds)
{
    const QPixmap& shown = shownPicture();
    if (shown.isNull())
        return;
    // The natural size is in points: the pixel size divided by the pixmap's device pixel ratio.
    const QSizeF natural = QSizeF(shown.size()) / shown.devicePixelRatio();
    const QRectF target = contentRect(m_contentMode, natural, bounds);
    // Bundled artwork drawn for the window's pixels.
    const QPixmap pixmap = Resources::forRatio(shown, devicePixelRatioF());
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    // A still picture is drawn each frame; the frames of an animation come once each in turn.
    if (m_animating)
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    else
        ScaledPicture::draw(painter, target, pixmap);
    painter.restore();
}
