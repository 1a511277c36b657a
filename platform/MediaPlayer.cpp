/*
 * Wraps one libmpv engine as a Qt player. The constructor configures and starts the engine with a
 * software renderer. replaceCurrentItem admits only http(s) addresses with a host, or files inside
 * the allowed root, and loads them as the engine's single item. libmpv's callbacks, which run on
 * its threads, only queue drainEvents and renderIfDue onto the player's thread. drainEvents copies
 * each event and handle() turns it into status, time, duration, rate, range and end signals, tying
 * events to the item through its playlist entry id. Seeks wait as PendingSeek records until the
 * engine acknowledges them and playback restarts.
 */
#include "MediaPlayer.h"

#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Copied into each player's m_allowedFileRoot when it is constructed, so a later change reaches
// only players created afterwards.
QString s_defaultAllowedFileRoot;
// When set, this value wins over the "AudioOutput" setting; while unset, Settings is read each
// time audioOutput() is asked.
std::optional<QString> s_audioOutput;

// What a stream may open beyond its own address: a remote stream only more http(s), a bundled
// one only more files (its segments and keys).
const char* const kRemoteProtocols = "http,https,tcp,tls,crypto";
const char* const kFileProtocols = "file,crypto";

// Seek commands are sent asynchronously with their serial as the reply tag.
constexpr quint64 kSeekTag = quint64(1) << 62;
constexpr double kStartNudge = 0.001;

// Converts nodes recursively; formats not listed become an invalid QVariant, and a null list gives
// an empty list or map.
QVariant toVariant(const mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return bool(node.u.flag);
    case MPV_FORMAT_INT64:
        return qlonglong(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        if (node.u.list) {
            for (int i = 0; i < node.u.list->num; ++i)
                list.append(toVariant(node.u.list->values[i]));
        }
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        if (node.u.list) {
            for (int i = 0; i < node.u.list->num; ++i)
                map.insert(QString::fromUtf8(node.u.list->keys[i]), toVariant(node.u.list->values[i]));
        }
        return map;
    }
    default:
        return {};
    }
}

std::optional<double> readDouble(mpv_handle* mpv, const char* name)
{
    double value = 0;
    // A non-finite value counts as unavailable, so a NaN or infinite duration reads as none.
    if (!mpv || mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) < 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> readFlag(mpv_handle* mpv, const char* name)
{
    int value = 0;
    if (!mpv || mpv_get_property(mpv, name, MPV_FORMAT_FLAG, &value) < 0)
        return std::nullopt;
    return value != 0;
}

// Keeps the strings of a command alive while its node array points at them.
struct Command
{
    QList<QByteArray> words;
    QList<QPair<QByteArray, QByteArray>> options;  // per-file options, as a last map argument

    template <class F>
    int run(F&& send) const
    {
        // One node per word, plus a final one for the options map when there are options. Every
        // array here is local to run and only points at the strings in words and options, so the
        // tree is valid only during the call to send.
        QList<mpv_node> values(words.size() + (options.isEmpty() ? 0 : 1));
        for (qsizetype i = 0; i < words.size(); ++i) {
            values[i].format = MPV_FORMAT_STRING;
            values[i].u.string = const_cast<char*>(words[i].constData());
        }
        QList<mpv_node> optionValues(options.size());
        QList<char*> optionKeys(options.size());
        mpv_node_list optionList{};
        if (!options.isEmpty()) {
            for (qsizetype i = 0; i < options.size(); ++i) {
                optionKeys[i] = const_cast<char*>(options[i].first.constData());
                optionValues[i].format = MPV_FORMAT_STRING;
                optionValues[i].u.string = const_cast<char*>(options[i].second.constData());
            }
            optionList.num = int(options.size());
            optionList.values = optionValues.data();
            optionList.keys = optionKeys.data();
            // The per-file options go in as a string map after the words.
            values.last().format = MPV_FORMAT_NODE_MAP;
            values.last().u.list = &optionList;
        }
        mpv_node_list list{};
        list.num = int(values.size());
        list.values = values.data();
        mpv_node node{};
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &list;
        return send(&node);
    }
};

}  // namespace

