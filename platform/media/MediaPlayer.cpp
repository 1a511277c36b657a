#include "media/MediaPlayer.h"

#include "base/Log.h"
#include "base/ModuleLoader.h"
#include "base/Settings.h"
#include "media/MediaEngine.h"
#include "media/MediaEngineFactory.h"
#include "media/MediaEngineRules.h"
#include "media/proxy/MediaProxy.h"
#include "time/Timer.h"

#include <QPainter>
#include <QThreadPool>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

QString s_defaultAllowedFileRoot;
std::optional<QString> s_audioOutput;

// What each request to the engine is, in the top byte of its tag; the rest is its serial.
enum class Request : quint64 { None, Load, Seek, ItemQuery, StartQuery, SeekQuery, Rate, Filter, ReopenQuery };
constexpr int kRequestShift = 56;
constexpr quint64 kSerialMask = (quint64(1) << kRequestShift) - 1;

quint64 tagFor(Request request, quint64 serial)
{
    return (quint64(request) << kRequestShift) | (serial & kSerialMask);
}

Request requestOf(quint64 tag)
{
    return Request(tag >> kRequestShift);
}

quint64 serialOf(quint64 tag)
{
    return tag & kSerialMask;
}

std::optional<double> finiteDouble(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

const char* const kObserved[] = {"pause", "speed", "time-pos", "duration", "eof-reached",
                                 "demuxer-cache-state", "video-out-params", "paused-for-cache"};

}  // namespace

// One engine event as the player keeps it.
struct MediaPlayer::EngineEvent : MediaEngine::Event
{
    EngineEvent(MediaEngine::Event event) : MediaEngine::Event(std::move(event)) {}
};

// What the worker that starts an engine, and the engine's wakeups, share with the player: the
// player while it lives, and the engine until the player takes it.
struct MediaPlayer::EngineLink
{
    std::mutex lock;
    MediaPlayer* player = nullptr;
    std::unique_ptr<MediaEngine> engine;

    void wake(void (MediaPlayer::*slot)(), std::atomic<bool> MediaPlayer::*queued)
    {
        std::lock_guard guard(lock);
        if (player && !(player->*queued).exchange(true))
            QMetaObject::invokeMethod(player, slot, Qt::QueuedConnection);
    }

    // Runs call on the player's thread, unless the player is gone by then.
    void post(std::function<void(MediaPlayer*)> call)
    {
        std::lock_guard guard(lock);
        if (player)
            QMetaObject::invokeMethod(player, [target = player, call = std::move(call)] { call(target); },
                                      Qt::QueuedConnection);
    }
};

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent)
    , m_link(std::make_shared<EngineLink>())
    , m_allowedFileRoot(s_defaultAllowedFileRoot)
    , m_recoveryTimer(new Timer(this))
    , m_stallTimer(new Timer(this))
{
    m_link->player = this;
    startEngine();
    // The proxy through which the engine reads remote items starts with it, so that the first
    // item does not wait for it.
    MediaProxy::instance();
}

MediaPlayer::~MediaPlayer()
{
    std::unique_ptr<MediaEngine> arrived;
    {
        std::lock_guard guard(m_link->lock);
        m_link->player = nullptr;
        arrived = std::move(m_link->engine);
    }
    m_recoveryTimer->stop();
    m_stallTimer->stop();
    finishSeeks(false);
    closeProxySession();
    // Engines shut down on their own threads.
    arrived.reset();
    m_engine.reset();
}

void MediaPlayer::startEngine()
{
    // Loading the module maps libmpv and its codecs, and starting libmpv takes a while: both
    // happen on a worker thread.
    QThreadPool::globalInstance()->start([link = m_link, options = MediaEngineRules::startOptions(audioOutput())] {
        std::unique_ptr<MediaEngine> engine;
        if (auto* factory = ModuleLoader::load<MediaEngineFactory>(QStringLiteral("media"))) {
            engine = factory->create(
                options,
                [link] { link->wake(&MediaPlayer::drainEvents, &MediaPlayer::m_eventsQueued); },
                [link] { link->wake(&MediaPlayer::takeNewFrame, &MediaPlayer::m_frameQueued); });
            if (engine && !engine->isRunning())
                engine.reset();
        }
        std::lock_guard guard(link->lock);
        if (!link->player)
            return;  // the engine, if any, is destroyed with the link
        link->engine = std::move(engine);
        QMetaObject::invokeMethod(link->player, &MediaPlayer::engineArrived, Qt::QueuedConnection);
    });
}

