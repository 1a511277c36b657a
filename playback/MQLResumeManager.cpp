/*
 * Downloads a remote file into a local path on a worker thread and resumes from the bytes already
 * in the file. start() runs on the manager's thread: it turns the local file's size and the note
 * beside it into a Range and If-Range request, then hands a Transfer to the worker through a
 * context object that lives there. On the worker, begin sends the request and respond judges the
 * status once per request, opening the file and saving the note. readPiece appends each piece, and
 * end decides the outcome. finish posts reportEnd back with the transfer's generation, so
 * reportEnd can drop a stale report, tear the transfer down with a blocking call and run the
 * completion block. The two byte counters are atomics because the worker writes them while the
 * main thread reads them.
 */
#include "MQLResumeManager.h"

#include "Json.h"
#include "base/Log.h"
#include "storage/Storage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

// What the note beside a partial file says of the remote file it is a part of.
struct MQLResumeNote
{
    // The remote file's whole size; a 206 that announces another size makes respond restart from
    // zero.
    qint64 total = 0;
    // Sent as If-Range on the next start when present and not weak.
    QByteArray etag;
    QByteArray lastModified;
};
using RemoteFileNote = MQLResumeNote;

namespace {

// A transfer that stalls this long fails (the platform's usual request timeout).
constexpr int kStallTimeoutMs = 60000;

// Reads at most 64 KiB; nothing is returned when the file cannot be opened or its content is not
// an object.
std::optional<RemoteFileNote> readNote(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue note = Json::read(file.read(64 * 1024));
    if (!note.isObject())
        return std::nullopt;
    RemoteFileNote result;
    result.total = Json::integerValue(note, QStringLiteral("total"));
    result.etag = Json::string(note, QStringLiteral("etag")).toLatin1();
    result.lastModified = Json::string(note, QStringLiteral("lastModified")).toLatin1();
    return result;
}

// Header bytes go through Latin-1 both ways, so they come back as they were sent; the result is
// that of the atomic write.
bool writeNote(const QString& path, const RemoteFileNote& note)
{
    const QJsonObject object{{QStringLiteral("total"), note.total},
                             {QStringLiteral("etag"), QString::fromLatin1(note.etag)},
                             {QStringLiteral("lastModified"), QString::fromLatin1(note.lastModified)}};
    return Storage::writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// "bytes 0-99/1000" as its parts, split at spaces, "-" and "/"; empty unless it begins with
// "bytes".
QStringList contentRangeParts(const QByteArray& header)
{
    const QString text = QString::fromLatin1(header);
    if (!text.startsWith(QLatin1String("bytes")))
        return {};
    static const QRegularExpression separators(QStringLiteral("[ \\-/]"));
    return text.split(separators);
}

qint64 longLongValue(const QString& text)
{
    return Json::integerValue(QJsonValue(text));
}

// Used for Error::userInfo; a header name that repeats keeps its last value, as insert replaces.
QVariantMap headerFields(const QNetworkReply* reply)
{
    QVariantMap fields;
    for (const auto& [name, value] : reply->rawHeaderPairs())
        fields.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return fields;
}

bool isWebUrl(const QUrl& url)
{
    // The scheme is compared in lower case, so "HTTPS" passes too; a URL without a host fails.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

} // namespace

// One download on the manager's thread: the request, its reply and the file. Only that thread
// touches it, apart from its creation and the blocking teardown.
struct MQLResumeManager::Transfer
{
    MQLResumeManager* manager = nullptr;
    // The manager's generation at start, carried into every posted report so that one from a
    // cancelled or replaced download is dropped.
    quint64 generation = 0;
    QNetworkRequest request;
    qint64 offset = 0;  // the bytes asked from
    std::optional<RemoteFileNote> note;

    // Parent of network and receiver of every reply connection, so the handlers run on the worker
    // thread.
    QObject* context = nullptr;  // lives on the manager's thread
    QNetworkAccessManager* network = nullptr;
    QNetworkReply* reply = nullptr;
    std::unique_ptr<QFile> file;
    int status = 0;
    // The status is judged once per request; send resets it, and restartFromZero sends again.
    bool responded = false;
    // Set only once the file is open for this status; until then readPiece drains the bytes and
    // drops them.
    bool writing = false;
    bool complete = false;  // a 416 for a file that already has every byte
    // Allows one restart per transfer; a second change of size fails instead of looping.
    bool restarted = false;
    // Set by finish and teardown; every handler returns early after it.
    bool done = false;
    // A refusal found in respond, reported only when the reply ends.
    std::optional<Error> error;

    void begin();
    void send(const QNetworkRequest& request);
    void respond();
    void readPiece();
    void end();
    void finish(std::optional<Error> failure);
    void teardown();
    bool openFile(bool truncate);
    void restartFromZero();
    void saveNote(qint64 total);
    void postProgress();
    Error fileError(const QString& what) const;
};

// Runs on the worker thread, so the network manager and its replies belong to that thread.
void MQLResumeManager::Transfer::begin()
{
    network = new QNetworkAccessManager(context);
    send(request);
}

void MQLResumeManager::Transfer::send(const QNetworkRequest& toSend)
{
    status = 0;
    responded = false;
    reply = network->get(toSend);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [this] { respond(); });
    // respond runs first because data can arrive before metaDataChanged has been handled; the
    // status must be judged before a byte is written.
    QObject::connect(reply, &QNetworkReply::readyRead, context, [this] {
        respond();
        readPiece();
    });
    QObject::connect(reply, &QNetworkReply::finished, context, [this] { end(); });
}

void MQLResumeManager::Transfer::respond()
{
    if (responded || done || !reply)
        return;
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status yet (headers still to come); a later signal calls again.
    if (!code.isValid())
        return;
    responded = true;
    status = code.toInt();
    const QStringList range = contentRangeParts(reply->rawHeader("Content-Range"));
    switch (status) {
    case 200: {
        // The whole file, whatever was asked: it replaces what the local file held.
        const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        manager->m_totalContentLength = std::max<qint64>(0, expected);
        if (!openFile(true))
            return;
        saveNote(manager->m_totalContentLength);
        writing = true;
        return;
    }
    case 206: {
        // Without a full Content-Range the earlier total stays and the bytes are appended all the
        // same.
        if (range.size() == 4) {
            const qint64 total = longLongValue(range.at(3));
            // Another size than the partial file's remote file had: that file has changed.
            if (note && note->total > 0 && total != note->total) {
                restartFromZero();
                return;
            }
            // Asked from 500, "bytes 500-999/1000" passes; any other first byte would append out
            // of order and break the prefix rule.
            if (longLongValue(range.at(1)) != offset) {
                finish(Error{manager->m_url.toString(), 206, headerFields(reply),
                             QStringLiteral("the peer sent another part of the file than asked for")});
                return;
            }
            manager->m_totalContentLength = total;
        }
        if (!openFile(false))
            return;
        // Writes the note when there was none, or when the size is newly known.
        if (!note || note->total != manager->m_totalContentLength)
            saveNote(manager->m_totalContentLength);
        writing = true;
        return;
    }
    case 416:
        if (range.size() == 3)
            manager->m_totalContentLength = longLongValue(range.at(2));
        if (manager->m_totalReceivedContentLength == manager->m_totalContentLength) {
            complete = true;
            postProgress();
        } else {
            error = Error{manager->m_url.toString(), 416, headerFields(reply),
                          QStringLiteral("the requested range cannot be satisfied")};
        }
        return;
    default:
        // Neither the file nor its rest: nothing is written, and the end is a failure.
        error = Error{manager->m_url.toString(), status, headerFields(reply),
                      QStringLiteral("the peer answered %1").arg(status)};
        return;
    }
}

// Opened in append mode, so each write goes after the bytes already in the file; truncate is used
// for a 200 and for a restart.
bool MQLResumeManager::Transfer::openFile(bool truncate)
{
    file = std::make_unique<QFile>(manager->m_targetPath);
    // Unbuffered: every piece is handed to the system as it is written, so a kill leaves it whole.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        finish(fileError(QStringLiteral("cannot open")));
        return false;
    }
    if (truncate && file->size() > 0) {
        if (!file->resize(0)) {
            finish(fileError(QStringLiteral("cannot empty")));
            return false;
        }
    }
    // The count follows the file, which is now empty.
    if (truncate)
        manager->m_totalReceivedContentLength = 0;
    return true;
}

