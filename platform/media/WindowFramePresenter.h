#pragma once

#include "media/FramePresenter.h"

#include <QPointer>

class QWidget;

// Shows frames by drawing them, with the overlay, straight into the window's backing store where
// the surface lies and flushing that part of it: the window's widgets are not painted again. The
// window paints the surface itself as before whenever it repaints that part, with the same frame.
//
// For any window drawn in software (the offscreen platform, Wayland, an X display without shared
// memory); a window composed by OpenGL (one that holds a GPU-drawn view) is left to its painting.
class WindowFramePresenter final : public FramePresenter
{
public:
    explicit WindowFramePresenter(QWidget* surface);

    bool isReady() const override;
    bool present(const QImage& frame, const VideoOverlay& overlay) override;
    void stop() override {}
    bool hidesWindowPainting() const override { return false; }

private:
    QWidget* m_surface;
};