void MediaPlayer::engineArrived()
{
    {
        std::lock_guard guard(m_link->lock);
        m_engine = std::move(m_link->engine);
    }
    if (!m_engine) {
        m_engineFailed = true;
        if (m_loadWaiting) {
            m_loadWaiting = false;
            itemFailed(QStringLiteral("The media engine is unavailable"));
        }
        const QList<FilterRequest> filters = std::exchange(m_filterRequests, {});
        for (const FilterRequest& request : filters) {
            if (request.completion && (!request.hasContext || request.context))
                request.completion(false);
        }
        return;
    }
    for (const char* property : kObserved)
        m_engine->observe(property);
    m_engine->setFrameSize(m_frameSize);
    sendRate();
    for (const FilterRequest& request : m_filterRequests)
        sendFilter(request);
    if (m_loadWaiting)
        loadItem();
    QPointer<MediaPlayer> alive(this);
    emit engineStarted();
    if (alive)
        drainEvents();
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
    return MediaEngineRules::addressFor(url, allowedFileRoot);
}

void MediaPlayer::replaceCurrentItem(const QString& address, double startSeconds)
{
    const QString trimmed = address.trimmed();
    // A bare absolute path is a file; anything else must be a URL.
    replaceCurrentItem(trimmed.startsWith('/') ? QUrl::fromLocalFile(trimmed) : QUrl(trimmed), startSeconds);
}

void MediaPlayer::replaceCurrentItem(const QUrl& url, double startSeconds)
{
    finishSeeks(false);
    m_itemId = ++m_itemCount;
    m_url = url;
    m_entry = 0;
    m_loadWaiting = false;
    m_loadPending = false;
    m_deferred.clear();
    resetItemState();
    closeProxySession();
    m_engineAddress = engineAddressFor(url, m_allowedFileRoot);
    if (m_engineAddress.isEmpty()) {
        itemFailed(QStringLiteral("This address is not played"));
        return;
    }
    if (m_engineFailed) {
        itemFailed(QStringLiteral("The media engine is unavailable"));
        return;
    }
    // A bundled file is the program's own; what a server sends is read through the proxy.
    if (!m_engineAddress.startsWith('/') && !openProxySession()) {
        itemFailed(QStringLiteral("The media proxy is unavailable"));
        return;
    }
    if (std::isfinite(startSeconds) && startSeconds > 0) {
        m_startAt = std::min(startSeconds, 1e9);
        m_time = m_startAt;
        emit currentTimeChanged(m_time);
    }
    // Until the player knows where the item's first frame lies (see Request::StartQuery), the
    // engine stands still on it: asked while playing, the engine could answer with a later frame.
    // The caller's rate applies from then on.
    if (!std::exchange(m_startHeld, true) && !m_paused)
        sendRate();
    setStatus(Status::Unknown);
    if (m_engine)
        loadItem();
    else
        m_loadWaiting = true;
}

void MediaPlayer::loadItem()
{
    m_loadWaiting = false;
    m_loadPending = true;
    // Each load has a serial of its own: a live item is loaded again, and a late answer to an
    // earlier load is not the answer to this one.
    m_loadSerial = ++m_loadCount & kSerialMask;
    const MediaProxy* proxy = m_proxySession.isEmpty() ? nullptr : MediaProxy::instance();
    m_engine->command(MediaEngineRules::loadCommand(proxy ? m_proxyAddress : m_engineAddress, m_startAt,
                                                    proxy ? proxy->address() : QString()),
                      tagFor(Request::Load, m_loadSerial));
}

bool MediaPlayer::openProxySession()
{
    MediaProxy* proxy = MediaProxy::instance();
    if (!proxy)
        return false;
    // A breach fails the item it happened in, if that is still the current one.
    const quint64 item = m_itemId;
    const MediaProxy::Session session = proxy->open(
        QUrl::fromEncoded(m_engineAddress.toUtf8()), [link = m_link, item](const QString& reason) {
            link->post([item, reason](MediaPlayer* player) {
                if (player->m_itemId == item && player->m_status != Status::Failed)
                    player->itemFailed(reason);
            });
        });
    m_proxySession = session.token;
    m_proxyAddress = session.address;
    return true;
}

