#pragma once

#include "media/MediaEngine.h"
#include "media/MediaEngineFactory.h"

#include <memory>
#include <mutex>

struct mpv_handle;
class MpvRenderThread;

// MediaEngine over libmpv: the client side runs on the owner's thread with asynchronous
// requests, observed properties and events taken without waiting; frames are drawn on an
// MpvRenderThread, which also shuts libmpv down when the engine is destroyed.
class MpvEngine final : public MediaEngine
{
public:
    MpvEngine(const MediaEngineFactory::Options& options, MediaEngineFactory::Wakeup eventsWaiting,
              MediaEngineFactory::Wakeup frameWaiting);
    ~MpvEngine() override;

    bool isRunning() const override { return m_mpv != nullptr; }
    QList<Event> takeEvents() override;
    void observe(const QByteArray& property) override;
    void command(const QVariant& arguments, quint64 tag) override;
    void setProperty(const QByteArray& name, const QVariant& value, quint64 tag) override;
    void getProperty(const QByteArray& name, quint64 tag) override;
    void setFrameSize(QSize size) override;
    QImage takeFrame(quint64* number) override;

private:
    // What libmpv's wakeup callback reaches; it outlives the engine, as libmpv may call it
    // until the handle is gone.
    struct Relay
    {
        std::mutex lock;
        MediaEngineFactory::Wakeup wakeup;
    };
    static void wakeup(void* relay);
    void refused(quint64 tag, int error);

    mpv_handle* m_mpv = nullptr;
    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<MpvRenderThread> m_renderer;
    QList<Event> m_refused;
};
