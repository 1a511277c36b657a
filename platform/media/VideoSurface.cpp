#include "media/VideoSurface.h"

#include "media/MediaPlayer.h"
#include "media/WindowFramePresenter.h"
#include "media/X11VideoWindow.h"

#include <QEvent>
#include <QPainter>

namespace {

std::unique_ptr<FramePresenter> makePresenter(QWidget* surface, std::function<bool()> shownInPictures)
{
    if (std::unique_ptr<FramePresenter> x11 = X11VideoWindow::create(surface, std::move(shownInPictures)))
        return x11;
    return std::make_unique<WindowFramePresenter>(surface);
}

}  // namespace

VideoSurface::VideoSurface(QWidget* parent)
    : QWidget(parent)
    , m_overlay(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_overlayTimer.setSingleShot(true);
    m_overlayTimer.setInterval(overlayWaitMs);
    connect(&m_overlayTimer, &QTimer::timeout, this, &VideoSurface::overlayChanged);
}

VideoSurface::~VideoSurface()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_presenter.reset();
    if (m_player && isVisible())
        m_player->setFrameSize({});
}

MediaPlayer* VideoSurface::player() const
{
    return m_player;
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
    stopPresenting();
    if (player) {
        m_frameNumber = player->frameNumber();
        m_frameConnection = connect(player, &MediaPlayer::frameReady, this, &VideoSurface::showNewFrame);
    }
    askForFrames();
    update();
}

void VideoSurface::setOverlayHost(QWidget* host)
{
    m_overlay.setHost(host);
    m_overlayStale = true;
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
    // The window's scale changed (the surface keeps its size in points): while frames go
    // straight to the screen the window's painting, which would see it, does not reach here.
    if (pixelSize() != m_askedSize)
        askForFrames();
    const QImage frame = m_player->currentFrame();
    if (frame.isNull())
        return;
    // Shared with the player and the render thread, never changed here: a change (even of its
    // pixel ratio) would copy the whole picture.
    m_image = frame;
    const bool newFrame = m_player->frameNumber() != m_frameNumber;
    m_frameNumber = m_player->frameNumber();
    if (!presentDirectly())
        update();
    if (newFrame) {
        ++m_frames;
        emit frameRendered();
    }
}

bool VideoSurface::presentDirectly()
{
    if (m_image.isNull())
        return false;
    watchWindow();
    if (!m_presenter)
        m_presenter = makePresenter(this, [this] { return !m_overlay.isCapturing(); });
    if (!m_presenter->isReady() || !m_overlay.allowsDirectFrames()) {
        stopPresenting();
        return false;
    }
    if (m_overlayStale) {
        m_overlay.capture();
        m_overlayStale = false;
    }
    if (!m_presenter->present(m_image, m_overlay)) {
        stopPresenting();
        return false;
    }
    m_presenting = true;
    m_overlayTimer.stop();
    return true;
}

void VideoSurface::stopPresenting()
{
    if (!m_presenting)
        return;
    m_presenting = false;
    m_presenter->stop();
    // What the window holds under the surface may be older than the frame.
    update();
}

void VideoSurface::watchWindow()
{
    QWidget* top = window();
    if (top == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
    m_overlayStale = true;
}

bool VideoSurface::eventFilter(QObject* watched, QEvent* event)
{
    // The window repaints what changed: what lies over the surface may have. Where the frames'
    // own window hides the window's painting, the frame is shown again with it; and a frame
    // the window painted (something else lay over it) goes straight to the screen again once
    // nothing does. Not at once: a new frame coming meanwhile brings the change (the bars'
    // loaded share changes many times a second while playing), and only without one (paused,
    // or waiting for data) is the last frame shown again.
    if (watched == m_watchedWindow && event->type() == QEvent::UpdateRequest) {
        m_overlayStale = true;
        if (m_player && isVisible() && pixelSize() != m_askedSize)
            askForFrames();
        const bool showAgain = m_presenting ? m_presenter->hidesWindowPainting() : m_presenter && !m_image.isNull();
        if (showAgain && !m_overlayTimer.isActive())
            m_overlayTimer.start();
    }
    return QWidget::eventFilter(watched, event);
}

void VideoSurface::overlayChanged()
{
    const bool wasPresenting = m_presenting;
    if (!presentDirectly() && wasPresenting)
        update();
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_overlay.isCapturing()) {
        // Drawing what lies over the surface: the surface itself is left out.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(rect(), Qt::transparent);
        return;
    }
    ++m_windowPaints;
    // The window's scale changed (the surface keeps its size in points): pictures at the new
    // pixel size from now on.
    if (m_player && pixelSize() != m_askedSize)
        askForFrames();
    // Under the frames' own window (X11VideoWindow) the window does not paint the surface.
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
    m_overlayStale = true;
    // A paused player redraws its frame at the new size too.
    askForFrames();
    update();
}

void VideoSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_overlayStale = true;
    askForFrames();
}

void VideoSurface::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopPresenting();
    askForFrames();
}
