#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>

struct mpv_handle;
struct mpv_render_context;

// A media player over libmpv: one item at a time, loaded from an address, played at a rate,
// observed through signals (item status, current time, duration, loaded ranges, end of item).
//
// Everything happens on the thread that owns the player (the main thread): libmpv's wakeups are
// queued to it and its events drained there, and frames are rendered there by libmpv's software
// renderer when a VideoSurface (or anything calling renderFrame) shows them. The render context
// belongs to the player, so a surface can move between parents without interrupting playback.
//
// Only http and https addresses and files inside the allowed file root play; anything else is
// refused: the item fails at once and the address never reaches libmpv. libmpv runs without
// config files, scripts, youtube-dl, on-screen controls, key bindings or unsafe playlists; a
// remote stream may only pull further data over http or https, a bundled one only from files.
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

    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // Replaces the current item with one for the address. The rate is kept, so a playing player
    // goes on playing the new item once it is loaded. Pending seeks of the old item complete
    // unfinished. A refused or unreadable address gives an item whose status is Failed at once.
    void replaceCurrentItem(const QUrl& url);
    void replaceCurrentItem(const QString& address);
    // Unloads the current item; the player is then as a new one (keeping its rate).
    void clearCurrentItem();
    bool hasItem() const { return m_itemId != 0; }
    // Grows with every replaceCurrentItem; 0 when there is no item.
    quint64 itemId() const { return m_itemId; }
    QUrl currentUrl() const { return m_url; }
    // What was handed to libmpv for the current item; empty when the address was refused.
    QString engineAddress() const { return m_engineAddress; }

    Status status() const { return m_status; }
    // Why the item failed (empty otherwise).
    QString errorText() const { return m_errorText; }

    // play() is setRate(1), pause() is setRate(0). Any positive rate plays at that speed.
    void play() { setRate(1.0); }
    void pause() { setRate(0.0); }
    void setRate(double rate);
    double rate() const { return m_paused ? 0.0 : m_speed; }

    // Seconds into the item; 0 before it is ready.
    double currentTime() const { return m_time; }
    // Seconds, or nothing while unknown: before the item is ready, and for streams that cannot
    // seek (live ones), whose demuxer figure is only an estimate of the current window.
    std::optional<double> duration() const { return m_duration; }
    // The loaded (buffered) spans, in timeline order; the first is the one a progress bar shows.
    QList<TimeRange> loadedTimeRanges() const { return m_ranges; }
    // The item has played to its end and stands there (playing again needs a seek back).
    bool isAtEnd() const { return m_atEnd; }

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

    // Renders the current video frame scaled (keeping its aspect, black bars around) to a
    // 4-byte-per-pixel buffer in R, G, B, X byte order. False when there is no video yet.
    bool renderFrame(void* pixels, QSize size, qsizetype bytesPerLine);
    // The same into an image of that size (Format_RGBX8888).
    bool renderFrame(QImage& image);
    // The native size of the current video in pixels; empty when unknown.
    QSize videoSize() const { return m_videoSize; }

signals:
    void statusChanged(MediaPlayer::Status status);
    void currentTimeChanged(double seconds);
    void durationChanged();
    void loadedTimeRangesChanged();
    void rateChanged(double rate);
    // The current item reached its end (once each time it gets there).
    void itemDidPlayToEnd();
    // A new video frame is due: surfaces render it now with renderFrame. When no one does, the
    // player takes it itself so that playback never waits for a hidden surface.
    void frameReady();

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
    struct EngineEvent;

    static void wakeup(void* self);
    static void renderUpdate(void* self);
    void drainEvents();
    void renderIfDue();
    void handle(const EngineEvent& event);
    void handlePropertyChange(const EngineEvent& event);
    void refreshRate();
    void reachedEnd();
    void resetItemState();
    void setStatus(Status status, const QString& error = {});
    void itemFailed(const QString& error);
    void sendSeek();
    void finishSeeks(bool finished);
    void finishSeek(PendingSeek seek, bool finished);
    bool itemStarted() const { return m_itemId != 0 && m_startedEntry == m_entry && m_entry > 0; }

    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
    std::atomic<bool> m_eventsQueued{false};
    std::atomic<bool> m_renderQueued{false};

    QString m_allowedFileRoot;
    quint64 m_itemCount = 0;
    quint64 m_itemId = 0;
    QUrl m_url;
    QString m_engineAddress;
    qint64 m_entry = 0;         // libmpv's playlist entry of the current item
    qint64 m_startedEntry = 0;  // the entry libmpv last started
    Status m_status = Status::Unknown;
    QString m_errorText;
    bool m_paused = true;
    double m_speed = 1.0;
    double m_time = 0;
    std::optional<double> m_duration;
    QList<TimeRange> m_ranges;
    QList<TimeRange> m_seekableRanges;  // held in memory by the engine, seekable even when live
    bool m_atEnd = false;
    bool m_indefinite = false;  // a live stream: no duration
    bool m_itemStartKnown = false;
    double m_itemStart = 0;     // the time of the item's first frame
    QSize m_videoSize;

    quint64 m_seekSerial = 0;
    QList<PendingSeek> m_seeks;

    bool m_hasFrame = false;    // libmpv has handed over a frame (there is something to render)
    bool m_frameTaken = false;
    alignas(64) unsigned char m_spareFrame[16 * 16 * 4] = {};
};
