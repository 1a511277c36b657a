#include "network/RemoteImageLoader.h"

#include "base/Settings.h"
#include "network/BoundedImageReader.h"
#include "network/ReplySizeLimit.h"
#include "network/RequestDeadline.h"
#include "storage/Storage.h"
#include "time/Timer.h"
#include "views/ImageView.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <limits>

namespace {

// Memory cache size, in kilobytes of pixels.
constexpr int memoryCacheKilobytes = 32 * 1024;
// A download that receives nothing for this long ends, failed.
constexpr int transferTimeoutMs = 30000;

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

// Whether a picture decoded from one of size source covers pixels as well as decoding it again
// would.
bool covers(const QPixmap& picture, const QSize& source, const QSize& pixels)
{
    const QSize wanted = BoundedImageReader::decodedSize(source, pixels);
    return picture.width() >= wanted.width() && picture.height() >= wanted.height();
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

QSize RemoteImageLoader::pixelsFor(const ImageView* view)
{
    // A picture shown at its own size can take the whole window.
    if (!view || view->contentMode() == ImageView::ContentMode::Center)
        return BoundedImageReader::largestPicture();
    return BoundedImageReader::pixelsFor(view->bounds().size());
}

void RemoteImageLoader::setImageWithUrl(ImageView* view, const QUrl& url, const QPixmap& placeholder)
{
    if (view)
        shared().fill(view, url, placeholder);
}

void RemoteImageLoader::fill(ImageView* view, const QUrl& url, const QPixmap& placeholder)
{
    if (isLoadableUrl(url)) {
        if (!m_filled.contains(view)) {
            view->installEventFilter(this);
            watch(view);
        }
        m_filled.insert(view, Filled{url, 0, QSize()});
    } else {
        m_filled.remove(view);
    }
    QPointer<ImageView> target(view);
    start(
        view, url,
        [target](const QPixmap& image) {
            if (target)
                target->setImage(image);
        },
        placeholder, [target] { return pixelsFor(target); });
}

bool RemoteImageLoader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        const auto filled = m_filled.constFind(watched);
        auto* view = qobject_cast<ImageView*>(watched);
        if (view && filled != m_filled.constEnd() && filled->picture != 0 && !m_waitingFor.contains(view)) {
            const QPixmap picture = view->image();
            const QUrl url = filled->url;
            if (picture.cacheKey() == filled->picture && !covers(picture, filled->source, pixelsFor(view)))
                fill(view, url, picture); // the present picture stays until the larger one comes
        }
    }
    return QObject::eventFilter(watched, event);
}

void RemoteImageLoader::load(QObject* context, const QUrl& url, Sink sink, const QPixmap& placeholder,
                             const QSize& pixels)
{
    const QSize need = pixels.isEmpty() ? BoundedImageReader::largestPicture() : pixels;
    start(context, url, std::move(sink), placeholder, [need] { return need; });
}

void RemoteImageLoader::start(QObject* context, const QUrl& url, Sink sink, const QPixmap& placeholder, Need need)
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
    if (const Kept* kept = m_memory.object(key)) {
        const Kept cached = *kept; // the sink may change the cache
        sink(cached.picture);
        shown(context, cached.picture, cached.source);
        if (covers(cached.picture, cached.source, need()))
            return;
        // Too small for this place: shown until it has been decoded again, larger.
    } else {
        sink(placeholder);
    }
    request(key, Waiter{context, context != nullptr, std::move(sink), std::move(need)});
}

void RemoteImageLoader::request(const QString& key, Waiter waiter)
{
    if (waiter.hasContext && waiter.context) {
        watch(waiter.context);
        m_waitingFor.insert(waiter.context, key);
    }
    auto it = m_fetches.find(key);
    if (it != m_fetches.end()) {
        it->waiters.append(std::move(waiter));
        return;
    }
    Fetch fetch;
    fetch.id = m_nextId++;
    fetch.waiters.append(std::move(waiter));
    m_pendingReads.append({key, fetch.id});
    m_fetches.insert(key, std::move(fetch));
    // The disk is read once the views that asked have been laid out, at the size they have then.
    if (m_pendingReads.size() == 1)
        QMetaObject::invokeMethod(this, [this] { readPendingFiles(); }, Qt::QueuedConnection);
}

void RemoteImageLoader::readPendingFiles()
{
    const auto pending = std::exchange(m_pendingReads, {});
    for (const auto& [key, id] : pending) {
        const auto fetch = m_fetches.constFind(key);
        if (fetch != m_fetches.constEnd() && fetch->id == id)
            readDisk(key, id, cacheFilePath(QUrl::fromEncoded(key.toLatin1())), neededBy(*fetch));
    }
}

