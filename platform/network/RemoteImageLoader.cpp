#include "network/RemoteImageLoader.h"

#include "base/Settings.h"
#include "storage/Storage.h"
#include "views/ImageView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <limits>

namespace {

// Memory cache size, in kilobytes of pixels.
constexpr int memoryCacheKilobytes = 32 * 1024;
constexpr int transferTimeoutMs = 30000;

QImage decode(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

QString imageFolder()
{
    return Storage::cachesPath() + QStringLiteral("/images");
}

// Removes the oldest files of folder until the rest take at most limit bytes; returns what they
// take.
qint64 trimFolder(const QString& folder, qint64 limit)
{
    const QFileInfoList oldestFirst =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& file : oldestFirst)
        total += file.size();
    for (const QFileInfo& file : oldestFirst) {
        if (total <= limit)
            break;
        if (QFile::remove(file.filePath()))
            total -= file.size();
    }
    return total;
}

int costOf(const QPixmap& pixmap)
{
    return std::max(1, int(qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}

} // namespace

RemoteImageLoader::RemoteImageLoader(QObject* parent) : QObject(parent)
{
    m_memory.setMaxCost(memoryCacheKilobytes);
    m_workers.setMaxThreadCount(2);
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

RemoteImageLoader::~RemoteImageLoader()
{
    // Workers post their results to this object; none may be left running when it goes.
    m_workers.waitForDone();
    for (QObject* context : std::as_const(m_watched))
        disconnect(context, nullptr, this, nullptr);
    const auto fetches = std::exchange(m_fetches, {});
    for (const Fetch& fetch : fetches) {
        if (fetch.reply) {
            fetch.reply->disconnect(this);
            fetch.reply->abort();
        }
    }
}

RemoteImageLoader& RemoteImageLoader::shared()
{
    static QPointer<RemoteImageLoader> loader;
    if (!loader)
        loader = new RemoteImageLoader(QCoreApplication::instance());
    return *loader;
}

bool RemoteImageLoader::isLoadableUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

QString RemoteImageLoader::cacheFilePath(const QUrl& url)
{
    const QByteArray hash = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return imageFolder() + u'/' + QString::fromLatin1(hash);
}

void RemoteImageLoader::setImageWithUrl(ImageView* view, const QUrl& url, const QPixmap& placeholder)
{
    if (!view)
        return;
    QPointer<ImageView> target(view);
    shared().load(
        view, url,
        [target](const QPixmap& image) {
            if (target)
                target->setImage(image);
        },
        placeholder);
}

void RemoteImageLoader::load(QObject* context, const QUrl& url, Sink sink, const QPixmap& placeholder)
{
    if (context)
        dropWaiterOf(context);
    if (!sink)
        return;
    if (!isLoadableUrl(url)) {
        sink(placeholder);
        return;
    }
    const QString key = QString::fromLatin1(url.toEncoded());
    if (const QPixmap* cached = m_memory.object(key)) {
        sink(*cached);
        return;
    }
    sink(placeholder);

    Waiter waiter{context, context != nullptr, std::move(sink)};
    if (context) {
        watch(context);
        m_waitingFor.insert(context, key);
    }
    auto it = m_fetches.find(key);
    if (it != m_fetches.end()) {
        it->waiters.append(std::move(waiter));
        return;
    }
    Fetch fetch;
    fetch.id = m_nextId++;
    fetch.waiters.append(std::move(waiter));
    const quint64 id = fetch.id;
    m_fetches.insert(key, std::move(fetch));
    readDisk(key, id, cacheFilePath(url));
}

void RemoteImageLoader::dropWaiterOf(QObject* context)
{
    const auto waiting = m_waitingFor.find(context);
    if (waiting == m_waitingFor.end())
        return;
    const QString key = waiting.value();
    m_waitingFor.erase(waiting);
    const auto fetch = m_fetches.find(key);
    if (fetch == m_fetches.end())
        return;
    fetch->waiters.removeIf([context](const Waiter& w) { return w.hasContext && w.context == context; });
    // Waiters whose context is gone count as gone too.
    fetch->waiters.removeIf([](const Waiter& w) { return w.hasContext && !w.context; });
    if (fetch->waiters.isEmpty())
        abandon(key);
}

void RemoteImageLoader::watch(QObject* context)
{
    if (m_watched.contains(context))
        return;
    m_watched.insert(context);
    connect(context, &QObject::destroyed, this, [this, context] {
        m_watched.remove(context);
        dropWaiterOf(context);
    });
}

void RemoteImageLoader::abandon(const QString& key)
{
    const auto fetch = m_fetches.find(key);
    if (fetch == m_fetches.end())
        return;
    QPointer<QNetworkReply> reply = fetch->reply;
    m_fetches.erase(fetch);
    // A disk read in progress finishes on its own; its result finds no fetch and is dropped.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        downloadEnded();
    }
}

void RemoteImageLoader::readDisk(const QString& key, quint64 id, const QString& path)
{
    m_workers.start([this, key, id, path] {
        QImage image;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            image = decode(file.readAll());
        QMetaObject::invokeMethod(this, [this, key, id, image] { diskRead(key, id, image); }, Qt::QueuedConnection);
    });
}

void RemoteImageLoader::diskRead(const QString& key, quint64 id, const QImage& image)
{
    const auto fetch = m_fetches.constFind(key);
    if (fetch == m_fetches.constEnd() || fetch->id != id)
        return;
    if (!image.isNull()) {
        deliver(key, QPixmap::fromImage(image));
        return;
    }
    fetchFromNetwork(key, id);
}

void RemoteImageLoader::fetchFromNetwork(const QString& key, quint64 id)
{
    if (m_downloads >= maximumDownloads) {
        m_waitingDownloads.append({key, id});
        return;
    }
    startDownload(key, id);
}

void RemoteImageLoader::startDownload(const QString& key, quint64 id)
{
    ++m_downloads;
    QNetworkRequest request(QUrl::fromEncoded(key.toLatin1()));
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    m_fetches[key].reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > maximumDownloadBytes || total > maximumDownloadBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, id, reply] { networkFinished(key, id, reply); });
}

