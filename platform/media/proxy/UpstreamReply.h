#pragma once

#include "media/proxy/AddressScope.h"
#include "media/proxy/ProxyCookieJar.h"
#include "media/proxy/UpstreamClient.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

class ContentDecoder;

// One request of MediaProxy to a server (GET or HEAD, over http or https) and its reply, read
// through an UpstreamClient: the reply's status and headers, then its body as it comes, of which
// at most readBufferSize waits here (the rest stays with the server until it is read). A redirect
// is a reply like any other (its reader follows it, or not). A compressed body is read plain (see
// ContentDecoder), as it is read: a body that does not decode, or whose compressed stream does not
// come to its end, is one that failed; the body ends where its stream does. Deleting the reply
// cancels its request.
//
// An https server's certificate is checked against the authorities of the system, or those of the
// file trustedCertificates names (PEM) in their place.
//
// The request goes with the cookies of cookies (a jar that outlives the reply, or none) for its
// address, and the cookies its reply sets go there as its head comes, before anyone reads it.
//
// The request goes to no server nearer to the program than floor (see AddressScope): the address
// checked is the one the connection is made to, as it is opened, and again as the request is
// about to go over it (a connection kept from an earlier request was opened for another).
class UpstreamReply final : public QObject
{
    Q_OBJECT
public:
    // Sends the request at once. headers go as they stand (names and values already checked).
    UpstreamReply(UpstreamClient* client, const QUrl& url, bool headOnly,
                  const QList<QPair<QByteArray, QByteArray>>& headers, ProxyCookieJar* cookies,
                  const QString& trustedCertificates, AddressScope::Kind floor, qint64 readBufferSize, QObject* parent = nullptr);
    ~UpstreamReply() override;

    // The status of the reply, 0 until its head has come (and for no reply: see failed()).
    int status() const { return m_status; }
    // The reply's header of that name (the first, case-insensitive); empty when absent.
    QByteArray header(QByteArrayView name) const;
    // The body is read plain though the server sent it compressed: the lengths and ranges of its
    // headers are not those of what is read.
    bool isDecoded() const;
    QUrl url() const { return m_url; }
    // The scope of the server that answered (valid once status() is).
    AddressScope::Kind scope() const { return m_scope; }
    // No reply because every address of the server lies nearer than floor.
    bool wasNearer() const { return m_nearer; }

    qint64 bytesAvailable() const { return m_body.size(); }
    QByteArray read(qint64 most);
    // The server has nothing more to send (or the request failed).
    bool isFinished() const { return m_finished; }
    // No reply, or a body cut short (or that does not decode).
    bool failed() const { return m_failed; }

signals:
    // The head came, or more of the body.
    void readyRead();
    void finished();

private:
    friend class UpstreamClient;
    static size_t onHeader(char* data, size_t size, size_t count, void* reply);
    static size_t onBody(char* data, size_t size, size_t count, void* reply);
    static curl_socket_t onOpenSocket(void* reply, curlsocktype purpose, curl_sockaddr* address);
    static int onRequestDue(void* reply, char* serverAddress, char* ownAddress, int serverPort, int ownPort);
    // The head has come: the cookies it sets go to the jar.
    void keepCookies();
    // Whether the server at address may be read, keeping its scope if so.
    bool mayRead(const QHostAddress& address);
    // Takes the next piece of the body as it came; false when it cannot be read.
    bool take(QByteArrayView piece);
    // Decodes what waits of a compressed body into the room there is; false when it does not
    // decode. The body is finished once its stream has ended, failed when the transfer ended
    // first.
    bool decode();
    // The body failed to decode outside a transfer's callback: the request ends.
    void failDecoding();
    // Tells the reader the body has ended, once its read has returned.
    void finishLater();
    // From the client, when libcurl is done with the request.
    void done(CURLcode result);
    // Has the client call tell once libcurl has returned.
    void news();
    void tell();

    QPointer<UpstreamClient> m_client;
    CURL* m_easy = nullptr;
    QPointer<ProxyCookieJar> m_cookies;
    curl_slist* m_headers = nullptr;
    QUrl m_url;
    qint64 m_bufferSize = 0;
    AddressScope::Kind m_floor = AddressScope::Loopback;
    AddressScope::Kind m_scope = AddressScope::Loopback;
    bool m_nearer = false;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_replyHeaders;
    qint64 m_headerBytes = 0;
    QByteArray m_body;
    bool m_bodyBegun = false;
    std::unique_ptr<ContentDecoder> m_decoder;  // for a compressed body
    bool m_paused = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_told = true;  // readyRead sent for what is here
};