QSize RemoteImageLoader::neededBy(const Fetch& fetch)
{
    QSize pixels(0, 0);
    for (const Waiter& waiter : fetch.waiters)
        if (!waiter.hasContext || waiter.context)
            pixels = pixels.expandedTo(waiter.need());
    return pixels;
}

void RemoteImageLoader::shown(QObject* context, const QPixmap& picture, const QSize& source)
{
    const auto filled = m_filled.find(context);
    if (context && filled != m_filled.end()) {
        filled->picture = picture.cacheKey();
        filled->source = source;
    }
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
        m_filled.remove(context);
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

void RemoteImageLoader::readDisk(const QString& key, quint64 id, const QString& path, const QSize& pixels)
{
    m_workers.start([this, key, id, path, pixels] {
        QImage image;
        QSize source;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            BoundedImageReader reader(&file, pixels);
            image = reader.read();
            source = reader.sourceSize().isValid() ? reader.sourceSize() : image.size();
        }
        QMetaObject::invokeMethod(
            this, [this, key, id, image = std::move(image), source]() mutable { diskRead(key, id, std::move(image), source); },
            Qt::QueuedConnection);
    });
}

void RemoteImageLoader::diskRead(const QString& key, quint64 id, QImage image, const QSize& source)
{
    const auto fetch = m_fetches.constFind(key);
    if (fetch == m_fetches.constEnd() || fetch->id != id)
        return;
    if (!image.isNull()) {
        deliver(key, QPixmap::fromImage(std::move(image)), source);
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
    // Pictures are compressed already; they are asked for as they are stored. The toolkit would
    // otherwise decompress a compressed reply and, doing so, take one cut short for whole (it
    // reads no length then): a JPEG decoded as its top rows over grey. So a reply that ends
    // before the length it announced is always a failed fetch, and one compressed all the same
    // is no picture.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = m_network.get(request);
    m_fetches[key].reply = reply;
    // However slowly its bytes come, a download gives its slot up at the deadline.
    auto* deadline = new Timer(reply);
    deadline->start(RequestDeadline::milliseconds(), false, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
    // A picture past the most a download may bring, announced or counted as it comes, is cut off.
    ReplySizeLimit::watch(reply, maximumDownloadBytes, [reply] { reply->abort(); });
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
    const QSize pixels = neededBy(*fetch);
    m_workers.start([this, key, id, body, path, limit, pixels] {
        QSize source;
        QImage image = BoundedImageReader::read(body, pixels, &source);
        // Only real images are kept, so a broken body is fetched again next time.
        if (!image.isNull())
            keepOnDisk(path, body, limit);
        QMetaObject::invokeMethod(
            this, [this, key, id, image = std::move(image), source]() mutable { decoded(key, id, std::move(image), source); },
            Qt::QueuedConnection);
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

void RemoteImageLoader::decoded(const QString& key, quint64 id, QImage image, const QSize& source)
{
    const auto fetch = m_fetches.find(key);
    if (fetch == m_fetches.end() || fetch->id != id)
        return;
    if (image.isNull()) {
        fail(key);
        return;
    }
    deliver(key, QPixmap::fromImage(std::move(image)), source);
}

void RemoteImageLoader::deliver(const QString& key, const QPixmap& pixmap, const QSize& source)
{
    const auto fetch = m_fetches.find(key);
    if (fetch == m_fetches.end())
        return;
    const QList<Waiter> waiters = std::move(fetch->waiters);
    m_fetches.erase(fetch);
    // A larger picture of the address already in memory stays.
    const Kept* kept = m_memory.object(key);
    if (!kept || kept->picture.width() <= pixmap.width())
        m_memory.insert(key, new Kept{pixmap, source}, costOf(pixmap));
    QList<Waiter> again;
    for (const Waiter& waiter : waiters) {
        if (waiter.hasContext) {
            QObject* context = waiter.context;
            if (!context || m_waitingFor.value(context) != key)
                continue;
            m_waitingFor.remove(context);
        }
        waiter.sink(pixmap);
        shown(waiter.context, pixmap, source);
        // One whose place has grown since the picture was decoded gets it again larger (unless
        // the sink has made a newer request meanwhile, or its context is gone).
        const bool stillWaiting = !waiter.hasContext || (waiter.context && !m_waitingFor.contains(waiter.context));
        if (stillWaiting && !covers(pixmap, source, waiter.need()))
            again.append(waiter);
    }
    emit fetchFinished(QUrl::fromEncoded(key.toLatin1()), true);
    for (Waiter& waiter : again)
        request(key, std::move(waiter));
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
