#include "media/PanoramaView.h"

#include "base/Log.h"
#include "base/ModuleLoader.h"
#include "media/MediaPlayer.h"
#include "media/RotationSensorFactory.h"
#include "media/VideoSurface.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The filter the look commands go to; this libmpv routes filter commands by "all", not by label.
const QString kCommandTarget = QStringLiteral("all");

double wrapYaw(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped > 180)
        wrapped -= 360;
    else if (wrapped <= -180)
        wrapped += 360;
    return wrapped;
}

QString degrees(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

PanoramaView::PanoramaView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("panoramaView"));
    m_surface = new VideoSurface(this);
    m_surface->setObjectName(QStringLiteral("panoramaSurface"));
    // Drags are the view's: the surface only shows the picture.
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

PanoramaView::~PanoramaView() = default;

void PanoramaView::setPlayer(MediaPlayer* player)
{
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    m_redrawing = false;
    m_turnWaiting = false;
    m_surface->setPlayer(player);
    if (!player)
        return;
    // Commands reach only a playing filter; a new item starts from the chain, then gets the look.
    connect(player, &MediaPlayer::statusChanged, this, [this](MediaPlayer::Status status) {
        m_redrawing = false;
        m_turnWaiting = false;
        if (status == MediaPlayer::Status::ReadyToPlay && m_chainLook != QPointF(m_yaw, m_pitch))
            sendLook();
    });
    connect(player, &MediaPlayer::playbackRestarted, this, &PanoramaView::playbackRestarted);
    connect(player, &MediaPlayer::rateChanged, this, &PanoramaView::rateChanged);
    applyFilter();
}

QSize PanoramaView::pictureSizeFor(int displayMode, QSize viewSize)
{
    const double aspect = viewSize.isEmpty() ? 16.0 / 9.0 : double(viewSize.width()) / viewSize.height();
    const int pictures = displayMode == 0 ? 1 : 2;
    // Even widths, as the frame's colour planes are half as wide as its picture.
    const int width = 2 * std::max(1, int(std::lround(outputHeight * aspect / pictures / 2)));
    return {width, outputHeight};
}

double PanoramaView::horizontalFovFor(QSize pictureSize)
{
    const double aspect = double(pictureSize.width()) / pictureSize.height();
    const double halfV = verticalFovDegrees / 2 * std::numbers::pi / 180;
    return 2 * std::atan(std::tan(halfV) * aspect) * 180 / std::numbers::pi;
}

QString PanoramaView::filterChain(int displayMode, double yaw, double pitch, QSize pictureSize)
{
    QString v360 = QStringLiteral("v360=e:flat");
    // Side by side, w and h are one picture's: the frame is twice as wide.
    if (displayMode != 0)
        v360 += QStringLiteral(":out_stereo=sbs");
    v360 += QStringLiteral(":yaw=%1:pitch=%2:h_fov=%3:v_fov=%4:w=%5:h=%6")
                .arg(degrees(yaw), degrees(pitch), degrees(horizontalFovFor(pictureSize)),
                     degrees(verticalFovDegrees))
                .arg(pictureSize.width())
                .arg(pictureSize.height());
    return QStringLiteral("@look:lavfi=[%1]").arg(v360);
}

double PanoramaView::horizontalFov() const
{
    return horizontalFovFor(pictureSize());
}

void PanoramaView::applyFilter()
{
    if (!m_player)
        return;
    m_chainLook = QPointF(m_yaw, m_pitch);
    m_chainPicture = pictureSize();
    m_player->setVideoFilter(filterChain(m_displayMode, m_yaw, m_pitch, m_chainPicture), this, [this](bool accepted) {
        // A refused chain redraws nothing.
        if (!accepted)
            m_redrawing = m_turnWaiting = false;
    });
}

