#pragma once

#include <QCache>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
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
// hash of it, replaced atomically), and read and decoded off the main thread. The files on disk
// stay within diskCacheLimit(): when a new one takes them past it, the oldest go first. Each context (the
// view) shows the result of its newest request only: a newer request, for any address, drops the
// older one, and a destroyed context drops its request. A failed fetch or a body that is not an
// image leaves the placeholder and caches nothing. At most maximumDownloads downloads run at
// once; the others wait their turn, oldest first (a request dropped meanwhile is never sent).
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
    // then. A null context's requests are never dropped.
    void load(QObject* context, const QUrl& url, Sink sink, const QPixmap& placeholder = QPixmap());

    // The shared loader filling an image view.
    static void setImageWithUrl(ImageView* view, const QUrl& url, const QPixmap& placeholder = QPixmap());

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

private:
    struct Waiter
    {
        QPointer<QObject> context;
        bool hasContext = false;
        Sink sink;
    };
    struct Fetch
    {
        quint64 id = 0;
        QList<Waiter> waiters;
        QPointer<QNetworkReply> reply; // null while the disk is read
    };

    void dropWaiterOf(QObject* context);
    void watch(QObject* context);
    void readDisk(const QString& key, quint64 id, const QString& path);
    void diskRead(const QString& key, quint64 id, const QImage& image);
    void fetchFromNetwork(const QString& key, quint64 id);
    void startDownload(const QString& key, quint64 id);
    void downloadEnded();
    void networkFinished(const QString& key, quint64 id, QNetworkReply* reply);
    void decoded(const QString& key, quint64 id, const QImage& image);
    void deliver(const QString& key, const QPixmap& pixmap);
    void abandon(const QString& key);
    void fail(const QString& key);
    // Writes an image file and drops the oldest ones past limit (on a worker).
    void keepOnDisk(const QString& path, const QByteArray& body, qint64 limit);

    QNetworkAccessManager m_network;
    QThreadPool m_workers;
    QCache<QString, QPixmap> m_memory;
    QHash<QString, Fetch> m_fetches;        // by address
    QHash<QObject*, QString> m_waitingFor;  // context -> address it waits for
    QSet<QObject*> m_watched;
    quint64 m_nextId = 1;
    int m_downloads = 0;
    QList<std::pair<QString, quint64>> m_waitingDownloads; // address and fetch id, oldest first
    std::mutex m_diskMutex;  // one worker at a time writes or trims the folder
    qint64 m_diskBytes = -1; // bytes of the files in the folder; -1 until counted
};
