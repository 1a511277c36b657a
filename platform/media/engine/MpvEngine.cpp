/*
 * Runs one libmpv instance behind the MediaEngine interface. The constructor applies the options
 * and starts libmpv and its software render context. It then hands both to an MpvRenderThread and
 * registers a wakeup that reaches the owner through a shared Relay. Any failure leaves m_mpv null,
 * after which every request is dropped and takeEvents returns an empty list. Requests are
 * asynchronous and come back as Reply events carrying the caller's tag, and takeEvents drains
 * libmpv's queue without waiting. The destructor silences the wakeup first, then lets the render
 * thread destroy libmpv.
 */
#include "media/engine/MpvEngine.h"

#include "media/engine/AlsaMessages.h"
#include "media/engine/AudioOutputChoice.h"
#include "media/engine/EnginePools.h"
#include "media/engine/MpvNode.h"
#include "media/engine/MpvRenderThread.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QLoggingCategory>

namespace {

// The module's warnings are the program's own (the module carries none of its code).
Q_LOGGING_CATEGORY(lcMediaEngine, "yarro", QtInfoMsg)

MediaEngine::EndReason endReason(int reason)
{
    // Any reason not listed, including MPV_END_FILE_REASON_ERROR, maps to Error.
    switch (reason) {
    case MPV_END_FILE_REASON_EOF:
        return MediaEngine::EndReason::Eof;
    case MPV_END_FILE_REASON_STOP:
        return MediaEngine::EndReason::Stop;
    case MPV_END_FILE_REASON_QUIT:
        return MediaEngine::EndReason::Quit;
    case MPV_END_FILE_REASON_REDIRECT:
        return MediaEngine::EndReason::Redirect;
    default:
        return MediaEngine::EndReason::Error;
    }
}

}  // namespace

MpvEngine::MpvEngine(const MediaEngineFactory::Options& options, MediaEngineFactory::Wakeup eventsWaiting,
                     MediaEngineFactory::Wakeup frameWaiting)
    : m_relay(std::make_shared<Relay>())
{
    m_relay->wakeup = std::move(eventsWaiting);
    // Called before mpv_create, so the arena limit is set before this engine's libmpv threads
    // exist.
    EnginePools::bound();
    // The sound libraries write nothing of their own to standard error.
    AlsaMessages::routeToLog();
    mpv_handle* mpv = mpv_create();
    if (!mpv) {
        qCWarning(lcMediaEngine, "media engine: libmpv could not be created; nothing will play");
        return;
    }
    // A refused option is logged and skipped; the remaining options are still set and
    // initialization goes on.
    for (const auto& [name, given] : options) {
        QByteArray value = given;
        if (name == "ao") {
            value = AudioOutputChoice::usable(given);
            // Logged only when pipewire was asked for and then dropped; e.g. "pipewire,pulse"
            // without a reachable socket is tried as "pulse".
            if (given.contains("pipewire") && !value.contains("pipewire"))
                qCDebug(lcMediaEngine, "media engine: audio outputs tried: %s (no PipeWire server)", value.constData());
        }
        if (mpv_set_option_string(mpv, name.constData(), value.constData()) < 0)
            qCWarning(lcMediaEngine, "media engine: libmpv refused option %s", name.constData());
    }
    if (mpv_initialize(mpv) < 0) {
        qCWarning(lcMediaEngine, "media engine: libmpv could not start; nothing will play");
        // Nothing has taken the handle yet, so it is destroyed here and m_mpv stays null, making
        // isRunning false.
        mpv_terminate_destroy(mpv);
        return;
    }
    // The render context must exist before anything plays; it is made here, before the render
    // thread starts, and from then on used only there.
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* render = nullptr;
    if (mpv_render_context_create(&render, mpv, params) < 0) {
        qCWarning(lcMediaEngine, "media engine: libmpv's software renderer could not start; nothing will play");
        mpv_terminate_destroy(mpv);
        return;
    }
    // m_mpv is set only once both the handle and the render context exist, so isRunning means both
    // are there.
    m_mpv = mpv;
    m_renderer = MpvRenderThread::start(mpv, render, std::move(frameWaiting));
    // The relay lives as long as the render thread, which destroys the handle.
    mpv_set_wakeup_callback(m_mpv, &MpvEngine::wakeup, m_relay.get());
}

MpvEngine::~MpvEngine()
{
    {
        std::lock_guard guard(m_relay->lock);
        // Cleared under the relay's lock, so once this block ends no libmpv callback can reach the
        // owner, even from threads still running.
        m_relay->wakeup = nullptr;
    }
    if (m_renderer)
        m_renderer->finish(m_relay);  // the relay stays until the handle is gone
}