// One libmpv event, copied out of libmpv's buffer (which the next mpv_wait_event reuses, and
// handlers may run a nested event loop that drains again).
struct MediaPlayer::EngineEvent
{
    mpv_event_id id = MPV_EVENT_NONE;
    int error = 0;
    quint64 replyTag = 0;
    qint64 entry = 0;
    int endReason = 0;
    int endError = 0;
    QByteArray property;
    QVariant value;  // invalid when the property is unavailable
};

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent)
    , m_allowedFileRoot(s_defaultAllowedFileRoot)
{
    // If creation fails m_mpv stays null: each later engine call checks it, and replaceCurrentItem
    // reports the item as failed.
    m_mpv = mpv_create();
    if (!m_mpv) {
        qWarning("MediaPlayer: libmpv could not be created; nothing will play");
        return;
    }
    // The audio drivers are resolved once, when the player is built.
    const QByteArray audio = audioOutput().toUtf8();
    // Each item sets its own list when loaded; this strictest one is only a fallback.
    const QByteArray lavfOptions = QByteArray("protocol_whitelist=[") + kRemoteProtocols + "]";
    // These options keep the user's mpv setup out: no config files, terminal, scripts, on-screen
    // controls, key bindings, auto-loaded side files or saved positions. idle keeps the engine
    // alive with no item, keep-open holds the item at its end, pause starts each item paused, and
    // vo=libmpv hands frames to the render context.
    const QList<QPair<const char*, QByteArray>> options = {
        {"config", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        {"pause", "yes"},
        {"vo", "libmpv"},
        {"ao", audio},
        {"hwdec", "no"},
        {"osd-level", "0"},
        {"ytdl", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"},
        {"input-builtin-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"load-unsafe-playlists", "no"},
        {"resume-playback", "no"},
        {"save-position-on-quit", "no"},
        {"autoload-files", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"audio-display", "no"},
        {"demuxer-lavf-o", lavfOptions},
    };
    for (const auto& [name, value] : options) {
        // A refused option is only logged; the engine still starts without it.
        if (mpv_set_option_string(m_mpv, name, value.constData()) < 0)
            qWarning("MediaPlayer: libmpv refused option %s", name);
    }
    // On a failed start the handle is destroyed and nulled, leaving the same state as a failed
    // creation.
    if (mpv_initialize(m_mpv) < 0) {
        qWarning("MediaPlayer: libmpv could not start; nothing will play");
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    // Each observed property arrives as MPV_EVENT_PROPERTY_CHANGE through drainEvents and
    // handlePropertyChange.
    mpv_observe_property(m_mpv, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, 0, "speed", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, 0, "demuxer-cache-state", MPV_FORMAT_NODE);
    mpv_observe_property(m_mpv, 0, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(m_mpv, 0, "dheight", MPV_FORMAT_INT64);

    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // Without a render context renderFrame always returns false; events and sound still work.
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
        qWarning("MediaPlayer: libmpv's software renderer is unavailable; no picture");
        m_render = nullptr;
    } else {
        mpv_render_context_set_update_callback(m_render, &MediaPlayer::renderUpdate, this);
    }
    mpv_set_wakeup_callback(m_mpv, &MediaPlayer::wakeup, this);
    // One drain by hand picks up anything the engine queued before the wakeup callback was
    // installed.
    wakeup(this);
}

MediaPlayer::~MediaPlayer()
{
    // Pending seeks complete with false while the engine still exists.
    finishSeeks(false);
    if (m_render) {
        // The update callback is detached and the render context freed before the core it was
        // created on is destroyed.
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        mpv_render_context_free(m_render);
    }
    if (m_mpv) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
    }
}

void MediaPlayer::setDefaultAllowedFileRoot(const QString& folder)
{
    s_defaultAllowedFileRoot = folder;
}

QString MediaPlayer::defaultAllowedFileRoot()
{
    return s_defaultAllowedFileRoot;
}

void MediaPlayer::setAudioOutput(const QString& drivers)
{
    s_audioOutput = drivers;
}

QString MediaPlayer::audioOutput()
{
    if (s_audioOutput)
        return *s_audioOutput;
    const QString drivers = Settings::instance().value("AudioOutput");
    return drivers.isEmpty() ? QStringLiteral("pipewire,pulse,alsa,null") : drivers;
}

QString MediaPlayer::engineAddressFor(const QUrl& url, const QString& allowedFileRoot)
{
    // Returns the string handed to libmpv, or an empty string to refuse the address.
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    // An http(s) address needs a host. It is passed on encoded, without its fragment.
    if (scheme == "http" || scheme == "https") {
        if (url.host().isEmpty())
            return {};
        return QString::fromUtf8(url.adjusted(QUrl::RemoveFragment).toEncoded());
    }
    // Every other scheme is refused; an empty scheme means a bare path.
    if (scheme != "file" && !scheme.isEmpty())
        return {};
    // Files play only when an allowed root is set, and file URLs that name a host are refused.
    if (allowedFileRoot.isEmpty() || (scheme == "file" && !url.host().isEmpty()))
        return {};
    const QString path = scheme == "file" ? url.toLocalFile() : url.path();
    if (!QDir::isAbsolutePath(path))
        return {};
    // Symbolic links and ".." are resolved before the check, so neither leads out of the root.
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    const QString root = QFileInfo(allowedFileRoot).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing file or root is
    // refused, and so is a directory.
    if (canonical.isEmpty() || root.isEmpty() || !QFileInfo(canonical).isFile())
        return {};
    // The trailing slash keeps a root "/m/a" from admitting "/m/ab/x".
    const QString prefix = root.endsWith('/') ? root : root + '/';
    if (!canonical.startsWith(prefix))
        return {};
    // The resolved path is what libmpv opens, not the link or the ".." form.
    return canonical;
}

void MediaPlayer::replaceCurrentItem(const QString& address)
{
    const QString trimmed = address.trimmed();
    // A bare absolute path is a file; anything else must be a URL.
    replaceCurrentItem(trimmed.startsWith('/') ? QUrl::fromLocalFile(trimmed) : QUrl(trimmed));
}

void MediaPlayer::replaceCurrentItem(const QUrl& url)
{
    // Seeks meant for the old item complete with false before anything changes.
    finishSeeks(false);
    // Each load takes the next number from m_itemCount as its id; 0 means no item.
    m_itemId = ++m_itemCount;
    m_url = url;
    // The entry stays 0 until loadfile returns the engine's playlist entry id; END_FILE events for
    // other entries are ignored in handle().
    m_entry = 0;
    resetItemState();
    m_engineAddress = engineAddressFor(url, m_allowedFileRoot);
    if (m_engineAddress.isEmpty()) {
        // Stopping keeps the previous item from playing on under a Failed status.
        if (m_mpv)
            mpv_command_string(m_mpv, "stop");
        itemFailed(QStringLiteral("This address is not played"));
        return;
    }
    if (!m_mpv) {
        itemFailed(QStringLiteral("The media engine is unavailable"));
        return;
    }
    // Engine addresses for files are canonical absolute paths, so a leading '/' marks a local
    // item. A local item gets the file list and a remote one the network list, so neither can
    // reach the other kind.
    const bool remote = !m_engineAddress.startsWith('/');
    Command load;
    load.words = {"loadfile", m_engineAddress.toUtf8(), "replace"};
    load.options = {{"demuxer-lavf-o", QByteArray("protocol_whitelist=[") +
                                           (remote ? kRemoteProtocols : kFileProtocols) + "]"}};
    mpv_node result{};
    const int error = load.run([&](mpv_node* args) { return mpv_command_node(m_mpv, args, &result); });
    if (error >= 0) {
        const QVariantMap reply = toVariant(result).toMap();
        m_entry = reply.value("playlist_entry_id").toLongLong();
        mpv_free_node_contents(&result);
    }
    // A reply without a positive entry id also fails, with the generic error text.
    if (error < 0 || m_entry <= 0) {
        itemFailed(QString::fromUtf8(mpv_error_string(error < 0 ? error : MPV_ERROR_GENERIC)));
        return;
    }
    // Unknown lasts until the item's FILE_LOADED makes it ReadyToPlay in handle().
    setStatus(Status::Unknown);
}

void MediaPlayer::clearCurrentItem()
{
    finishSeeks(false);
    if (m_mpv)
        mpv_command_string(m_mpv, "stop");
    m_itemId = 0;
    m_url = QUrl();
    m_engineAddress.clear();
    m_entry = 0;
    resetItemState();
    setStatus(Status::Unknown);
}

void MediaPlayer::resetItemState()
{
    // Signals fire only for values that actually change, so resetting an already empty item emits
    // nothing; the seekable ranges have no signal and are cleared silently.
    m_errorText.clear();
    m_atEnd = false;
    m_indefinite = false;
    m_itemStartKnown = false;
    m_itemStart = 0;
    if (m_time != 0) {
        m_time = 0;
        emit currentTimeChanged(0);
    }
    if (m_duration) {
        m_duration.reset();
        emit durationChanged();
    }
    m_seekableRanges.clear();
    if (!m_ranges.isEmpty()) {
        m_ranges.clear();
        emit loadedTimeRangesChanged();
    }
}

void MediaPlayer::setStatus(Status status, const QString& error)
{
    // The error text is updated even when the status is unchanged; statusChanged fires only on a
    // change.
    m_errorText = error;
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void MediaPlayer::itemFailed(const QString& error)
{
    finishSeeks(false);
    // Clearing the started entry stops events still arriving for the failed item from counting as
    // its own.
    m_startedEntry = -1;
    setStatus(Status::Failed, error.isEmpty() ? QStringLiteral("Playback failed") : error);
}

void MediaPlayer::setRate(double rate)
{
    const double before = this->rate();
    // A rate that is zero, negative, NaN or infinite pauses and keeps the last speed; any other is
    // clamped, so setRate(250) plays at 100.
    const bool pause = !(rate > 0) || !std::isfinite(rate);
    if (!pause)
        m_speed = std::clamp(rate, 0.01, 100.0);
    m_paused = pause;
    if (m_mpv) {
        // The speed is sent before the pause flag is cleared, so playback does not resume at the
        // old speed.
        if (!pause)
            mpv_set_property(m_mpv, "speed", MPV_FORMAT_DOUBLE, &m_speed);
        int flag = pause ? 1 : 0;
        mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
    }
    // rateChanged fires only when rate() reads differently from before the call.
    if (this->rate() != before)
        emit rateChanged(this->rate());
}

void MediaPlayer::seek(double seconds, QObject* context, std::function<void(bool)> completion)
{
    // Only one seek is pending for callers: a new one completes the earlier ones with false.
    finishSeeks(false);
    PendingSeek seek;
    seek.serial = ++m_seekSerial;
    // Targets are clamped, so seek(-5) aims at 0; NaN is stored as 0 but fails below.
    seek.target = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, 1e9);
    // hasContext separates "no context given" from "a context given and since destroyed"; in the
    // second case finishSeek drops the callback.
    seek.hasContext = context != nullptr;
    seek.context = context;
    seek.completion = std::move(completion);
    // The failure is queued so that a completion never runs inside seek() itself.
    if (!m_mpv || !itemStarted() || m_status != Status::ReadyToPlay || std::isnan(seconds)) {
        // Reported on the next turn of the event loop, as a seek that did not happen.
        QMetaObject::invokeMethod(
            this, [this, seek] { finishSeek(seek, false); }, Qt::QueuedConnection);
        return;
    }
    m_seeks.append(std::move(seek));
    // Until the item has started, where it starts is not known (see sendSeek): the seek waits.
    if (m_itemStartKnown)
        sendSeek();
}

void MediaPlayer::sendSeek()
{
    // Only the newest seek is sent, and only once.
    if (m_seeks.isEmpty() || m_seeks.last().sent)
        return;
    PendingSeek& seek = m_seeks.last();
    seek.sent = true;
    // A stream that cannot seek (live) moves only within what the engine holds in memory; the
    // engine ignores anything else without a word, so such a seek is reported undone here.
    if (m_indefinite && !std::any_of(m_seekableRanges.begin(), m_seekableRanges.end(),
                                     [&](const TimeRange& range) {
                                         return seek.target >= range.start && seek.target <= range.end();
                                     })) {
        QMetaObject::invokeMethod(
            this, [this, failed = m_seeks.takeLast()] { finishSeek(failed, false); },
            Qt::QueuedConnection);
        return;
    }
    // libavformat's HLS reader refuses a seek to before the first packet it has read (and
    // leaves the stream at its end), and that packet can lie a frame after what the player
    // calls 0. The start is therefore asked for 1 ms after the item's first frame; the exact
    // seek still shows that frame (frames within 5 ms of the target are kept).
    const double target = std::max(m_itemStart + kStartNudge, seek.target);
    Command command;
    // The target is written with six decimals: 0.041 becomes "0.041000".
    command.words = {"seek", QByteArray::number(target, 'f', 6), "absolute+exact"};
    const int error = command.run(
        [&](mpv_node* args) { return mpv_command_node_async(m_mpv, kSeekTag | seek.serial, args); });
    // A refused command is taken off the queue now and reported as not done on the next turn.
    if (error < 0) {
        QMetaObject::invokeMethod(
            this, [this, failed = m_seeks.takeLast()] { finishSeek(failed, false); },
            Qt::QueuedConnection);
    }
}

void MediaPlayer::finishSeeks(bool finished)
{
    // The queue is swapped out before any callback runs, so a completion that starts a new seek
    // appends to a fresh queue, not the one being walked.
    const QList<PendingSeek> seeks = std::exchange(m_seeks, {});
    for (const PendingSeek& seek : seeks)
        finishSeek(seek, finished);
}

void MediaPlayer::finishSeek(PendingSeek seek, bool finished)
{
    // A missing callback, or a context that is gone, drops the completion without a call.
    if (!seek.completion || (seek.hasContext && !seek.context))
        return;
    seek.completion(finished);
}

bool MediaPlayer::renderFrame(void* pixels, QSize size, qsizetype bytesPerLine)
{
    // Refused: a stride below 4 bytes per pixel or not a multiple of 4, or no frame yet announced
    // by renderIfDue.
    if (!m_render || !pixels || size.isEmpty() || bytesPerLine < qsizetype(size.width()) * 4 ||
        bytesPerLine % 4 != 0 || !m_hasFrame)
        return false;
    int dimensions[2] = {size.width(), size.height()};
    // "rgb0" writes the bytes R, G, B, padding, the layout of QImage::Format_RGBX8888 that the
    // QImage overload checks for.
    char format[] = "rgb0";
    size_t stride = size_t(bytesPerLine);
    int block = 0;  // the frame is due now: never wait on the main thread
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, dimensions},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // Marked before rendering so renderIfDue sees that a surface took the frame, even if rendering
    // then fails.
    m_frameTaken = true;
    return mpv_render_context_render(m_render, params) >= 0;
}

bool MediaPlayer::renderFrame(QImage& image)
{
    if (image.format() != QImage::Format_RGBX8888 || image.isNull())
        return false;
    return renderFrame(image.bits(), image.size(), image.bytesPerLine());
}

void MediaPlayer::wakeup(void* self)
{
    // Called on libmpv's threads: only hand over to the player's thread.
    auto* player = static_cast<MediaPlayer*>(self);
    // The exchange keeps at most one drainEvents queued; drainEvents clears the flag first, so a
    // wakeup during a drain queues another.
    if (!player->m_eventsQueued.exchange(true))
        QMetaObject::invokeMethod(player, &MediaPlayer::drainEvents, Qt::QueuedConnection);
}

void MediaPlayer::renderUpdate(void* self)
{
    auto* player = static_cast<MediaPlayer*>(self);
    // Same single-queued scheme as wakeup, for frame updates.
    if (!player->m_renderQueued.exchange(true))
        QMetaObject::invokeMethod(player, &MediaPlayer::renderIfDue, Qt::QueuedConnection);
}

void MediaPlayer::renderIfDue()
{
    // Cleared first so that an update arriving during this pass queues another one.
    m_renderQueued = false;
    if (!m_render)
        return;
    if (!(mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME))
        return;
    m_hasFrame = true;
    m_frameTaken = false;
    // A frameReady handler may destroy the player; the guard stops the method from touching it
    // afterwards.
    QPointer<MediaPlayer> alive(this);
    emit frameReady();
    if (!alive)
        return;
    // No surface showed it: take the frame anyway (at a token size) so that libmpv does not
    // hold playback waiting for it.
    if (!m_frameTaken)
        renderFrame(m_spareFrame, QSize(16, 16), 64);
}

void MediaPlayer::drainEvents()
{
    // Cleared before draining, so a wakeup from here on queues another drain instead of being
    // lost.
    m_eventsQueued = false;
    if (!m_mpv)
        return;
    QPointer<MediaPlayer> alive(this);
    // Timeout 0 polls without waiting; the loop also stops once a handler has destroyed the
    // player.
    while (alive) {
        const mpv_event* raw = mpv_wait_event(m_mpv, 0);
        if (!raw || raw->event_id == MPV_EVENT_NONE)
            break;
        // Only the fields of event types that carry data are filled; the rest keep their defaults.
        EngineEvent event;
        event.id = raw->event_id;
        event.error = raw->error;
        event.replyTag = raw->reply_userdata;
        switch (raw->event_id) {
        case MPV_EVENT_START_FILE:
            event.entry = static_cast<const mpv_event_start_file*>(raw->data)->playlist_entry_id;
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(raw->data);
            event.entry = end->playlist_entry_id;
            event.endReason = end->reason;
            event.endError = end->error;
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* change = static_cast<const mpv_event_property*>(raw->data);
            event.property = change->name;
            switch (change->format) {
            case MPV_FORMAT_FLAG:
                event.value = *static_cast<const int*>(change->data) != 0;
                break;
            case MPV_FORMAT_DOUBLE:
                event.value = *static_cast<const double*>(change->data);
                break;
            case MPV_FORMAT_INT64:
                event.value = qlonglong(*static_cast<const int64_t*>(change->data));
                break;
            case MPV_FORMAT_NODE:
                event.value = toVariant(*static_cast<const mpv_node*>(change->data));
                break;
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
        handle(event);
    }
}

void MediaPlayer::handle(const EngineEvent& event)
{
    switch (event.id) {
    case MPV_EVENT_START_FILE:
        // Records which playlist entry the engine has started.
        m_startedEntry = event.entry;
        break;
    case MPV_EVENT_FILE_LOADED: {
        // Only the first FILE_LOADED of the current item counts, while replaceCurrentItem's
        // Unknown status still stands.
        if (!itemStarted() || m_status != Status::Unknown)
            break;
        // Read what is known now: observed values equal to the last item's are not reported
        // again.
        // A stream that cannot seek (a live one) has no duration to offer: what the demuxer
        // reports for it is an estimate of the current window.
        m_indefinite = !readFlag(m_mpv, "seekable").value_or(false);
        // A failed read of "seekable" counts as not seekable, so the item is treated as live and
        // gets no duration.
        m_duration = m_indefinite ? std::nullopt : readDouble(m_mpv, "duration");
        m_time = readDouble(m_mpv, "time-pos").value_or(0);
        QPointer<MediaPlayer> alive(this);
        emit durationChanged();
        // Each signal may destroy the player; the guard skips the steps after it.
        if (alive)
            emit currentTimeChanged(m_time);
        if (alive)
            setStatus(Status::ReadyToPlay);
        break;
    }
    case MPV_EVENT_END_FILE:
        // END_FILE is ignored with no item, for any entry but the current one (for instance an
        // item just replaced), and after a failure.
        if (m_itemId == 0 || event.entry != m_entry || m_status == Status::Failed)
            break;
        // Other reasons, such as a stop or quit, change nothing here.
        if (event.endReason == MPV_END_FILE_REASON_ERROR) {
            itemFailed(QString::fromUtf8(mpv_error_string(event.endError)));
        } else if (event.endReason == MPV_END_FILE_REASON_REDIRECT) {
            // A playlist file (not a stream) behind the address: not played.
            itemFailed(QStringLiteral("Playlists are not played"));
        } else if (event.endReason == MPV_END_FILE_REASON_EOF) {
            // Reaching the end before the item became ready means nothing in it could be played.
            if (m_status != Status::ReadyToPlay) {
                itemFailed(QStringLiteral("Nothing playable in this item"));
            } else {
                m_startedEntry = -1;
                finishSeeks(false);
                // The eof-reached property may have set m_atEnd already; the end is reported once.
                if (!m_atEnd) {
                    m_atEnd = true;
                    reachedEnd();
                }
            }
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (itemStarted() && !m_itemStartKnown) {
            // The first start of the item: where its first frame lies. A seek asked for
            // meanwhile goes now.
            m_itemStartKnown = true;
            // The first frame's time is clamped to 0 through 1: a reading of 0.033 stays 0.033,
            // while 12 becomes 1.
            m_itemStart = std::clamp(readDouble(m_mpv, "time-pos").value_or(0.0), 0.0, 1.0);
            sendSeek();
            break;
        }
        // A seek completes when playback restarts after its command was acknowledged; the time is
        // read again so that currentTimeChanged comes before the completion.
        if (itemStarted() && !m_seeks.isEmpty() && m_seeks.first().acknowledged) {
            if (const auto time = readDouble(m_mpv, "time-pos"); time && *time != m_time) {
                m_time = *time;
                QPointer<MediaPlayer> alive(this);
                emit currentTimeChanged(m_time);
                if (!alive)
                    return;
            }
            finishSeek(m_seeks.takeFirst(), true);
        }
        break;
    case MPV_EVENT_COMMAND_REPLY:
        // Replies for seeks no longer queued, whether completed or replaced, match no serial and
        // are ignored.
        if (event.replyTag & kSeekTag) {
            const quint64 serial = event.replyTag & ~kSeekTag;
            for (qsizetype i = 0; i < m_seeks.size(); ++i) {
                if (m_seeks[i].serial != serial)
                    continue;
                if (event.error < 0)
                    finishSeek(m_seeks.takeAt(i), false);
                else
                    m_seeks[i].acknowledged = true;
                break;
            }
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(event);
        break;
    case MPV_EVENT_SHUTDOWN:
        // An engine that shuts down fails the current item, unless it has already failed.
        if (m_itemId != 0 && m_status != Status::Failed)
            itemFailed(QStringLiteral("The media engine stopped"));
        break;
    default:
        break;
    }
}

void MediaPlayer::refreshRate()
{
    // Events may be older than a rate set since: read the values as they are now.
    const double before = rate();
    // Failed reads keep the old values, and a speed of zero or less is ignored.
    if (const auto paused = readFlag(m_mpv, "pause"))
        m_paused = *paused;
    if (const auto speed = readDouble(m_mpv, "speed"); speed && *speed > 0)
        m_speed = *speed;
    if (rate() != before)
        emit rateChanged(rate());
}

void MediaPlayer::reachedEnd()
{
    // The player pauses at the end of the item (libmpv would too, a moment later): the rate
    // reads 0 by the time observers hear of the end.
    QPointer<MediaPlayer> alive(this);
    // m_atEnd is checked again after pause() because a rate handler may have replaced the item,
    // which clears it.
    pause();
    if (alive && m_atEnd)
        emit itemDidPlayToEnd();
}

void MediaPlayer::handlePropertyChange(const EngineEvent& event)
{
    const QByteArray& name = event.property;
    if (name == "pause" || name == "speed") {
        refreshRate();
        return;
    }
    if (name == "dwidth" || name == "dheight") {
        // An unavailable value sets that side to 0; the video size changes without a signal.
        const qlonglong value = event.value.isValid() ? event.value.toLongLong() : 0;
        if (name == "dwidth")
            m_videoSize.setWidth(int(value));
        else
            m_videoSize.setHeight(int(value));
        return;
    }
    // The rest describe the item: only the current one's values count.
    if (!itemStarted())
        return;
    if (name == "time-pos") {
        const double time = event.value.isValid() ? event.value.toDouble() : 0.0;
        if (std::isfinite(time) && time != m_time) {
            m_time = time;
            emit currentTimeChanged(time);
        }
    } else if (name == "duration") {
        // The duration follows the engine only once the item is ready, and a live item keeps none.
        if (m_status != Status::ReadyToPlay || m_indefinite)
            return;
        std::optional<double> duration;
        if (event.value.isValid() && std::isfinite(event.value.toDouble()))
            duration = event.value.toDouble();
        if (duration != m_duration) {
            m_duration = duration;
            emit durationChanged();
        }
    } else if (name == "eof-reached") {
        const bool atEnd = event.value.toBool();
        // Only changes count, and only for a ready item.
        if (atEnd == m_atEnd || m_status != Status::ReadyToPlay)
            return;
        m_atEnd = atEnd;
        if (atEnd)
            reachedEnd();
    } else if (name == "demuxer-cache-state") {
        QList<TimeRange> ranges;
        const QVariantMap state = event.value.toMap();
        for (const QVariant& item : state.value("seekable-ranges").toList()) {
            const QVariantMap range = item.toMap();
            const double start = range.value("start").toDouble();
            const double end = range.value("end").toDouble();
            // Ranges are kept as a start and a length: start 2 and end 10 give {2, 8}.
            if (std::isfinite(start) && std::isfinite(end) && end >= start)
                ranges.append({start, end - start});
        }
        // Sorting by start makes the comparison with m_ranges independent of the order the engine
        // reports them in.
        std::sort(ranges.begin(), ranges.end(),
                  [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });
        // Only true seekable ranges go to m_seekableRanges; the fallback below feeds the loaded
        // ranges alone.
        m_seekableRanges = ranges;
        if (ranges.isEmpty()) {
            // Without a seekable cache (local files, or early on) the demuxer still reports what
            // it has read ahead of the playing position.
            const QVariant from = state.value("reader-pts");
            const QVariant to = state.value("cache-end");
            if (from.isValid() && to.isValid()) {
                // reader-pts 5 and cache-end 20 give one range {5, 15}; a negative reader-pts
                // counts from 0.
                const double start = std::max(0.0, from.toDouble());
                const double end = to.toDouble();
                if (std::isfinite(start) && std::isfinite(end) && end > start)
                    ranges.append({start, end - start});
            }
        }
        // loadedTimeRangesChanged fires only when the ranges differ from the last ones.
        if (ranges != m_ranges) {
            m_ranges = ranges;
            emit loadedTimeRangesChanged();
        }
    }
}
