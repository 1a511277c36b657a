#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class MediaPlayer;

// Shows the video of a MediaPlayer: while the surface is visible the player's frames are drawn
// at its size in device pixels (aspect kept, black bars around) on the engine's render thread, and
// each new one is painted here as it is, once. The player owns the rendering, so the surface can be moved to another parent (a
// full-screen container and back) while the item goes on playing; while it is hidden nothing is
// drawn for it.
class VideoSurface : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    // The player whose frames this shows (not owned; null shows black).
    void setPlayer(MediaPlayer* player);
    MediaPlayer* player() const { return m_player; }

    // New video frames shown so far (redraws of the same frame after a resize not counted).
    quint64 framesRendered() const { return m_frames; }
    // A copy of the picture now shown; null before the first frame.
    QImage currentFrame() const;

signals:
    void frameRendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showNewFrame();
    void askForFrames();
    QSize pixelSize() const;

    QPointer<MediaPlayer> m_player;
    QMetaObject::Connection m_frameConnection;
    QImage m_image;
    QSize m_askedSize;
    quint64 m_frames = 0;
    quint64 m_frameNumber = 0;
};