void MpvEngine::wakeup(void* relay)
{
    // On libmpv's threads; under the lock, so that no wakeup runs once the engine is gone.
    auto* r = static_cast<Relay*>(relay);
    std::lock_guard guard(r->lock);
    // The callback only signals; the owner then calls takeEvents on its own thread.
    if (r->wakeup)
        r->wakeup();
}

QList<MediaEngine::Event> MpvEngine::takeEvents()
{
    // Requests refused on the spot come first, ahead of whatever libmpv has queued.
    QList<Event> events = std::exchange(m_refused, {});
    if (!m_mpv)
        return events;
    for (;;) {
        // A timeout of 0 returns at once, giving MPV_EVENT_NONE when the queue is empty.
        const mpv_event* raw = mpv_wait_event(m_mpv, 0);
        if (!raw || raw->event_id == MPV_EVENT_NONE)
            break;
        Event event;
        // The tag given to command, setProperty or getProperty; observed properties carry 0.
        event.tag = raw->reply_userdata;
        event.error = raw->error;
        if (raw->error < 0)
            event.errorText = QString::fromUtf8(mpv_error_string(raw->error));
        switch (raw->event_id) {
        case MPV_EVENT_START_FILE:
            event.type = EventType::StartFile;
            event.entry = static_cast<const mpv_event_start_file*>(raw->data)->playlist_entry_id;
            break;
        case MPV_EVENT_FILE_LOADED:
            event.type = EventType::FileLoaded;
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(raw->data);
            event.type = EventType::EndFile;
            event.entry = end->playlist_entry_id;
            event.endReason = endReason(end->reason);
            // For an end by error, the file's own error code replaces the event's, so its detail
            // reaches the owner.
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                event.error = end->error;
                event.errorText = QString::fromUtf8(mpv_error_string(end->error));
            }
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART:
            event.type = EventType::PlaybackRestart;
            break;
        case MPV_EVENT_COMMAND_REPLY:
            event.type = EventType::Reply;
            event.value = MpvNode::toVariant(static_cast<const mpv_event_command*>(raw->data)->result);
            break;
        case MPV_EVENT_SET_PROPERTY_REPLY:
            event.type = EventType::Reply;
            break;
        case MPV_EVENT_GET_PROPERTY_REPLY:
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(raw->data);
            // A get reply and a change notice share one layout and differ only in type. A property
            // without a node value leaves value invalid.
            event.type = raw->event_id == MPV_EVENT_PROPERTY_CHANGE ? EventType::PropertyChange : EventType::Reply;
            event.property = property->name;
            if (property->format == MPV_FORMAT_NODE && property->data)
                event.value = MpvNode::toVariant(*static_cast<const mpv_node*>(property->data));
            break;
        }
        case MPV_EVENT_SHUTDOWN:
            event.type = EventType::Shutdown;
            break;
        default:
            continue;
        }
        events.append(std::move(event));
    }
    return events;
}

void MpvEngine::observe(const QByteArray& property)
{
    // Observed with id 0 and as a node, so each change arrives as a PropertyChange with tag 0 and
    // a converted value.
    if (m_mpv)
        mpv_observe_property(m_mpv, 0, property.constData(), MPV_FORMAT_NODE);
}

void MpvEngine::command(const QVariant& arguments, quint64 tag)
{
    if (!m_mpv)
        return;
    // The node and everything it points into are freed when this method returns.
    MpvNode node(arguments);
    refused(tag, mpv_command_node_async(m_mpv, tag, node.node()));
}

void MpvEngine::refused(quint64 tag, int error)
{
    // A request libmpv did not take gets its failed reply all the same.
    if (error >= 0)
        return;
    Event event;
    event.type = EventType::Reply;
    event.tag = tag;
    event.error = error;
    event.errorText = QString::fromUtf8(mpv_error_string(error));
    m_refused.append(std::move(event));
    // Wakes the owner through the same relay lock as libmpv's callbacks, so the failure is picked
    // up by the next takeEvents.
    wakeup(m_relay.get());
}

void MpvEngine::setProperty(const QByteArray& name, const QVariant& value, quint64 tag)
{
    if (!m_mpv)
        return;
    MpvNode node(value);
    refused(tag, mpv_set_property_async(m_mpv, tag, name.constData(), MPV_FORMAT_NODE, node.node()));
}

void MpvEngine::getProperty(const QByteArray& name, quint64 tag)
{
    if (m_mpv)
        refused(tag, mpv_get_property_async(m_mpv, tag, name.constData(), MPV_FORMAT_NODE));
}

void MpvEngine::setFrameSize(QSize size)
{
    if (m_renderer)
        m_renderer->setFrameSize(size);
}

QImage MpvEngine::takeFrame(quint64* number)
{
    // Without a renderer there is no picture, and *number is left unchanged.
    return m_renderer ? m_renderer->takeFrame(number) : QImage();
}
