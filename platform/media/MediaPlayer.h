#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MediaEngine;
class Timer;

// A media player: one item at a time, loaded from an address, played at a rate, observed
// through signals (item status, current time, duration, loaded ranges, end of item).
//
// The engine is libmpv, in the module "media" that the first player loads (a program that never
// plays maps none of it). A new player starts its engine on a worker thread; what is asked of it
// meanwhile is kept and sent once the engine is there (engineStarted). On the player's thread
// (the main thread) it only sends asynchronous requests and reads observed values, so it never
// waits for the engine; frames are drawn on the engine's render thread, at the size a
// VideoSurface asks for, and shown by it; a destroyed player's engine shuts down on that thread.
//
// Only http and https addresses and files inside the allowed file root play; anything else is
// refused: the item fails at once and the address never reaches libmpv. libmpv runs without
// config files, scripts, youtube-dl, on-screen controls, key bindings or unsafe playlists, and
// reads every item as a media stream (never as a list of further addresses); a remote stream may
// only pull further data over http or https, a bundled one only from files. The engine reads a
// remote item through the program's own proxy (MediaProxy), which sees every request and every
// playlist the engine reads for it: past the limits of what one item may read (see
// EngineReadLimits), the item fails. A failed item stops the engine: no frame is shown and
// nothing more is fetched for it.
//
// A live item (one without a duration) lives through the loss of its stream, its server gone for
// a while or the network down: the engine's own reading gives up once a playlist cannot be read
// again (or stands waiting for data), so the player opens the item again at the live edge, with a
// back-off (see LiveRecovery), for as long as it is played, and goes on by itself once the
// stream is back. Meanwhile the item stays ready and the player reports that it waits
// (isWaiting). An on-demand item that loses its stream fails as any other.
class MediaPlayer final : public QObject
{
    Q_OBJECT
public:
    enum class Status { Unknown, ReadyToPlay, Failed };
    Q_ENUM(Status)

    // A span of the item's timeline that is loaded, in seconds.
    struct TimeRange
    {
        double start = 0;
        double duration = 0;
        double end() const { return start + duration; }
        bool operator==(const TimeRange&) const = default;
    };

    // How a live item rides out the loss of its stream. The stream counts as lost when the
    // engine's reading of it ends (a playlist it could not read again), or when the engine has
    // waited for data for stallMs while the item is played. The item is then unloaded and opened
    // again at the live edge after firstRetryMs, and again after twice as long each time an
    // attempt fails, never waiting longer than longestRetryMs; an attempt that has not shown a
    // picture within attemptMs has failed. A stream its server has ended meanwhile (its
    // playlist closed) is not played again: the item has reached its end. While paused the
    // player tries nothing (play tries at once), so a stream that never comes back costs a
    // timer, and an attempt every longestRetryMs while it is played. Times are on the current
    // Clock.
    struct LiveRecovery
    {
        qint64 firstRetryMs = 1000;
        qint64 longestRetryMs = 4000;
        qint64 stallMs = 10000;
        qint64 attemptMs = 15000;
    };

    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // Replaces the current item with one for the address. The rate is kept, so a playing player
    // goes on playing the new item once it is loaded (its first frame shown, the engine stands
    // still on it for a round trip, until the player knows where it lies; the rate reads as set
    // meanwhile). Pending seeks of the old item complete unfinished. A refused or unreadable
    // address gives an item whose status is Failed at once.
    // A start position above 0 loads the item from there (the same stream in another quality
    // goes on where the last one was); the current time reads it until the item is ready.
    void replaceCurrentItem(const QUrl& url, double startSeconds = 0);
    void replaceCurrentItem(const QString& address, double startSeconds = 0);
    // Unloads the current item; the player is then as a new one (keeping its rate).
    void clearCurrentItem();
    bool hasItem() const { return m_itemId != 0; }
    // Grows with every replaceCurrentItem; 0 when there is no item.
    quint64 itemId() const { return m_itemId; }
    QUrl currentUrl() const { return m_url; }
    // The current item's address as the engine reads it (see engineAddressFor); empty when the
    // address was refused. A remote item reaches libmpv as an address of the program's proxy,
    // which reads this one.
    QString engineAddress() const { return m_engineAddress; }

    Status status() const { return m_status; }
    // Why the item failed (empty otherwise).
    QString errorText() const { return m_errorText; }

    // play() is setRate(1), pause() is setRate(0). Any positive rate plays at that speed.
    void play() { setRate(1.0); }
    void pause() { setRate(0.0); }
    void setRate(double rate);
    double rate() const { return m_paused ? 0.0 : m_speed; }

