#pragma once

#include "media/FramePresenter.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

struct xcb_connection_t;

// Shows a video surface's frames in an X window of its own: a child window covering the surface,
// into which each frame, with the overlay blended in, is put from shared memory (MIT-SHM). No
// widget is painted for a frame and no round trip to the X server is waited for: of two pictures
// in shared memory, one is written while the server reads the other, and a picture is written
// again only once the server has answered a request sent after it was put.
//
// The window takes no input (clicks reach the widgets under it) and is shown only while frames go
// this way; when the server shows it again (exposed), the last frame is put again. Its place and
// size on the server follow the surface's in pixels, whatever the window's scale.
//
// Qt never paints the window on the screen; into a picture taken of the widgets (a grab of the
// window) it paints the last frame, as the surface would, so that the picture shows the video as
// the screen does, except while the surface's overlay is drawn (shownInPictures false).
class X11VideoWindow final : public QWidget, public FramePresenter
{
    Q_OBJECT
public:
    // A window for surface, or null when the program is not on an X display, or the display
    // cannot take pictures from shared memory in the layout of a Format_RGB32 image.
    static std::unique_ptr<X11VideoWindow> create(QWidget* surface, std::function<bool()> shownInPictures = {});
    ~X11VideoWindow() override;

    bool isReady() const override { return !m_failed; }
    bool present(const QImage& frame, const VideoOverlay& overlay) override;
    void stop() override;
    bool hidesWindowPainting() const override { return true; }

    // Painted by the X server from shared memory, never by Qt.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Picture
    {
        quint32 segment = 0;
        uchar* data = nullptr;
        QImage image;
        // The request sent after the picture was put; answered, the server has read it.
        unsigned int fence = 0;
        bool fenced = false;
    };

    X11VideoWindow(QWidget* surface, xcb_connection_t* connection, std::function<bool()> shownInPictures);
    bool setUp();
    bool makePictures(QSize size);
    void freePictures();
    void waitUntilRead(Picture& picture);
    void put(Picture& picture);
    // Puts the window over the surface, pixels large.
    void placeOver(QSize pixels);
    // Gives this widget the surface's rectangle again, without moving the window on the server.
    void keepOverSurface();

    QWidget* m_surface;
    xcb_connection_t* m_connection;
    std::function<bool()> m_shownInPictures;
    // The last frame put (shared with the surface, which holds it too).
    QImage m_frame;
    quint8 m_depth = 0;
    quint32 m_gc = 0;
    quint32 m_gcWindow = 0;
    std::array<Picture, 2> m_pictures;
    QSize m_size;
    int m_next = 0;
    int m_shown = -1;
    bool m_failed = false;
};