void MediaPlayer::closeProxySession()
{
    if (m_proxySession.isEmpty())
        return;
    if (MediaProxy* proxy = MediaProxy::instance())
        proxy->close(m_proxySession);
    m_proxySession.clear();
    m_proxyAddress.clear();
}

void MediaPlayer::stopEngine()
{
    // Unloads whatever the engine plays and empties its list.
    if (m_engine)
        m_engine->command(QVariantList{"stop"}, 0);
}

void MediaPlayer::clearCurrentItem()
{
    finishSeeks(false);
    closeProxySession();
    stopEngine();
    m_itemId = 0;
    m_url = QUrl();
    m_engineAddress.clear();
    m_entry = 0;
    m_loadWaiting = false;
    m_loadPending = false;
    m_deferred.clear();
    resetItemState();
    setStatus(Status::Unknown);
}

void MediaPlayer::resetItemState()
{
    stopLiveRecovery();
    m_errorText.clear();
    m_atEnd = false;
    m_indefinite = false;
    m_itemStartKnown = false;
    m_itemStart = 0;
    m_startAt = 0;
    m_readyValues.clear();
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
    m_errorText = error;
    if (m_status != status) {
        m_status = status;
        QPointer<MediaPlayer> alive(this);
        emit statusChanged(status);
        if (!alive)
            return;
    }
    updateWaiting();
}

void MediaPlayer::itemFailed(const QString& error)
{
    stopLiveRecovery();
    finishSeeks(false);
    // A breach of what the item may read is why, whatever the engine made of its reading's end.
    MediaProxy* proxy = m_proxySession.isEmpty() ? nullptr : MediaProxy::instance();
    const QString breach = proxy ? proxy->breachOf(m_proxySession) : QString();
    closeProxySession();
    m_startedEntry = -1;
    m_loadWaiting = false;
    m_loadPending = false;
    m_deferred.clear();
    // Whatever the engine still holds of the item goes: no frame, no further fetch.
    stopEngine();
    setStatus(Status::Failed, !breach.isEmpty() ? breach : error.isEmpty() ? QStringLiteral("Playback failed") : error);
}

void MediaPlayer::setRate(double rate)
{
    const double before = this->rate();
    const bool pause = !(rate > 0) || !std::isfinite(rate);
    if (!pause)
        m_speed = std::clamp(rate, 0.01, 100.0);
    m_paused = pause;
    sendRate();
    if (this->rate() == before)
        return;
    QPointer<MediaPlayer> alive(this);
    emit rateChanged(this->rate());
    if (alive)
        followRate(before == 0);
}

void MediaPlayer::followRate(bool wasPaused)
{
    if (m_recovering && !m_attemptUnderWay) {
        // A paused player waits for nothing; played again, it tries at once.
        if (m_paused) {
            m_recoveryTimer->stop();
        } else if (wasPaused) {
            m_retryDelay = m_liveRecovery.firstRetryMs;
            openLiveItemAgain();
        }
    }
    updateWaiting();
}

bool MediaPlayer::playsLiveItem() const
{
    return m_itemId != 0 && m_status == Status::ReadyToPlay && m_indefinite;
}

void MediaPlayer::updateWaiting()
{
    // The stall watch runs while a played live item's engine waits for data.
    if (playsLiveItem() && !m_paused && !m_recovering && m_engineBuffering) {
        if (!m_stallTimer->isActive()) {
            m_stallTimer->start(m_liveRecovery.stallMs, false, [this] {
                if (playsLiveItem() && !m_paused && !m_recovering && m_engineBuffering)
                    liveStreamLost(QStringLiteral("no data came for a while"));
            });
        }
    } else {
        m_stallTimer->stop();
    }
    const bool waiting =
        m_itemId != 0 && m_status == Status::ReadyToPlay && !m_paused && (m_recovering || m_engineBuffering);
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    emit waitingChanged(waiting);
}

