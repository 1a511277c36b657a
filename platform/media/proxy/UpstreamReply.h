#pragma once

#include "media/proxy/UpstreamClient.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <curl/curl.h>

// One request of MediaProxy to a server (GET or HEAD, over http or https) and its reply, read
// through an UpstreamClient: the reply's status and headers, then its body as it comes, of which
// at most readBufferSize waits here (the rest stays with the server until it is read).
// Redirects are followed, at most mostRedirects, to http or https only and never from https to
// http; the reply is then where they led (url()). A compressed body is read plain. Deleting the
// reply cancels its request.
class UpstreamReply final : public QObject
{
    Q_OBJECT
public:
    static constexpr int mostRedirects = 5;

    // Sends the request at once. headers go as they stand (names and values already checked).
    UpstreamReply(UpstreamClient* client, const QUrl& url, bool headOnly,
                  const QList<QPair<QByteArray, QByteArray>>& headers, UpstreamCookies cookies,
                  qint64 readBufferSize, QObject* parent = nullptr);
    ~UpstreamReply() override;

    // The status of the reply, 0 until its head has come (and for no reply: see failed()).
    int status() const { return m_status; }
    // The reply's header of that name (the first, case-insensitive); empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // Where the request went last, after the redirects.
    QUrl url() const { return m_url; }

    qint64 bytesAvailable() const { return m_body.size(); }
    QByteArray read(qint64 most);
    // The server has nothing more to send (or the request failed).
    bool isFinished() const { return m_finished; }
    // No reply, a redirect not followed, or a body cut short.
    bool failed() const { return m_failed; }

signals:
    // The head came, or more of the body.
    void readyRead();
    void finished();

private:
    friend class UpstreamClient;
    static size_t onHeader(char* data, size_t size, size_t count, void* reply);
    static size_t onBody(char* data, size_t size, size_t count, void* reply);
    // From the client, when libcurl is done with the request.
    void done(CURLcode result);
    void send();
    // Has the client call tell once libcurl has returned.
    void news();
    void tell();

    QPointer<UpstreamClient> m_client;
    CURL* m_easy = nullptr;
    UpstreamCookies m_cookies;
    curl_slist* m_headers = nullptr;
    QUrl m_url;
    qint64 m_bufferSize = 0;
    int m_redirects = 0;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_replyHeaders;
    qint64 m_headerBytes = 0;
    bool m_redirecting = false;  // the head that came is a redirect, followed once it ends
    QByteArray m_body;
    bool m_paused = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_told = true;  // readyRead sent for what is here
};
