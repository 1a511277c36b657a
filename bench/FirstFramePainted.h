#pragma once

#include "BenchApplication.h"
#include "EventLoopWait.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"

#include <QElapsedTimer>
#include <QObject>

#include <optional>

// Watches for the first frame of the next item a player loads to be painted in the window of its
// surface, and takes the time on a clock then. Only a frame shown once that item is ready counts:
// after an item has been unloaded, the engine hands over a black picture before the next one has
// any (a new frame for the surface), which is not the item's first frame.
class FirstFramePainted
{
public:
    FirstFramePainted(MediaPlayer* player, VideoSurface* surface, const QElapsedTimer& clock)
        : m_itemBefore(player->itemId())
    {
        QObject::connect(player, &MediaPlayer::statusChanged, &m_context, [this, player, surface](MediaPlayer::Status s) {
            if (s == MediaPlayer::Status::ReadyToPlay && player->itemId() != m_itemBefore && !m_framesWhenReady)
                m_framesWhenReady = surface->framesRendered();
        });
        BenchApplication::instance()->whenPainted(
            surface, [this, surface] { return m_framesWhenReady && surface->framesRendered() > *m_framesWhenReady; },
            [this, &clock] { m_ms = clock.nsecsElapsed() / 1e6; });
    }
    ~FirstFramePainted() { BenchApplication::instance()->stopWatchingPaints(); }
    FirstFramePainted(const FirstFramePainted&) = delete;
    FirstFramePainted& operator=(const FirstFramePainted&) = delete;

    // Runs the event loop until the frame has been painted: the clock's milliseconds then, or -1
    // when it was not painted within timeoutMs.
    double wait(int timeoutMs)
    {
        runEventsUntil([this] { return m_ms >= 0; }, timeoutMs);
        return m_ms;
    }

private:
    QObject m_context;
    quint64 m_itemBefore;
    std::optional<quint64> m_framesWhenReady;
    double m_ms = -1;
};
