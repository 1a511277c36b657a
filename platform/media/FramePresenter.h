#pragma once

class QImage;
class VideoOverlay;

// A way for a video surface to show each new frame where it lies in its window, with what lies
// over it blended in, without painting the window's widgets again.
class FramePresenter
{
public:
    virtual ~FramePresenter() = default;

    // Whether frames can be shown this way now.
    virtual bool isReady() const = 0;
    // Shows frame (scaled to the surface when its size differs) with the overlay over it; false
    // when it could not, and the window's painting must show it.
    virtual bool present(const QImage& frame, const VideoOverlay& overlay) = 0;
    // Frames are shown through the window's painting again.
    virtual void stop() = 0;
    // Whether what the window paints under the surface is hidden while frames are shown this way:
    // a change of what lies over the surface then needs the frame shown again.
    virtual bool hidesWindowPainting() const = 0;
};
