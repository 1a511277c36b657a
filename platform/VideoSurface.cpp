/*
 * Shows a MediaPlayer's frames by having the player draw each one into a buffer this widget owns,
 * then painting that buffer. When the player signals a new frame, the widget checks it is visible
 * and asks the player to render into the buffer. The buffer is sized to the widget in device
 * pixels and wrapped by a QImage that shares its memory. It is reallocated only when that size
 * changes, and a resize re-renders the current picture.
 */
#include "VideoSurface.h"

#include "MediaPlayer.h"

#include <QPainter>

#include <cstdlib>
#include <cstring>

namespace {

// libmpv's software renderer works fastest on lines and buffers aligned to 64 bytes.
constexpr qsizetype kAlignment = 64;

qsizetype alignUp(qsizetype value)
{
    // Rounds up to a multiple of 64, e.g. a 1921-pixel line of 7684 bytes becomes (7684 + 63) / 64
    // * 64 = 7744.
    return (value + kAlignment - 1) / kAlignment * kAlignment;
}

}  // namespace

void VideoSurface::FreeBuffer::operator()(unsigned char* data) const
{
    // Pairs with the std::aligned_alloc in renderInto.
    std::free(data);
}

VideoSurface::VideoSurface(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

VideoSurface::~VideoSurface() = default;

void VideoSurface::setPlayer(MediaPlayer* player)
{
    if (player == m_player)
        return;
    disconnect(m_frameConnection);
    m_player = player;
    // Dropping the picture makes paintEvent show black and keeps resizeEvent from re-rendering
    // until the new player sends a frame.
    m_image = QImage();
    if (player)
        m_frameConnection = connect(player, &MediaPlayer::frameReady, this, &VideoSurface::showNewFrame);
    update();
}

QImage VideoSurface::currentFrame() const
{
    // m_image shares m_buffer, which the next render overwrites, so callers get their own pixels.
    return m_image.copy();
}

void VideoSurface::showNewFrame()
{
    // A hidden surface renders nothing and counts nothing.
    if (!isVisible())
        return;
    if (!renderInto())
        return;
    ++m_frames;
    update();
    emit frameRendered();
}

bool VideoSurface::renderInto()
{
    if (!m_player)
        return false;
    const qreal ratio = devicePixelRatioF();
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    if (size.isEmpty())
        return false;
    if (m_image.size() != size) {
        const qsizetype stride = alignUp(qsizetype(size.width()) * 4);
        auto* data = static_cast<unsigned char*>(
            std::aligned_alloc(kAlignment, size_t(alignUp(stride * size.height()))));
        if (!data)
            return false;
        std::memset(data, 0, size_t(stride * size.height()));  // black until the frame lands
        m_buffer.reset(data);
        m_image = QImage(data, size.width(), size.height(), stride, QImage::Format_RGBX8888);
        m_image.setDevicePixelRatio(ratio);
    }
    // A false answer leaves the frame uncounted and unpainted in showNewFrame.
    return m_player->renderFrame(m_buffer.get(), size, m_image.bytesPerLine());
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_image);
}

void VideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Show the current picture at the new size at once (a paused player sends no new frame).
    if (isVisible() && m_player && !m_image.isNull())
        renderInto();
    update();
}
