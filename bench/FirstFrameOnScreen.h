#pragma once

#include "BenchApplication.h"
#include "EventLoopWait.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <optional>

// Watches for the first frame of the next item a player loads to reach the screen, and takes the
// time on a clock then. A surface's frame reaches the screen one of two ways (see VideoSurface):
// - put there directly as it is shown (into the window's backing store and flushed, or into the
//   frames' own X window): the surface says so when it tells of the frame (frameRendered, with
//   isShowingFramesDirectly true), and the window is not painted for it;
// - painted by the window (something lies over the surface, or the direct way is not ready): the
//   end of the window's next update, which paints and flushes it.
// Only a frame shown once that item is ready counts: after an item has been unloaded, the engine
// hands over a black picture before the next one has any (a new frame for the surface), which is
// not the item's first frame.
class FirstFrameOnScreen
{
public:
    FirstFrameOnScreen(MediaPlayer* player, VideoSurface* surface, const QElapsedTimer& clock)
        : m_itemBefore(player->itemId())
    {
        QObject::connect(player, &MediaPlayer::statusChanged, &m_context, [this, player, surface](MediaPlayer::Status s) {
            if (s == MediaPlayer::Status::ReadyToPlay && player->itemId() != m_itemBefore && !m_framesWhenReady)
                m_framesWhenReady = surface->framesRendered();
        });
        QObject::connect(surface, &VideoSurface::frameRendered, &m_context, [this, surface, &clock] {
            if (m_ms < 0 && itemFrameShown(surface) && surface->isShowingFramesDirectly()) {
                m_ms = clock.nsecsElapsed() / 1e6;
                m_direct = true;
            }
        });
        BenchApplication::instance()->whenPainted(
            surface, [this, surface] { return itemFrameShown(surface); },
            [this, &clock] {
                if (m_ms < 0)
                    m_ms = clock.nsecsElapsed() / 1e6;
            });
    }
    ~FirstFrameOnScreen() { BenchApplication::instance()->stopWatchingPaints(); }
    FirstFrameOnScreen(const FirstFrameOnScreen&) = delete;
    FirstFrameOnScreen& operator=(const FirstFrameOnScreen&) = delete;

    // Runs the event loop until the frame is on the screen (or, when given, until stop() holds):
    // the clock's milliseconds then, or -1 when it was not within timeoutMs.
    double wait(int timeoutMs, const std::function<bool()>& stop = {})
    {
        runEventsUntil([this, &stop] { return m_ms >= 0 || (stop && stop()); }, timeoutMs);
        return m_ms;
    }
    // Whether the frame went to the screen directly (false: the window painted it).
    bool wentDirectly() const { return m_direct; }

private:
    bool itemFrameShown(const VideoSurface* surface) const
    {
        return m_framesWhenReady && surface->framesRendered() > *m_framesWhenReady;
    }

    QObject m_context;
    quint64 m_itemBefore;
    std::optional<quint64> m_framesWhenReady;
    double m_ms = -1;
    bool m_direct = false;
};