    // Seconds into the item; before it is ready, where it starts.
    double currentTime() const { return m_time; }
    // Seconds, or nothing while unknown: before the item is ready, and for streams that cannot
    // seek (live ones), whose demuxer figure is only an estimate of the current window.
    std::optional<double> duration() const { return m_duration; }
    // The loaded (buffered) spans, in timeline order; the first is the one a progress bar shows.
    QList<TimeRange> loadedTimeRanges() const { return m_ranges; }
    // The item has played to its end and stands there (playing again needs a seek back).
    bool isAtEnd() const { return m_atEnd; }
    // A ready item is played (the rate is above 0) but its picture does not move on: the engine
    // waits for data, or a live item's lost stream is being opened again (see LiveRecovery).
    bool isWaiting() const { return m_waiting; }
    // True from the loss of a live item's stream until its picture moves on again.
    bool isRecoveringLiveStream() const { return m_recovering; }
    void setLiveRecovery(const LiveRecovery& recovery) { m_liveRecovery = recovery; }
    LiveRecovery liveRecovery() const { return m_liveRecovery; }

    // Seeks exactly to seconds (negative targets go to 0; a live stream only within what the
    // engine holds). completion(finished) runs once, on this thread: true when the player
    // stands at the target; false when the seek was superseded (called from inside the newer
    // seek), the item was replaced or failed, the player was destroyed, or the seek could not
    // be done (called on a later turn of the event loop). It is dropped when context is
    // destroyed first (a null context: it belongs to no object).
    void seek(double seconds, QObject* context = nullptr,
              std::function<void(bool finished)> completion = {});

    // Files under this folder may play (a bundle of media shipped with the program); empty
    // means no file plays. New players take the default root.
    void setAllowedFileRoot(const QString& folder) { m_allowedFileRoot = folder; }
    QString allowedFileRoot() const { return m_allowedFileRoot; }
    static void setDefaultAllowedFileRoot(const QString& folder);
    static QString defaultAllowedFileRoot();

    // libmpv audio output drivers in order of preference for players made after the call, as a
    // comma-separated list ("null" for none). Default: the setting AudioOutput, else
    // "pipewire,pulse,alsa,null" (sound where the system has an output, silence where not).
    static void setAudioOutput(const QString& drivers);
    static QString audioOutput();

    // What libmpv is given for an address: the http(s) URL in encoded form, or the canonical
    // path of a regular file inside allowedFileRoot; empty when the address is refused.
    static QString engineAddressFor(const QUrl& url, const QString& allowedFileRoot);

    // --- video filters (libmpv's "vf"; used by the 360-degree view) ---
    // Sets the chain of video filters the picture passes through, in libmpv's syntax, before or
    // while playing; it holds for later items too, until set again ("" for none). A filter
    // whose commands are sent later needs a label: "@look:lavfi=[v360=e:flat:yaw=0:pitch=0]".
    // completion(accepted) runs once, on this thread (false when libmpv refused the chain, which
    // then leaves the previous one in place); it is dropped when context is destroyed first.
    // A player that stands still (paused, or at the end) in an item that can seek shows its
    // frame again through the new chain (playbackRestarted follows). A seek filters from the
    // chain again, undoing the filter commands sent since.
    void setVideoFilter(const QString& chain, QObject* context = nullptr,
                        std::function<void(bool accepted)> completion = {});
    QString videoFilter() const { return m_videoFilter; }
    // Sends a command to the filter labelled target ("all": every filter) while playing,
    // libmpv's "vf-command", for example ("look", "yaw", "90") for a v360 filter. Without a
    // playing item there is nothing to send it to and it is dropped.
    void sendFilterCommand(const QString& target, const QString& command, const QString& argument);

    // --- the picture ---
    // The size of the video frames as they leave the filters, in pixels; empty while unknown.
    QSize videoSize() const { return m_videoSize; }
    // The size surfaces draw the picture at (see VideoSurface); an empty size (nothing shows
    // it) lets frames pass undrawn.
    void setFrameSize(QSize size);
    // The newest picture drawn at that size (Format_RGB32), or a null image before the first.
    QImage currentFrame() const { return m_frame; }
    // Counts the video frames drawn so far; a redraw of the same frame at a new size keeps it.
    quint64 frameNumber() const { return m_frameNumber; }
    // Draws the newest picture into image, scaled with its aspect kept and black bars around.
    // False when there is no picture yet.
    bool renderFrame(QImage& image) const;

    // True once the engine runs (engineStarted); false before, and when it could not start.
    bool isEngineStarted() const { return m_engine != nullptr; }

signals:
    void statusChanged(MediaPlayer::Status status);
    void currentTimeChanged(double seconds);
    void durationChanged();
    void loadedTimeRangesChanged();
    void rateChanged(double rate);
    // The current item reached its end (once each time it gets there).
    void itemDidPlayToEnd();
    // A new picture is there (currentFrame): a new frame, or the current one at a new size.
    // None comes without an item or after the item failed.
    void frameReady();
    void videoSizeChanged();
    // The item's picture (re)started: its first frame after loading or a seek is shown, or the
    // frame a player standing still shows was filtered again after its video filter was set.
    void playbackRestarted();
    // The engine is ready; requests made before it have been sent.
    void engineStarted();
    // isWaiting changed.
    void waitingChanged(bool waiting);

private:
    struct PendingSeek
    {
        quint64 serial = 0;
        double target = 0;
        bool sent = false;
        bool acknowledged = false;
        bool hasContext = false;
        QPointer<QObject> context;
        std::function<void(bool)> completion;
    };
    struct FilterRequest
    {
        quint64 serial = 0;
        QString chain;
        bool hasContext = false;
        QPointer<QObject> context;
        std::function<void(bool)> completion;
    };
    struct EngineLink;
    struct EngineEvent;