// Takes the tags of the current reply, so the note describes the file now arriving.
void MQLResumeManager::Transfer::saveNote(qint64 total)
{
    RemoteFileNote fresh;
    fresh.total = total;
    fresh.etag = reply->rawHeader("ETag");
    fresh.lastModified = reply->rawHeader("Last-Modified");
    // Without the note a later start could not tell a changed remote file; the download goes
    // on all the same, as the note only adds that check.
    if (!writeNote(notePathFor(manager->m_targetPath), fresh))
        yWarn() << "MQLResumeManager: the note beside the file could not be written";
    note = fresh;
}

void MQLResumeManager::Transfer::restartFromZero()
{
    if (restarted) {
        finish(Error{manager->m_url.toString(), 206, headerFields(reply),
                     QStringLiteral("the remote file keeps changing")});
        return;
    }
    restarted = true;
    // The old reply is disconnected before it is aborted, so its finished signal cannot run end
    // for the new request.
    QNetworkReply* old = std::exchange(reply, nullptr);
    QObject::disconnect(old, nullptr, context, nullptr);
    old->abort();
    old->deleteLater();
    if (!openFile(true))
        return;
    note.reset();
    QFile::remove(notePathFor(manager->m_targetPath));
    offset = 0;
    QNetworkRequest whole = request;
    // The first request's Range and If-Range are set empty so the whole file is asked for from
    // offset 0.
    whole.setRawHeader("Range", QByteArray());
    whole.setRawHeader("If-Range", QByteArray());
    send(whole);
}

