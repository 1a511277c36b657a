#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <optional>

class QThread;

// Downloads one remote file (http or https) into a local path and continues an interrupted
// download: it asks only for the bytes after those already in the file and appends what arrives.
// The transfer runs on a thread of its own (Qt Network there, the file written there); progress
// and the end are reported to callbacks on the main thread, and never after cancel().
//
// The partial file only ever holds a prefix of the remote file, also after a kill at any moment:
// bytes are appended in order, and beside the file a small note (targetPath + ".resume") keeps
// the remote file's size and version tags, written before the first byte of a download. A later
// start asks for the rest only if the file is still the same one ("If-Range"); a peer that sends
// the whole file (200) instead of the rest, or announces another size than the note's, has the
// local file started again from zero. The note goes once the download has succeeded.
class MQLResumeManager : public QObject
{
    Q_OBJECT
public:
    struct Error
    {
        // The address for a refusal by the peer (a status such as 416, the code), "network" for
        // a transport failure, "file" when the local file cannot be written.
        QString domain;
        qint64 code = 0;
        // The reply's header fields, for a refusal by the peer.
        QVariantMap userInfo;
        QString description;
    };
    using Success = std::function<void()>;
    using Failure = std::function<void(const Error& error)>;
    using Progress = std::function<void(qint64 received, qint64 total)>;

    // A manager for the address and the path; success and failure may be empty.
    static MQLResumeManager* resumeManagerWithURL(const QUrl& url, const QString& targetPath, Success success,
                                                  Failure failure, Progress progress, QObject* parent = nullptr);
    ~MQLResumeManager() override;

    // Begins or continues the download. Refused (with nothing reported) while one runs; an
    // address other than http or https fails without being fetched.
    void start();
    // Stops the download: nothing more is written or reported; the bytes so far stay.
    void cancel();
    // The size of the file at path; 0 when there is none or it cannot be read.
    static qint64 fileSizeForPath(const QString& path);
    // The note kept beside a partial file.
    static QString notePathFor(const QString& targetPath);

    QUrl url() const { return m_url; }
    QString targetPath() const { return m_targetPath; }
    // A download runs (between start and its end report or cancel).
    bool isDownloading() const { return m_transfer != nullptr; }
    // The failure of the last download; cleared by start.
    std::optional<Error> error() const { return m_error; }
    // The size of the whole file, as the peer tells it; 0 until known.
    qint64 totalContentLength() const { return m_totalContentLength; }
    // Bytes in the local file so far.
    qint64 totalReceivedContentLength() const { return m_totalReceivedContentLength; }

    void setCompletionBlockWithSuccess(Success success, Failure failure);
    void setProgressBlockWithProgress(Progress progress);

private:
    struct Transfer;
    friend struct Transfer;

    MQLResumeManager(const QUrl& url, const QString& targetPath, QObject* parent);
    void reportProgress(quint64 generation);
    void reportEnd(quint64 generation, const std::optional<Error>& error);
    void stopTransfer();

    QUrl m_url;
    QString m_targetPath;
    std::optional<Error> m_error;
    std::function<void()> m_completionBlock;
    std::function<void()> m_progressBlock;
    std::atomic<qint64> m_totalContentLength{0};
    std::atomic<qint64> m_totalReceivedContentLength{0};

    QThread* m_thread = nullptr;
    Transfer* m_transfer = nullptr;
    // Grows with every start and cancel: a report of an earlier download is dropped.
    quint64 m_generation = 0;
};
