#pragma once

#include <QCache>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <mutex>

class ImageView;
class QNetworkReply;

// Images from the network for views: the placeholder at once, the image when it has come.
//
// Images are fetched over http or https only (any other address leaves the placeholder), kept in
// memory and on disk under Storage::cachesPath() + "/images" (one file per address, named by a
// hash of it, the file as it came, replaced atomically), and read and decoded off the main thread.
// A picture is decoded no larger than the place it is shown in needs (BoundedImageReader), so
// what the views hold follows the screen, not the files. A request names the device pixels the
// picture must cover; an image view's request takes them from the view as it is when the picture
// is decoded (a list cell is laid out after it is filled). A picture in memory that is smaller
// than a later request needs is shown at once and decoded again from the disk at the larger size,
// and so is the picture of an image view that grows past it. The files on disk stay within
// diskCacheLimit(): when a new one takes them past it, the oldest go first. Each context (the
// view) shows the result of its newest request only: a newer request, for any address, drops the
// older one, and a destroyed context drops its request. A failed fetch, a body shorter than its
// declared length, one longer than maximumDownloadBytes (announced or counted as it comes), one
// that is not an image, or a picture that does not come whole (a JPEG or GIF cut short before its
// end, in a reply of whatever length: BoundedImageReader) leaves the placeholder and caches
// nothing; such a file already on disk is fetched again. At most
// maximumDownloads downloads run at once; the others wait their turn, oldest first (a request
// dropped meanwhile is never sent). A download ends, failed, at the request deadline
// (RequestDeadline, counted from its sending on the program's clock) however its bytes trickle
// in, and after 30 seconds without a byte.
class RemoteImageLoader : public QObject
{
    Q_OBJECT
public:
    using Sink = std::function<void(const QPixmap&)>;

    explicit RemoteImageLoader(QObject* parent = nullptr);
    ~RemoteImageLoader() override;

    // The program's loader.
    static RemoteImageLoader& shared();

    // Calls sink with the placeholder now (or with the image itself when it is in memory), and
    // later with the image, unless context has been destroyed or has made a newer request by
    // then. A null context's requests are never dropped. pixels: the device pixels the picture
    // is shown at (BoundedImageReader::pixelsFor the points of its place); empty: the whole
    // window's (BoundedImageReader::largestPicture()).
    void load(QObject* context, const QUrl& url, Sink sink, const QPixmap& placeholder = QPixmap(),
              const QSize& pixels = QSize());

    // The shared loader filling an image view, with a picture for the view's size (the whole
    // window's for a view not laid out yet, or one that shows pictures at their own size).
    static void setImageWithUrl(ImageView* view, const QUrl& url, const QPixmap& placeholder = QPixmap());
    // The device pixels a picture in view can need now.
    static QSize pixelsFor(const ImageView* view);

    // Forgets the images in memory and deletes the images on disk.
    void clearCache();
    void clearMemoryCache();

    // The disk cache file of an address.
    static QString cacheFilePath(const QUrl& url);
    // Whether the loader fetches this address at all.
    static bool isLoadableUrl(const QUrl& url);

    // The most the images on disk may take, in bytes: the ImageCacheMegabytes setting, a whole
    // number of megabytes (2^20 bytes), defaultDiskCacheMegabytes when it has none or is unusable.
    static qint64 diskCacheLimit();
    static constexpr qint64 defaultDiskCacheMegabytes = 200;

    // Downloads larger than this are cut off and count as failed.
    static constexpr qint64 maximumDownloadBytes = 20 * 1024 * 1024;
    // Downloads running at once.
    static constexpr int maximumDownloads = 6;
    int downloadsInFlight() const { return m_downloads; }

signals:
    // A fetch (from disk or network) that someone still waited for has ended.
    void fetchFinished(const QUrl& url, bool gotImage);

protected:
    // Image views filled here that are resized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The device pixels a waiter's picture must cover, asked when it is decoded.
    using Need = std::function<QSize()>;
    struct Waiter
    {
        QPointer<QObject> context;
        bool hasContext = false;
        Sink sink;
        Need need;
    };
    struct Fetch
    {
        quint64 id = 0;
        QList<Waiter> waiters;
        QPointer<QNetworkReply> reply; // null while the disk is read
    };
    // A decoded picture in memory, and the size of the picture it was decoded from.
    struct Kept
    {
        QPixmap picture;
        QSize source;
    };
    // An image view filled from an address, and the picture from there it shows (its cache key;
    // 0 until it has one).
    struct Filled
    {
        QUrl url;
        qint64 picture = 0;
        QSize source; // the size of the picture it was decoded from
    };

    void start(QObject* context, const QUrl& url, Sink sink, const QPixmap& placeholder, Need need);
    void fill(ImageView* view, const QUrl& url, const QPixmap& placeholder);
    void request(const QString& key, Waiter waiter);
    void readPendingFiles();
    // What a fetch's picture is decoded to cover: the union of its waiters' needs now.
    static QSize neededBy(const Fetch& fetch);
    void shown(QObject* context, const QPixmap& picture, const QSize& source);
    void dropWaiterOf(QObject* context);
    void watch(QObject* context);
    void readDisk(const QString& key, quint64 id, const QString& path, const QSize& pixels);
    void diskRead(const QString& key, quint64 id, QImage image, const QSize& source);
    void fetchFromNetwork(const QString& key, quint64 id);
    void startDownload(const QString& key, quint64 id);
    void downloadEnded();
    void networkFinished(const QString& key, quint64 id, QNetworkReply* reply);
    void decoded(const QString& key, quint64 id, QImage image, const QSize& source);
    void deliver(const QString& key, const QPixmap& pixmap, const QSize& source);
    void abandon(const QString& key);
    void fail(const QString& key);
    // Writes an image file and drops the oldest ones past limit (on a worker).
    void keepOnDisk(const QString& path, const QByteArray& body, qint64 limit);

    QNetworkAccessManager m_network;
    QThreadPool m_workers;
    QCache<QString, Kept> m_memory;
    QHash<QString, Fetch> m_fetches;        // by address
    QHash<QObject*, QString> m_waitingFor;  // context -> address it waits for
    QSet<QObject*> m_watched;
    QHash<QObject*, Filled> m_filled;       // image views filled through setImageWithUrl
    // Fetches whose disk file is read once the views that asked have been laid out, oldest first.
    QList<std::pair<QString, quint64>> m_pendingReads;
    quint64 m_nextId = 1;
    int m_downloads = 0;
    QList<std::pair<QString, quint64>> m_waitingDownloads; // address and fetch id, oldest first
    std::mutex m_diskMutex;  // one worker at a time writes or trims the folder
    qint64 m_diskBytes = -1; // bytes of the files in the folder; -1 until counted
};