void MediaPlayer::liveStreamLost(const QString& why)
{
    finishSeeks(false);
    // What the engine still says of the lost entry is not the item's; nothing of it is held
    // while the player waits (no reading, no connection, no data).
    m_startedEntry = -1;
    m_loadPending = false;
    m_deferred.clear();
    m_attemptUnderWay = false;
    stopEngine();
    if (!m_recovering) {
        m_recovering = true;
        m_retryDelay = m_liveRecovery.firstRetryMs;
        yLog() << "media player: the live stream was lost (" << why << "); it is opened again until it is back";
    }
    scheduleLiveAttempt();
    updateWaiting();
}

void MediaPlayer::scheduleLiveAttempt()
{
    if (m_paused) {
        m_recoveryTimer->stop();
        return;
    }
    const qint64 delay = std::max<qint64>(0, m_retryDelay);
    m_retryDelay = std::min(std::max<qint64>(1, delay) * 2, std::max(m_liveRecovery.longestRetryMs, delay));
    m_recoveryTimer->start(delay, false, [this] { openLiveItemAgain(); });
}

void MediaPlayer::openLiveItemAgain()
{
    if (!m_recovering || !m_engine)
        return;
    // At the live edge: where the engine starts a live stream it opens.
    m_attemptUnderWay = true;
    m_reopened = true;
    m_entry = 0;
    m_startAt = 0;
    loadItem();
    m_recoveryTimer->start(m_liveRecovery.attemptMs, false, [this] {
        if (m_attemptUnderWay)
            liveStreamLost(QStringLiteral("no picture came in time"));
    });
}

void MediaPlayer::liveStreamEnded()
{
    // Its server closed the stream's playlist: what the engine read up to the loss was its end.
    stopLiveRecovery();
    m_startedEntry = -1;
    stopEngine();
    m_atEnd = true;
    QPointer<MediaPlayer> alive(this);
    reachedEnd();
    if (alive)
        updateWaiting();
}

void MediaPlayer::liveStreamBack()
{
    m_recovering = false;
    m_attemptUnderWay = false;
    m_recoveryTimer->stop();
    yLog() << "media player: the live stream is back";
    updateWaiting();
}

void MediaPlayer::stopLiveRecovery()
{
    m_recovering = false;
    m_reopened = false;
    m_attemptUnderWay = false;
    m_recoveryTimer->stop();
    m_stallTimer->stop();
}

void MediaPlayer::sendRate()
{
    if (!m_engine)
        return;
    // Reports of the engine's own pause and speed are set aside until it has answered these.
    m_rateRequests += 2;
    m_engine->setProperty("speed", m_speed, tagFor(Request::Rate, 0));
    m_engine->setProperty("pause", m_paused || m_startHeld, tagFor(Request::Rate, 0));
}

void MediaPlayer::seek(double seconds, QObject* context, std::function<void(bool)> completion)
{
    finishSeeks(false);
    PendingSeek seek;
    seek.serial = ++m_seekSerial;
    seek.target = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, 1e9);
    seek.hasContext = context != nullptr;
    seek.context = context;
    seek.completion = std::move(completion);
    if (!m_engine || !itemStarted() || m_status != Status::ReadyToPlay || std::isnan(seconds)) {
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
    // leaves the stream at its end), and that packet can lie a little after what the player
    // calls 0 (the video of a stream whose sound starts first). A seek to before the item's
    // first frame therefore goes to that frame.
    const double target = std::max(m_itemStart, seek.target);
    m_engine->command(QVariantList{"seek", QString::number(target, 'f', 6), "absolute+exact"},
                      tagFor(Request::Seek, seek.serial));
}

void MediaPlayer::finishSeeks(bool finished)
{
    const QList<PendingSeek> seeks = std::exchange(m_seeks, {});
    for (const PendingSeek& seek : seeks)
        finishSeek(seek, finished);
}

void MediaPlayer::finishSeek(PendingSeek seek, bool finished)
{
    if (!seek.completion || (seek.hasContext && !seek.context))
        return;
    seek.completion(finished);
}

