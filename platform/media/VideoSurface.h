#pragma once

#include "media/VideoOverlay.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class FramePresenter;
class MediaPlayer;

// Shows the video of a MediaPlayer: while the surface is visible the player's frames are drawn
// at its size in device pixels (aspect kept, black bars around) on the engine's render thread. The
// player owns the rendering, so the surface can be moved to another parent (a full-screen
// container and back) while the item goes on playing; while it is hidden nothing is drawn for it.
//
// Each new frame goes to the screen without the window's widgets being painted again: with what
// lies over the surface inside its overlay host (a player's bars, say) blended over it, as that
// was last drawn (see VideoOverlay). On an X display with shared memory it is put into a window of
// its own (X11VideoWindow), with no round trip to the X server; elsewhere it is drawn straight into
// the window's backing store (WindowFramePresenter). While something else lies over the surface,
// or an ancestor cuts it, the window paints each frame as it paints any widget.
class VideoSurface : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    // The player whose frames this shows (not owned; null shows black).
    void setPlayer(MediaPlayer* player);
    MediaPlayer* player() const;

    // The widget whose descendants may lie over the surface while frames go straight to the
    // screen (null, the default: the surface's parent).
    void setOverlayHost(QWidget* host);

    // New video frames shown so far (redraws of the same frame after a resize not counted).
    quint64 framesRendered() const { return m_frames; }
    // A copy of the picture now shown; null before the first frame.
    QImage currentFrame() const;
    // Whether the last frame went to the screen without the window being painted.
    bool isShowingFramesDirectly() const { return m_presenting; }
    // The window's paintings of the surface so far.
    quint64 windowPaints() const { return m_windowPaints; }

signals:
    void frameRendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNewFrame();
    void askForFrames();
    QSize pixelSize() const;
    // Shows the frame without painting the window; false when the window must paint it.
    bool presentDirectly();
    void stopPresenting();
    // What lies over the surface may have changed (the window repainted): the frame shown again
    // with it where the window's own painting is hidden, or straight to the screen again where
    // the window painted it.
    void overlayChanged();
    void watchWindow();

    QPointer<MediaPlayer> m_player;
    QMetaObject::Connection m_frameConnection;
    QImage m_image;
    QSize m_askedSize;
    quint64 m_frames = 0;
    quint64 m_frameNumber = 0;
    quint64 m_windowPaints = 0;

    VideoOverlay m_overlay;
    std::unique_ptr<FramePresenter> m_presenter;
    QPointer<QWidget> m_watchedWindow;
    bool m_overlayStale = true;
    // How long a change over the surface waits for a new frame to bring it.
    static constexpr int overlayWaitMs = 50;
    QTimer m_overlayTimer;
    bool m_presenting = false;
};
