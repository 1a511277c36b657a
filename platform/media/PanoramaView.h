#pragma once

#include "media/MediaPlayer.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class VideoSurface;

// Shows a 360-degree (equirectangular) video of a MediaPlayer as a flat view into the sphere.
// The projection is the engine's own: the player's video filter becomes ffmpeg's v360, and the
// look direction changes while playing through filter commands, so no frame passes through code
// of ours. A player that stands still (paused, or at the end) decodes no frame a command could
// reach: there a turn sets the filter anew, and the engine filters the frame it shows again.
//
// Display mode 0 shows one picture; any other value two half-width pictures side by side, for
// viewing glasses. The projection renders outputHeight rows and as many columns as keep the
// view's shape, so the picture (or the two together) fills the view, each undistorted.
//
// Interaction mode 0 turns the view by dragging; any other value by turning the device, through
// its rotation sensor; dragging still turns it there too, so where there is no rotation sensor
// (said once in the log), or one that never moves, the motion mode keeps its value and turns the
// view by dragging.
class PanoramaView : public QWidget
{
    Q_OBJECT
public:
    explicit PanoramaView(QWidget* parent = nullptr);
    ~PanoramaView() override;

    // The player whose video this shows (not owned). Its video filter is set to the projection.
    void setPlayer(MediaPlayer* player);
    MediaPlayer* player() const { return m_player; }
    VideoSurface* surface() const { return m_surface; }

    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }
    // 0 and 1 alternate.
    void switchDisplayMode();
    void setInteractiveMode(int mode);
    int interactiveMode() const { return m_interactiveMode; }
    void switchInteractiveMode();
    // A rotation sensor is connected (motion mode on a device that has one).
    bool isUsingMotion() const { return m_sensor != nullptr; }

    // The look direction in degrees: yaw (to the right) within (-180, 180], pitch (up) within
    // [-90, 90].
    double yaw() const { return m_yaw; }
    double pitch() const { return m_pitch; }
    void setLook(double yaw, double pitch);
    // The horizontal field of view of one picture, in degrees.
    double horizontalFov() const;
    double verticalFov() const { return verticalFovDegrees; }
    // The pixels the projection renders for one picture (the surface scales the frame to its size).
    QSize pictureSize() const { return pictureSizeFor(m_displayMode, size()); }

    // The pixels of one picture for a display mode and a view of that size (16:9 while it has none).
    static QSize pictureSizeFor(int displayMode, QSize viewSize);
    // The horizontal field of view of a picture of that size, in degrees.
    static double horizontalFovFor(QSize pictureSize);
    // The filter chain for a display mode, a look direction and the size of one picture.
    static QString filterChain(int displayMode, double yaw, double pitch, QSize pictureSize);

    static constexpr double verticalFovDegrees = 60;
    static constexpr int outputHeight = 720;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyFilter();
    void sendLook();
    void playbackRestarted();
    void rateChanged(double rate);
    void updateSensor();
    void readSensor(double x, double z);

    QPointer<MediaPlayer> m_player;
    VideoSurface* m_surface = nullptr;
    std::unique_ptr<QObject> m_sensor;
    int m_displayMode = 0;
    int m_interactiveMode = 0;
    double m_yaw = 0;
    double m_pitch = 0;
    // What the chain last given to the player was built with.
    QPointF m_chainLook;
    QSize m_chainPicture;
    // A chain set while the player stood still, whose frame the engine has not shown again yet,
    // and a turn made meanwhile that waits for it.
    bool m_redrawing = false;
    bool m_turnWaiting = false;
    bool m_dragging = false;
    QPointF m_lastDrag;
    bool m_saidNoSensor = false;
    std::optional<QPointF> m_lastDevice;
};
