#include "media/engine/MpvRenderThread.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

// libmpv's software renderer works fastest on lines and pictures aligned to 64 bytes.
constexpr qsizetype kAlignment = 64;

qsizetype alignUp(qsizetype value)
{
    return (value + kAlignment - 1) / kAlignment * kAlignment;
}

void freeAligned(void* data)
{
    std::free(data);
}

// Threads that were finished and may still be shutting their engine down. They are joined at
// process exit, so none is cut off inside libmpv.
struct Finished
{
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

struct FinishedThreads
{
    std::mutex lock;
    std::vector<Finished> threads;

    void add(std::thread thread, std::shared_ptr<std::atomic<bool>> done)
    {
        std::vector<Finished> ended;
        {
            std::lock_guard guard(lock);
            for (auto it = threads.begin(); it != threads.end();) {
                if (it->done->load()) {
                    ended.push_back(std::move(*it));
                    it = threads.erase(it);
                } else {
                    ++it;
                }
            }
            threads.push_back({std::move(thread), std::move(done)});
        }
        for (Finished& f : ended)
            f.thread.join();  // already past its last step: returns at once
    }

    void joinAll()
    {
        std::vector<Finished> all;
        {
            std::lock_guard guard(lock);
            all.swap(threads);
        }
        for (Finished& f : all)
            f.thread.join();
    }

    ~FinishedThreads() { joinAll(); }
};

FinishedThreads& finishedThreads()
{
    static FinishedThreads threads;
    return threads;
}

}  // namespace

std::shared_ptr<MpvRenderThread> MpvRenderThread::start(mpv_handle* mpv, mpv_render_context* render,
                                                        Wakeup frameWaiting)
{
    finishedThreads();  // made before any thread, so it is destroyed after they are all made
    std::shared_ptr<MpvRenderThread> self(new MpvRenderThread(mpv, render, std::move(frameWaiting)));
    auto done = std::make_shared<std::atomic<bool>>(false);
    self->m_thread = std::thread([self, done] {
        self->run();
        done->store(true);
    });
    // The thread keeps itself (and this object) alive until it ends; finish() hands the thread
    // to the list joined at exit.
    self->m_done = done;
    return self;
}

MpvRenderThread::MpvRenderThread(mpv_handle* mpv, mpv_render_context* render, Wakeup frameWaiting)
    : m_mpv(mpv)
    , m_render(render)
    , m_frameWaiting(std::move(frameWaiting))
{
    mpv_render_context_set_update_callback(m_render, &MpvRenderThread::updateCallback, this);
}

MpvRenderThread::~MpvRenderThread() = default;

void MpvRenderThread::updateCallback(void* self)
{
    // On libmpv's threads: no libmpv call here, only a note for the render thread.
    auto* thread = static_cast<MpvRenderThread*>(self);
    {
        std::lock_guard guard(thread->m_lock);
        thread->m_updatePending = true;
    }
    thread->m_changed.notify_one();
}

void MpvRenderThread::setFrameSize(QSize size)
{
    {
        std::lock_guard guard(m_lock);
        if (size == m_size)
            return;
        m_size = size;
        m_redrawPending = true;
    }
    m_changed.notify_one();
}

QImage MpvRenderThread::takeFrame(quint64* number)
{
    std::lock_guard guard(m_lock);
    if (number)
        *number = m_readyNumber;
    if (!m_readyIsNew)
        return {};
    m_readyIsNew = false;
    std::swap(m_shown, m_ready);
    return m_shown;
}

void MpvRenderThread::finish(std::shared_ptr<void> keepAlive)
{
    {
        std::lock_guard guard(m_lock);
        m_keepAlive = std::move(keepAlive);
        m_frameWaiting = nullptr;
        m_finishing = true;
    }
    m_changed.notify_one();
    finishedThreads().add(std::move(m_thread), m_done);
}

void MpvRenderThread::joinFinished()
{
    finishedThreads().joinAll();
}

void MpvRenderThread::run()
{
    for (;;) {
        bool update = false;
        bool redraw = false;
        QSize size;
        {
            std::unique_lock guard(m_lock);
            m_changed.wait(guard, [this] { return m_updatePending || m_redrawPending || m_finishing; });
            if (m_finishing)
                break;
            update = std::exchange(m_updatePending, false);
            redraw = std::exchange(m_redrawPending, false);
            size = m_size;
        }
        const bool frameWaiting = update && (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME);
        if (frameWaiting || (redraw && m_hasFrame))
            draw(size, frameWaiting && isNewVideoFrame());
    }
    // The render context goes before the handle, both on this thread.
    mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    mpv_render_context_free(m_render);
    m_render = nullptr;
    mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
    std::lock_guard guard(m_lock);
    m_keepAlive.reset();
}

bool MpvRenderThread::isNewVideoFrame()
{
    // What libmpv asks to render is a new frame of the video, or a redraw of what it shows (the
    // last frame again as the item stops at its end, say). Only the first kind is a new frame.
    mpv_render_frame_info info{};
    mpv_render_param param{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    if (mpv_render_context_get_info(m_render, param) < 0)
        return true;
    return (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) && !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
}

QImage MpvRenderThread::frameBuffer(QSize size)
{
    // The picture drawn into last time is reused unless the owner still holds it.
    if (m_drawing.size() == size && m_drawing.isDetached())
        return std::exchange(m_drawing, QImage());
    const qsizetype stride = alignUp(qsizetype(size.width()) * 4);
    void* data = std::aligned_alloc(kAlignment, size_t(alignUp(stride * size.height())));
    if (!data)
        return {};
    return QImage(static_cast<uchar*>(data), size.width(), size.height(), stride, QImage::Format_RGB32,
                  &freeAligned, data);
}

void MpvRenderThread::draw(QSize size, bool newFrame)
{
    // A new frame is drawn at its time (libmpv waits for it here, keeping pictures in step
    // with the sound); a redraw at a new size is drawn at once.
    int block = newFrame ? 1 : 0;
    if (size.isEmpty()) {
        // Nobody shows the picture: the frame is consumed without drawing.
        int skip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_render, params);
        m_hasFrame = true;
        return;
    }
    QImage frame = frameBuffer(size);
    if (frame.isNull())
        return;
    int dimensions[2] = {size.width(), size.height()};
    char format[] = "bgr0";
    size_t stride = size_t(frame.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, dimensions},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(m_render, params) < 0) {
        m_drawing = frame;
        return;
    }
    m_hasFrame = true;
    if (newFrame)
        ++m_drawn;
    publish(std::move(frame), m_drawn);
}

void MpvRenderThread::publish(QImage frame, quint64 number)
{
    // Under the lock, so that no wakeup runs once finish() has returned.
    std::lock_guard guard(m_lock);
    m_drawing = std::exchange(m_ready, std::move(frame));
    m_readyIsNew = true;
    m_readyNumber = number;
    if (m_frameWaiting)
        m_frameWaiting();
}