void RemoteImageLoader::downloadEnded()
{
    --m_downloads;
    while (m_downloads < maximumDownloads && !m_waitingDownloads.isEmpty()) {
        const auto [key, id] = m_waitingDownloads.takeFirst();
        const auto fetch = m_fetches.constFind(key);
        if (fetch != m_fetches.constEnd() && fetch->id == id && !fetch->reply)
            startDownload(key, id);
    }
}

void RemoteImageLoader::networkFinished(const QString& key, quint64 id, QNetworkReply* reply)
{
    reply->deleteLater();
    reply->disconnect(this);
    downloadEnded();
    const auto fetch = m_fetches.find(key);
    if (fetch == m_fetches.end() || fetch->id != id)
        return;
    fetch->reply = nullptr; // the download is over; dropping the fetch now ends nothing
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        fail(key); // the placeholder stays
        return;
    }
    const QByteArray body = reply->readAll();
    const QString path = cacheFilePath(QUrl::fromEncoded(key.toLatin1()));
    const qint64 limit = diskCacheLimit();
    m_workers.start([this, key, id, body, path, limit] {
        const QImage image = decode(body);
        // Only real images are kept, so a broken body is fetched again next time.
        if (!image.isNull())
            keepOnDisk(path, body, limit);
        QMetaObject::invokeMethod(this, [this, key, id, image] { decoded(key, id, image); }, Qt::QueuedConnection);
    });
}

qint64 RemoteImageLoader::diskCacheLimit()
{
    bool ok = false;
    const qint64 megabytes = Settings::instance().value(QStringLiteral("ImageCacheMegabytes")).trimmed().toLongLong(&ok);
    // Past this many megabytes the byte count would not fit; no disk holds that much anyway.
    constexpr qint64 largest = std::numeric_limits<qint64>::max() >> 20;
    return (ok && megabytes > 0 ? std::min(megabytes, largest) : defaultDiskCacheMegabytes) << 20;
}

void RemoteImageLoader::keepOnDisk(const QString& path, const QByteArray& body, qint64 limit)
{
    const std::lock_guard lock(m_diskMutex);
    const QFileInfo before(path);
    const qint64 replaced = before.exists() ? before.size() : 0;
    if (!Storage::writeFileAtomically(path, body))
        return;
    if (m_diskBytes >= 0)
        m_diskBytes += body.size() - replaced;
    if (m_diskBytes < 0 || m_diskBytes > limit)
        m_diskBytes = trimFolder(imageFolder(), limit);
}

void RemoteImageLoader::decoded(const QString& key, quint64 id, const QImage& image)
{
    const auto fetch = m_fetches.find(key);
    if (fetch == m_fetches.end() || fetch->id != id)
        return;
    if (image.isNull()) {
        fail(key);
        return;
    }
    deliver(key, QPixmap::fromImage(image));
}

void RemoteImageLoader::deliver(const QString& key, const QPixmap& pixmap)
{
    const auto fetch = m_fetches.find(key);
    if (fetch == m_fetches.end())
        return;
    const QList<Waiter> waiters = std::move(fetch->waiters);
    m_fetches.erase(fetch);
    m_memory.insert(key, new QPixmap(pixmap), costOf(pixmap));
    for (const Waiter& waiter : waiters) {
        if (waiter.hasContext) {
            QObject* context = waiter.context;
            if (!context || m_waitingFor.value(context) != key)
                continue;
            m_waitingFor.remove(context);
        }
        waiter.sink(pixmap);
    }
    emit fetchFinished(QUrl::fromEncoded(key.toLatin1()), true);
}

void RemoteImageLoader::fail(const QString& key)
{
    m_fetches.remove(key);
    emit fetchFinished(QUrl::fromEncoded(key.toLatin1()), false);
}

void RemoteImageLoader::clearMemoryCache()
{
    m_memory.clear();
}

void RemoteImageLoader::clearCache()
{
    clearMemoryCache();
    const std::lock_guard lock(m_diskMutex);
    QDir(imageFolder()).removeRecursively();
    m_diskBytes = -1;
}
