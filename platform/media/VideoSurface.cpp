#include "media/VideoSurface.h"

#include "media/MediaPlayer.h"

#include <QPainter>

VideoSurface::VideoSurface(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

VideoSurface::~VideoSurface()
{
    if (m_player && isVisible())
        m_player->setFrameSize({});
}

void VideoSurface::setPlayer(MediaPlayer* player)
{
    if (player == m_player)
        return;
    disconnect(m_frameConnection);
    if (m_player && isVisible())
        m_player->setFrameSize({});
    m_player = player;
    m_image = QImage();
    if (player) {
        m_frameNumber = player->frameNumber();
        m_frameConnection = connect(player, &MediaPlayer::frameReady, this, &VideoSurface::showNewFrame);
    }
    askForFrames();
    update();
}

QImage VideoSurface::currentFrame() const
{
    return m_image.copy();
}

void VideoSurface::askForFrames()
{
    if (!m_player)
        return;
    // Pictures are drawn only for a surface that can be seen, at its size in device pixels.
    m_askedSize = isVisible() ? pixelSize() : QSize();
    m_player->setFrameSize(m_askedSize);
}

QSize VideoSurface::pixelSize() const
{
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void VideoSurface::showNewFrame()
{
    if (!m_player || !isVisible())
        return;
    const QImage frame = m_player->currentFrame();
    if (frame.isNull())
        return;
    // Shared with the player and the render thread, never changed here: a change (even of its
    // pixel ratio) would copy the whole picture.
    m_image = frame;
    const bool newFrame = m_player->frameNumber() != m_frameNumber;
    m_frameNumber = m_player->frameNumber();
    update();
    if (newFrame) {
        ++m_frames;
        emit frameRendered();
    }
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    // The window's scale changed (the surface keeps its size in points): pictures at the new
    // pixel size from now on.
    if (m_player && pixelSize() != m_askedSize)
        askForFrames();
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else if (m_image.size() == pixelSize()) {
        // Drawn in device pixels, so that the picture is copied into the window pixel for pixel
        // at any scale, not resampled.
        const qreal scale = devicePixelRatioF();
        painter.scale(1 / scale, 1 / scale);
        painter.drawImage(0, 0, m_image);
    } else {
        painter.drawImage(rect(), m_image);  // until the picture at the new size arrives
    }
}

void VideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A paused player redraws its frame at the new size too.
    askForFrames();
    update();
}

void VideoSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    askForFrames();
}

void VideoSurface::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    askForFrames();
}