void MediaPlayer::setVideoFilter(const QString& chain, QObject* context, std::function<void(bool)> completion)
{
    m_videoFilter = chain;
    FilterRequest request;
    request.serial = ++m_filterSerial;
    request.chain = chain;
    request.hasContext = context != nullptr;
    request.context = context;
    request.completion = std::move(completion);
    if (m_engineFailed) {
        QMetaObject::invokeMethod(
            this, [request] {
                if (request.completion && (!request.hasContext || request.context))
                    request.completion(false);
            },
            Qt::QueuedConnection);
        return;
    }
    m_filterRequests.append(request);
    if (m_engine)
        sendFilter(request);
}

void MediaPlayer::sendFilter(const FilterRequest& request)
{
    m_engine->setProperty("vf", request.chain, tagFor(Request::Filter, request.serial));
}

void MediaPlayer::finishFilter(quint64 serial, bool accepted)
{
    for (qsizetype i = 0; i < m_filterRequests.size(); ++i) {
        if (m_filterRequests[i].serial != serial)
            continue;
        const FilterRequest request = m_filterRequests.takeAt(i);
        if (request.completion && (!request.hasContext || request.context))
            request.completion(accepted);
        return;
    }
}

void MediaPlayer::sendFilterCommand(const QString& target, const QString& command, const QString& argument)
{
    if (!m_engine || !itemStarted() || m_status == Status::Failed)
        return;
    m_engine->command(QVariantList{"vf-command", target, command, argument}, 0);
}

void MediaPlayer::setFrameSize(QSize size)
{
    if (size.isEmpty())
        size = QSize();
    if (size == m_frameSize)
        return;
    m_frameSize = size;
    if (m_engine)
        m_engine->setFrameSize(size);
}