void PanoramaView::sendLook()
{
    if (!m_player)
        return;
    if (m_player->status() != MediaPlayer::Status::ReadyToPlay) {
        applyFilter();
        return;
    }
    if (m_player->rate() > 0) {
        // The next frame shows it.
        m_player->sendFilterCommand(kCommandTarget, QStringLiteral("yaw"), degrees(m_yaw));
        m_player->sendFilterCommand(kCommandTarget, QStringLiteral("pitch"), degrees(m_pitch));
        return;
    }
    // Standing still, the engine shows its frame again through a new chain. One such redraw at a
    // time: turns made meanwhile wait for its picture, so a drag does not keep restarting it.
    if (m_redrawing) {
        m_turnWaiting = true;
        return;
    }
    m_redrawing = true;
    applyFilter();
}

void PanoramaView::playbackRestarted()
{
    if (!m_player || m_player->status() != MediaPlayer::Status::ReadyToPlay)
        return;
    if (m_redrawing) {
        // The redrawn frame is shown; a turn that waited goes now.
        m_redrawing = false;
        if (std::exchange(m_turnWaiting, false))
            sendLook();
        return;
    }
    // After a seek the engine filters from the chain again: a look sent by commands since is
    // sent again.
    if (m_chainLook != QPointF(m_yaw, m_pitch))
        sendLook();
}

void PanoramaView::rateChanged(double rate)
{
    if (!(rate > 0))
        return;
    // Playing again: commands reach the frames to come, so nothing waits for a redraw.
    m_redrawing = false;
    if (std::exchange(m_turnWaiting, false))
        sendLook();
}

void PanoramaView::setLook(double yaw, double pitch)
{
    yaw = wrapYaw(yaw);
    pitch = std::clamp(pitch, -90.0, 90.0);
    if (yaw == m_yaw && pitch == m_pitch)
        return;
    m_yaw = yaw;
    m_pitch = pitch;
    sendLook();
}

void PanoramaView::setDisplayMode(int mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    applyFilter();
}

void PanoramaView::switchDisplayMode()
{
    setDisplayMode(m_displayMode == 0 ? 1 : 0);
}

void PanoramaView::setInteractiveMode(int mode)
{
    m_interactiveMode = mode;
    updateSensor();
}

void PanoramaView::switchInteractiveMode()
{
    setInteractiveMode(m_interactiveMode == 0 ? 1 : 0);
}

void PanoramaView::updateSensor()
{
    if (m_interactiveMode == 0) {
        m_sensor.reset();
        m_lastDevice.reset();
        return;
    }
    if (m_sensor)
        return;
    auto* sensors = ModuleLoader::load<RotationSensorFactory>(QStringLiteral("sensors"));
    m_sensor = sensors ? sensors->start([this](double x, double z) { readSensor(x, z); }) : nullptr;
    if (!m_sensor && !m_saidNoSensor) {
        m_saidNoSensor = true;
        yLog() << "PanoramaView: no rotation sensor; the motion mode turns the view by dragging";
    }
}

void PanoramaView::readSensor(double x, double z)
{
    // Held up in front of the eyes: turning about the vertical axis looks around, tilting the
    // top towards or away looks up or down. The view follows the device's turns from where it
    // looks (a drag may have moved it), so a sensor that stands still changes nothing.
    const QPointF device(-z, x);
    if (m_lastDevice)
        setLook(m_yaw + wrapYaw(device.x() - m_lastDevice->x()), m_pitch + (device.y() - m_lastDevice->y()));
    m_lastDevice = device;
}

void PanoramaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_surface->setGeometry(rect());
    // The picture keeps the view's shape.
    if (m_player && pictureSize() != m_chainPicture)
        applyFilter();
}

void PanoramaView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_lastDrag = event->position();
    event->accept();
}

void PanoramaView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->position() - m_lastDrag;
    m_lastDrag = event->position();
    // The picture follows the finger: the degrees one screen point spans in a shown picture.
    const QSize picture = pictureSize();
    const QSize frame(m_displayMode == 0 ? picture.width() : 2 * picture.width(), picture.height());
    const QSizeF shown = QSizeF(frame).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    if (shown.isEmpty())
        return;
    const double pictureWidth = shown.width() * picture.width() / frame.width();
    setLook(m_yaw - delta.x() * horizontalFov() / pictureWidth,
            m_pitch + delta.y() * verticalFovDegrees / shown.height());
    event->accept();
}

void PanoramaView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    event->accept();
}
