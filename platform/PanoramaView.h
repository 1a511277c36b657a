#pragma once

#include "MediaPlayer.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class VideoSurface;

// Shows a 360-degree (equirectangular) video of a MediaPlayer as a flat view into the sphere.
// The projection is the engine's own: the player's video filter becomes ffmpeg's v360, and the
// look direction and field of view change while playing through filter commands, so no frame
// passes through code of ours.
//
// Display mode 0 shows one picture; any other value two half-width pictures side by side, for
// viewing glasses. Interaction mode 0 turns the view by dragging; any other value by turning the
// device, through its rotation sensor; dragging still turns it there too, so where there is no
// rotation sensor (said once in the log), or one that never moves, the motion mode keeps its
// value and turns the view by dragging.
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

    // The filter chain for a display mode and a look direction.
    static QString filterChain(int displayMode, double yaw, double pitch);

    static constexpr double verticalFovDegrees = 60;
    // The pixels the projection renders (the surface scales them to its size).
    static constexpr int outputWidth = 1280;
    static constexpr int outputHeight = 720;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyFilter();
    void sendLook();
    void updateSensor();
    void readSensor(double x, double z);

    QPointer<MediaPlayer> m_player;
    VideoSurface* m_surface = nullptr;
    std::unique_ptr<QObject> m_sensor;
    int m_displayMode = 0;
    int m_interactiveMode = 0;
    double m_yaw = 0;
    double m_pitch = 0;
    bool m_dragging = false;
    QPointF m_lastDrag;
    bool m_saidNoSensor = false;
    std::optional<QPointF> m_lastDevice;
};