    void startEngine();
    void engineArrived();
    void drainEvents();
    void takeNewFrame();
    void handle(const EngineEvent& event);
    void handleReply(const EngineEvent& event);
    void handlePropertyChange(const EngineEvent& event);
    void loadItem();
    bool openProxySession();
    void closeProxySession();
    void stopEngine();
    void sendRate();
    void sendFilter(const FilterRequest& request);
    void finishFilter(quint64 serial, bool accepted);
    void itemReady(const QVariantMap& values);
    void reachedEnd();
    void resetItemState();
    void setStatus(Status status, const QString& error = {});
    // What follows from a change of the rate, the caller's or the engine's.
    void followRate(bool wasPaused);
    // The waiting state, and the watch for a live item's stall, follow the item's state.
    void updateWaiting();
    bool playsLiveItem() const;
    // A live item's stream is lost (see LiveRecovery): a first loss, or an attempt that failed.
    void liveStreamLost(const QString& why);
    void scheduleLiveAttempt();
    void openLiveItemAgain();
    void liveStreamBack();
    // The stream opened again turned out closed by its server: the item ends.
    void liveStreamEnded();
    void stopLiveRecovery();
    void itemFailed(const QString& error);
    void sendSeek();
    void finishSeeks(bool finished);
    void finishSeek(PendingSeek seek, bool finished);
    bool itemStarted() const { return m_itemId != 0 && m_startedEntry == m_entry && m_entry > 0; }

    std::shared_ptr<EngineLink> m_link;
    std::unique_ptr<MediaEngine> m_engine;
    bool m_engineFailed = false;
    std::atomic<bool> m_eventsQueued{false};
    std::atomic<bool> m_frameQueued{false};

    QString m_allowedFileRoot;
    quint64 m_itemCount = 0;
    quint64 m_itemId = 0;
    QUrl m_url;
    QString m_engineAddress;
    bool m_loadWaiting = false;  // the item waits for the engine to start
    bool m_loadPending = false;  // the engine has not said yet which entry the item is
    std::vector<EngineEvent> m_deferred;  // entry events that came before that answer
    qint64 m_entry = 0;         // libmpv's playlist entry of the current item
    qint64 m_startedEntry = 0;  // the entry libmpv last started
    Status m_status = Status::Unknown;
    QString m_errorText;
    bool m_paused = true;
    double m_speed = 1.0;
    int m_rateRequests = 0;     // rate changes sent and not yet answered
    double m_time = 0;
    std::optional<double> m_duration;
    QList<TimeRange> m_ranges;
    QList<TimeRange> m_seekableRanges;  // held in memory by the engine, seekable even when live
    bool m_atEnd = false;
    bool m_indefinite = false;  // a live stream: no duration
    bool m_itemStartKnown = false;
    double m_itemStart = 0;     // the time of the item's first frame
    // The engine is kept paused, whatever the rate, from an item's load until its start is known
    // (or the next item's is: an item that fails first leaves it held).
    bool m_startHeld = false;
    double m_startAt = 0;       // where the current item was asked to start
    QVariantMap m_readyValues;  // what the engine said of a loaded item, while asked
    // The proxy session a remote item is read through (see MediaProxy), and the address of the
    // item the session gave, which libmpv is handed; empty for none.
    QByteArray m_proxySession;
    QString m_proxyAddress;
    QSize m_videoSize;

    // The loss of a live item's stream (see LiveRecovery).
    LiveRecovery m_liveRecovery;
    quint64 m_loadCount = 0;
    quint64 m_loadSerial = 0;     // of the last load sent
    bool m_engineBuffering = false;  // the engine waits for data ("paused-for-cache")
    bool m_waiting = false;
    bool m_recovering = false;
    bool m_attemptUnderWay = false;  // an opening again is sent and has shown no picture yet
    bool m_reopened = false;         // the entry is one the player opened again
    qint64 m_retryDelay = 0;
    Timer* m_recoveryTimer = nullptr;  // the next attempt, or the deadline of the one under way
    Timer* m_stallTimer = nullptr;

    quint64 m_seekSerial = 0;
    QList<PendingSeek> m_seeks;

    QString m_videoFilter;
    quint64 m_filterSerial = 0;
    QList<FilterRequest> m_filterRequests;

    QSize m_frameSize;
    QImage m_frame;
    quint64 m_frameNumber = 0;
    quint64 m_engineFrameNumber = 0;
};
