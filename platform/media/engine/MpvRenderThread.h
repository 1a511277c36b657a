#pragma once

#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

// The thread that draws an engine's frames: libmpv's software renderer runs here, and only
// here, so the owner's thread never makes a render call and this thread makes no other libmpv
// call while it renders. Frames are drawn into one of three pictures: the one being drawn, the
// newest finished one and the one the owner shows, so no picture is written while it is shown.
//
// It also shuts the engine down: after finish() it frees the render context and destroys the
// libmpv handle, away from the owner's thread, and then ends.
class MpvRenderThread
{
public:
    using Wakeup = std::function<void()>;

    // Takes over the render context; the handle is destroyed by this thread once finish() is
    // called. frameWaiting runs on this thread each time a new frame is ready.
    static std::shared_ptr<MpvRenderThread> start(mpv_handle* mpv, mpv_render_context* render,
                                                  Wakeup frameWaiting);
    ~MpvRenderThread();

    void setFrameSize(QSize size);
    QImage takeFrame(quint64* number);
    // Drops the wakeup, then frees the render context and destroys the handle on the thread;
    // keepAlive is released after the handle.
    void finish(std::shared_ptr<void> keepAlive);
    // Waits for every thread that was finished and is still shutting down (at process exit).
    static void joinFinished();

private:
    MpvRenderThread(mpv_handle* mpv, mpv_render_context* render, Wakeup frameWaiting);
    static void updateCallback(void* self);
    void run();
    bool isNewVideoFrame();
    void draw(QSize size, bool newFrame);
    void publish(QImage frame, quint64 number);
    QImage frameBuffer(QSize size);

    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_done;
    std::shared_ptr<void> m_keepAlive;  // guarded by m_lock until finishing

    std::mutex m_lock;
    std::condition_variable m_changed;
    Wakeup m_frameWaiting;      // guarded by m_lock
    bool m_updatePending = false;
    bool m_redrawPending = false;
    bool m_finishing = false;
    QSize m_size;               // guarded by m_lock
    QImage m_ready;             // the newest finished frame, guarded by m_lock
    bool m_readyIsNew = false;
    quint64 m_readyNumber = 0;  // guarded by m_lock
    QImage m_shown;             // what the owner took last, guarded by m_lock

    // Only the render thread touches these.
    QImage m_drawing;
    bool m_hasFrame = false;
    quint64 m_drawn = 0;
};