void MQLResumeManager::Transfer::readPiece()
{
    if (!reply || done)
        return;
    // Read even when not writing, so the body of a refused status is consumed and dropped.
    const QByteArray piece = reply->readAll();
    if (piece.isEmpty() || !writing)
        return;
    // A short write (the disk filled up part way) is tried again for the rest, which then fails
    // with the cause; every byte written counts, as the file holds it.
    qint64 written = 0;
    while (written < piece.size()) {
        const qint64 wrote = file->write(piece.constData() + written, piece.size() - written);
        if (wrote <= 0) {
            // A partial write still counts, since those bytes are in the file.
            manager->m_totalReceivedContentLength += written;
            finish(fileError(QStringLiteral("cannot write")));
            return;
        }
        written += wrote;
    }
    manager->m_totalReceivedContentLength += written;
    postProgress();
}

void MQLResumeManager::Transfer::end()
{
    if (done || !reply)
        return;
    // A reply can finish with its status unjudged or bytes unread, so both run once more before
    // the outcome is decided.
    respond();
    readPiece();
    if (done)
        return;
    std::optional<Error> failure = error;
    const QNetworkReply::NetworkError transport = reply->error();
    // Refusals by the peer are judged by their status above; what else fails is the transport
    // (no answer, or a body cut short).
    if (!failure && transport != QNetworkReply::NoError && (!responded || status == 200 || status == 206))
        failure = Error{QStringLiteral("network"), qint64(transport), {}, reply->errorString()};
    const qint64 total = manager->m_totalContentLength;
    // Total 1000 with 900 received fails as incomplete; a 416 marked complete and an unknown total
    // of 0 skip this check.
    if (!failure && !complete && total > 0 && manager->m_totalReceivedContentLength != total)
        failure = Error{QStringLiteral("file"), 0, {}, QStringLiteral("the file is incomplete")};
    if (!failure)
        QFile::remove(notePathFor(manager->m_targetPath));
    finish(failure);
}

// Idempotent through done; the reply is disconnected and aborted so no more handlers run, and the
// file is closed before the end is posted.
void MQLResumeManager::Transfer::finish(std::optional<Error> failure)
{
    if (done)
        return;
    done = true;
    writing = false;
    if (reply) {
        QObject::disconnect(reply, nullptr, context, nullptr);
        reply->abort();
    }
    file.reset();
    MQLResumeManager* target = manager;
    const quint64 ended = generation;
    QMetaObject::invokeMethod(
        target, [target, ended, failure] { target->reportEnd(ended, failure); }, Qt::QueuedConnection);
}

// Runs on the worker thread while stopTransfer waits; deleting network there also deletes its
// replies on their own thread, and context goes through deleteLater.
void MQLResumeManager::Transfer::teardown()
{
    done = true;
    if (reply) {
        QObject::disconnect(reply, nullptr, context, nullptr);
        reply->abort();
    }
    reply = nullptr;
    file.reset();
    delete network;
    network = nullptr;
    context->deleteLater();
}

void MQLResumeManager::Transfer::postProgress()
{
    MQLResumeManager* target = manager;
    const quint64 current = generation;
    // The handler reads the atomic counters when it runs, so it may see bytes that arrived after
    // this post.
    QMetaObject::invokeMethod(
        target, [target, current] { target->reportProgress(current); }, Qt::QueuedConnection);
}

MQLResumeManager::Error MQLResumeManager::Transfer::fileError(const QString& what) const
{
    // Without an open file the code is 0 and no system reason is added.
    return Error{QStringLiteral("file"), file ? qint64(file->error()) : 0, {},
                 what + QStringLiteral(" the file: ") + (file ? file->errorString() : QString())};
}

// ---------------------------------------------------------------------------------------------

