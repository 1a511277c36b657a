#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class MediaPlayer;

// Shows the video of a MediaPlayer: each new frame is rendered by libmpv's software renderer
// into a picture the size of the widget (aspect kept, black bars around) and painted. The
// player owns the rendering, so the surface can be moved to another parent (a full-screen
// container and back) while the item goes on playing; while it is hidden it renders nothing.
class VideoSurface : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    // The player whose frames this shows (not owned; null shows black).
    void setPlayer(MediaPlayer* player);
    MediaPlayer* player() const { return m_player; }

    // New video frames shown so far (re-renders of the same frame after a resize not counted).
    quint64 framesRendered() const { return m_frames; }
    // A copy of the picture now shown; null before the first frame.
    QImage currentFrame() const;

signals:
    void frameRendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct FreeBuffer
    {
        void operator()(unsigned char* data) const;
    };

    void showNewFrame();
    bool renderInto();

    QPointer<MediaPlayer> m_player;
    QMetaObject::Connection m_frameConnection;
    std::unique_ptr<unsigned char, FreeBuffer> m_buffer;
    QImage m_image;  // a view on m_buffer
    quint64 m_frames = 0;
};
