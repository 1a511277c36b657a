#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>

class QPainter;
class QWidget;

// What lies over a video surface inside its overlay host (a player's bars, labels, loading
// animation), drawn as the window draws it, on a transparent picture of the surface's size in
// device pixels. A new frame is shown with this picture blended over it, so the widgets are drawn
// once per change of theirs, not once per frame.
//
// Only the host's own widgets are drawn into it. Frames cannot be shown this way (see
// allowsDirectFrames) while anything else lies over the surface (a screen, pop-up or toast above
// the player), or while an ancestor cuts the surface or draws it through an effect: the window's
// painting shows them then.
class VideoOverlay
{
public:
    explicit VideoOverlay(QWidget* surface);

    // The widget whose descendants may lie over the surface; null (the default) means the
    // surface's parent.
    void setHost(QWidget* host);
    QWidget* host() const;

    // Whether frames may be shown with this overlay: the surface is shown whole and drawn
    // directly, and nothing but the host's own widgets lies over it.
    bool allowsDirectFrames() const;

    // Draws the picture again from the widgets as they are now; the surface paints itself clear
    // meanwhile (isCapturing).
    void capture();
    bool isCapturing() const { return m_capturing; }
    // The parts of the surface that the host's widgets lie over, in device pixels.
    const QList<QRect>& coveredRects() const { return m_covered; }
    // The picture (ARGB32 premultiplied, device pixels); only its covered rectangles are drawn.
    const QImage& picture() const { return m_picture; }

    // Draws frame into painter (which draws in device pixels) with the overlay over it, the
    // surface's top-left corner at origin. A frame of another size than the surface's is scaled
    // to it (until one of the new size comes).
    void draw(QPainter& painter, const QImage& frame, QPoint origin) const;

private:
    QWidget* m_surface;
    QPointer<QWidget> m_host;
    QImage m_picture;
    QList<QRect> m_covered;
    bool m_capturing = false;
};