bool MediaPlayer::renderFrame(QImage& image) const
{
    if (m_frame.isNull() || image.isNull())
        return false;
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::black);
    const QSize fitted = m_frame.size().scaled(image.size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((image.width() - fitted.width()) / 2, (image.height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
    return true;
}

void MediaPlayer::takeNewFrame()
{
    m_frameQueued = false;
    if (!m_engine)
        return;
    quint64 number = 0;
    QImage frame = m_engine->takeFrame(&number);
    // A frame passed over is still a frame seen: the redraw that comes after it is not new.
    const bool newFrame = number != m_engineFrameNumber;
    m_engineFrameNumber = number;
    // Frames of an item that failed or went are not shown.
    if (frame.isNull() || m_itemId == 0 || m_status == Status::Failed)
        return;
    m_frame = std::move(frame);
    if (newFrame)
        ++m_frameNumber;
    emit frameReady();
}

void MediaPlayer::drainEvents()
{
    m_eventsQueued = false;
    if (!m_engine)
        return;
    const QList<MediaEngine::Event> events = m_engine->takeEvents();
    QPointer<MediaPlayer> alive(this);
    for (const MediaEngine::Event& event : events) {
        if (!alive)
            return;
        handle(event);
    }
}

void MediaPlayer::handle(const EngineEvent& event)
{
    using Type = MediaEngine::EventType;
    // Until the engine has said which entry the new item is, its entry events wait.
    if (m_loadPending && (event.type == Type::StartFile || event.type == Type::FileLoaded ||
                          event.type == Type::EndFile || event.type == Type::PlaybackRestart)) {
        m_deferred.push_back(event);
        return;
    }
    switch (event.type) {
    case Type::StartFile:
        m_startedEntry = event.entry;
        break;
    case Type::FileLoaded:
        if (itemStarted() && m_reopened) {
            // Whether the live stream opened again has been ended by its server meanwhile.
            m_engine->getProperty("seekable", tagFor(Request::ReopenQuery, m_loadSerial));
            break;
        }
        if (!itemStarted() || m_status != Status::Unknown)
            break;
        // What the item is like, asked now: the answers reflect the loaded item.
        m_readyValues.clear();
        for (const char* property : {"seekable", "duration", "time-pos"})
            m_engine->getProperty(property, tagFor(Request::ItemQuery, m_itemId));
        break;
    case Type::EndFile:
        if (m_itemId == 0 || event.entry != m_entry || m_status == Status::Failed)
            break;
        if (playsLiveItem() && (event.endReason == MediaEngine::EndReason::Error ||
                                event.endReason == MediaEngine::EndReason::Eof)) {
            // A live stream has no end: its reading ended because the stream went away.
            liveStreamLost(event.errorText.isEmpty() ? QStringLiteral("its reading ended") : event.errorText);
        } else if (event.endReason == MediaEngine::EndReason::Error) {
            itemFailed(event.errorText);
        } else if (event.endReason == MediaEngine::EndReason::Redirect) {
            // A list of further addresses behind the address: not played.
            itemFailed(QStringLiteral("Playlists are not played"));
        } else if (event.endReason == MediaEngine::EndReason::Eof) {
            if (m_status != Status::ReadyToPlay) {
                itemFailed(QStringLiteral("Nothing playable in this item"));
            } else {
                m_startedEntry = -1;
                finishSeeks(false);
                if (!m_atEnd) {
                    m_atEnd = true;
                    reachedEnd();
                }
            }
        }
        break;
    case Type::PlaybackRestart:
        if (!itemStarted())
            break;
        if (!m_itemStartKnown) {
            // The first start of the item: where its first frame lies.
            m_engine->getProperty("time-pos", tagFor(Request::StartQuery, m_itemId));
        } else if (!m_seeks.isEmpty() && m_seeks.first().acknowledged) {
            m_engine->getProperty("time-pos", tagFor(Request::SeekQuery, m_seeks.first().serial));
        }
        if (m_recovering)
            liveStreamBack();
        emit playbackRestarted();
        break;
    case Type::Reply:
        handleReply(event);
        break;
    case Type::PropertyChange:
        handlePropertyChange(event);
        break;
    case Type::Shutdown:
        if (m_itemId != 0 && m_status != Status::Failed)
            itemFailed(QStringLiteral("The media engine stopped"));
        break;
    }
}

void MediaPlayer::handleReply(const EngineEvent& event)
{
    const quint64 serial = serialOf(event.tag);
    switch (requestOf(event.tag)) {
    case Request::Load: {
        if (serial != m_loadSerial || !m_loadPending)
            break;
        m_loadPending = false;
        m_entry = event.error < 0 ? 0 : event.value.toMap().value("playlist_entry_id").toLongLong();
        if (m_entry <= 0) {
            if (m_recovering)
                liveStreamLost(event.errorText);
            else
                itemFailed(event.errorText);
            break;
        }
        const std::vector<EngineEvent> deferred = std::exchange(m_deferred, {});
        QPointer<MediaPlayer> alive(this);
        for (const EngineEvent& later : deferred) {
            if (!alive || m_loadSerial != serial || m_loadPending)
                return;
            handle(later);
        }
        break;
    }
    case Request::ReopenQuery:
        if (serial == m_loadSerial && m_reopened && itemStarted() && event.error >= 0 && event.value.toBool())
            liveStreamEnded();
        break;
    case Request::ItemQuery:
        if (serial != m_itemId || !itemStarted() || m_status != Status::Unknown)
            break;
        m_readyValues.insert(QString::fromUtf8(event.property), event.error < 0 ? QVariant() : event.value);
        // The last of the three answers.
        if (event.property == "time-pos")
            itemReady(std::exchange(m_readyValues, {}));
        break;
    case Request::StartQuery:
        if (serial != m_itemId || !itemStarted() || m_itemStartKnown)
            break;
        m_itemStartKnown = true;
        // An item started further in first stands where it started: its first frame was never
        // seen, so seeks go no earlier than that place (or its first second).
        m_itemStart = std::clamp(finiteDouble(event.value).value_or(0.0), 0.0, 1.0);
        // The engine goes on at the caller's rate, and a seek asked for meanwhile goes now.
        m_startHeld = false;
        if (!m_paused)
            sendRate();
        sendSeek();
        break;
    case Request::Seek:
        for (qsizetype i = 0; i < m_seeks.size(); ++i) {
            if (m_seeks[i].serial != serial)
                continue;
            if (event.error < 0)
                finishSeek(m_seeks.takeAt(i), false);
            else
                m_seeks[i].acknowledged = true;
            break;
        }
        break;
    case Request::SeekQuery: {
        if (m_seeks.isEmpty() || m_seeks.first().serial != serial || !itemStarted())
            break;
        if (const auto time = finiteDouble(event.value); time && *time != m_time) {
            m_time = *time;
            QPointer<MediaPlayer> alive(this);
            emit currentTimeChanged(m_time);
            if (!alive || m_seeks.isEmpty() || m_seeks.first().serial != serial)
                return;
        }
        finishSeek(m_seeks.takeFirst(), true);
        break;
    }
    case Request::Rate:
        m_rateRequests = std::max(0, m_rateRequests - 1);
        break;
    case Request::Filter:
        finishFilter(serial, event.error >= 0);
        break;
    case Request::None:
        break;
    }
}

void MediaPlayer::itemReady(const QVariantMap& values)
{
    // A stream that cannot seek (a live one) has no duration to offer: what the demuxer reports
    // for it is an estimate of the current window.
    m_indefinite = !values.value("seekable").toBool();
    m_duration = m_indefinite ? std::nullopt : finiteDouble(values.value("duration"));
    m_time = finiteDouble(values.value("time-pos")).value_or(0);
    QPointer<MediaPlayer> alive(this);
    emit durationChanged();
    if (alive)
        emit currentTimeChanged(m_time);
    if (alive)
        setStatus(Status::ReadyToPlay);
}

void MediaPlayer::reachedEnd()
{
    // The player pauses at the end of the item (libmpv only stands there): the rate reads 0 by
    // the time observers hear of the end.
    QPointer<MediaPlayer> alive(this);
    pause();
    if (alive && m_atEnd)
        emit itemDidPlayToEnd();
}

void MediaPlayer::handlePropertyChange(const EngineEvent& event)
{
    const QByteArray& name = event.property;
    if (name == "pause" || name == "speed") {
        // Reports older than a rate set since are set aside (see sendRate), and so is the pause
        // of an engine held at an item's start: that is the player's own, not the caller's.
        if (m_rateRequests > 0 || !event.value.isValid() || (m_startHeld && name == "pause"))
            return;
        const double before = rate();
        if (name == "pause")
            m_paused = event.value.toBool();
        else if (const auto speed = finiteDouble(event.value); speed && *speed > 0)
            m_speed = *speed;
        if (rate() == before)
            return;
        QPointer<MediaPlayer> alive(this);
        emit rateChanged(rate());
        if (alive)
            followRate(before == 0);
        return;
    }
    if (name == "paused-for-cache") {
        const bool buffering = event.value.toBool();
        if (buffering != m_engineBuffering) {
            m_engineBuffering = buffering;
            updateWaiting();
        }
        return;
    }
    if (name == "video-out-params") {
        const QVariantMap params = event.value.toMap();
        const QSize size(params.value("dw").toInt(), params.value("dh").toInt());
        if (size != m_videoSize) {
            m_videoSize = size;
            emit videoSizeChanged();
        }
        return;
    }
    // The rest describe the item: only the current one's values count.
    if (!itemStarted())
        return;
    if (name == "time-pos") {
        const double time = finiteDouble(event.value).value_or(0.0);
        if (time != m_time && m_status == Status::ReadyToPlay) {
            m_time = time;
            emit currentTimeChanged(time);
        }
    } else if (name == "duration") {
        if (m_status != Status::ReadyToPlay || m_indefinite)
            return;
        const std::optional<double> duration = finiteDouble(event.value);
        if (duration != m_duration) {
            m_duration = duration;
            emit durationChanged();
        }
    } else if (name == "eof-reached") {
        const bool atEnd = event.value.toBool();
        if (atEnd && playsLiveItem()) {
            // A live stream has no end: the engine's reading of it gave up.
            liveStreamLost(QStringLiteral("its reading ended"));
            return;
        }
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
            const auto start = finiteDouble(range.value("start"));
            const auto end = finiteDouble(range.value("end"));
            if (start && end && *end >= *start)
                ranges.append({*start, *end - *start});
        }
        std::sort(ranges.begin(), ranges.end(),
                  [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });
        m_seekableRanges = ranges;
        if (ranges.isEmpty()) {
            // Without a seekable cache (local files, or early on) the demuxer still reports what
            // it has read ahead of the playing position.
            const auto from = finiteDouble(state.value("reader-pts"));
            const auto to = finiteDouble(state.value("cache-end"));
            if (from && to) {
                const double start = std::max(0.0, *from);
                if (*to > start)
                    ranges.append({start, *to - start});
            }
        }
        if (ranges != m_ranges) {
            m_ranges = ranges;
            emit loadedTimeRangesChanged();
        }
    }
}