MQLResumeManager::MQLResumeManager(const QUrl& url, const QString& targetPath, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_targetPath(targetPath)
{
}

MQLResumeManager* MQLResumeManager::resumeManagerWithURL(const QUrl& url, const QString& targetPath,
                                                         Success success, Failure failure, Progress progress,
                                                         QObject* parent)
{
    auto* manager = new MQLResumeManager(url, targetPath, parent);
    manager->setCompletionBlockWithSuccess(std::move(success), std::move(failure));
    manager->setProgressBlockWithProgress(std::move(progress));
    manager->m_totalContentLength = 0;
    manager->m_totalReceivedContentLength = 0;
    return manager;
}

// The generation is bumped first so reports already queued are dropped; the transfer is torn down
// while the thread still runs, since teardown needs it, and only then the thread stops.
MQLResumeManager::~MQLResumeManager()
{
    ++m_generation;
    stopTransfer();
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

void MQLResumeManager::setCompletionBlockWithSuccess(Success success, Failure failure)
{
    // m_error is read when the block runs, not when it is set.
    m_completionBlock = [this, success = std::move(success), failure = std::move(failure)] {
        if (m_error) {
            if (failure)
                failure(*m_error);
        } else if (success) {
            success();
        }
    };
}

void MQLResumeManager::setProgressBlockWithProgress(Progress progress)
{
    m_progressBlock = [this, progress = std::move(progress)] {
        if (progress)
            progress(m_totalReceivedContentLength, m_totalContentLength);
    };
}

qint64 MQLResumeManager::fileSizeForPath(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? std::max<qint64>(0, info.size()) : 0;
}

QString MQLResumeManager::notePathFor(const QString& targetPath)
{
    return targetPath + QStringLiteral(".resume");
}

void MQLResumeManager::start()
{
    if (m_transfer) {
        yLog() << "MQLResumeManager: a download is already running";
        return;
    }
    m_error.reset();
    // Also clears any report still queued from an earlier download.
    const quint64 generation = ++m_generation;
    // A refusal ends through the same queued reportEnd as a transfer, so callbacks never run
    // inside start.
    const auto refuse = [this, generation](const QString& domain, const QString& why) {
        QMetaObject::invokeMethod(
            this, [this, generation, error = Error{domain, 0, {}, why}] { reportEnd(generation, error); },
            Qt::QueuedConnection);
    };
    if (!isWebUrl(m_url)) {
        refuse(QStringLiteral("network"), QStringLiteral("only http and https addresses are downloaded"));
        return;
    }

    // The local size is the offset to resume from.
    const qint64 n = fileSizeForPath(m_targetPath);
    m_totalReceivedContentLength = n;
    QNetworkRequest request(m_url);
    // Bytes as they are on the peer: a compressed transfer would not count them.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(kStallTimeoutMs);
    std::optional<RemoteFileNote> note;
    if (n < 1) {
        const QByteArray path = QFile::encodeName(m_targetPath);
        // O_EXCL creates the file only if it is absent; an existing empty file (EEXIST) is used as
        // it is.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        else if (errno != EEXIST) {
            refuse(QStringLiteral("file"), QStringLiteral("cannot create the file"));
            return;
        }
        // With no bytes kept, an old note would describe nothing, so it goes.
        QFile::remove(notePathFor(m_targetPath));
    } else {
        // With 500 bytes kept this asks "bytes=500-".
        request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(n) + "-");
        note = readNote(notePathFor(m_targetPath));
        // The rest only of the same remote file; a changed one comes whole (200).
        if (note && !note->etag.isEmpty() && !note->etag.startsWith("W/"))
            request.setRawHeader("If-Range", note->etag);
        else if (note && !note->lastModified.isEmpty())
            request.setRawHeader("If-Range", note->lastModified);
    }

    // Created once and reused by later starts.
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("MQLResumeManager"));
        m_thread->start();
    }
    auto* transfer = new Transfer;
    transfer->manager = this;
    transfer->generation = generation;
    transfer->request = request;
    transfer->offset = n;
    transfer->note = note;
    // Created here and moved, so the queued begin runs on the worker thread.
    transfer->context = new QObject;
    transfer->context->moveToThread(m_thread);
    m_transfer = transfer;
    QMetaObject::invokeMethod(transfer->context, [transfer] { transfer->begin(); }, Qt::QueuedConnection);
}

void MQLResumeManager::cancel()
{
    if (!m_transfer)
        return;
    ++m_generation;
    stopTransfer();
}

void MQLResumeManager::stopTransfer()
{
    // Cleared first, so a second call finds nothing to stop.
    Transfer* transfer = std::exchange(m_transfer, nullptr);
    if (!transfer)
        return;
    // The caller waits until teardown has run on the worker before the Transfer is deleted.
    QMetaObject::invokeMethod(transfer->context, [transfer] { transfer->teardown(); },
                              Qt::BlockingQueuedConnection);
    delete transfer;
}

void MQLResumeManager::reportProgress(quint64 generation)
{
    if (generation != m_generation)
        return;
    if (m_progressBlock)
        m_progressBlock();
}

void MQLResumeManager::reportEnd(quint64 generation, const std::optional<Error>& error)
{
    // A report from an earlier generation is dropped, which keeps cancel silent.
    if (generation != m_generation)
        return;
    yLog() << "didCompleteWithError";
    m_error = error;
    // The transfer is stopped before the block runs, so isDownloading is false and the callback
    // may call start again.
    stopTransfer();
    if (m_completionBlock)
        m_completionBlock();
}
