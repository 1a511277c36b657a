#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrlQuery>

#include <functional>

class QSslConfiguration;
class QTcpSocket;

// One request as the peer received it.
struct RecordedRequest
{
    QByteArray method;  // "GET", "POST", ...
    QString path;       // percent-decoded, without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body read as application/x-www-form-urlencoded; values stay as sent (read them with
    // queryItemValue(key, QUrl::FullyDecoded) to decode).
    QUrlQuery form() const;
};

// A scripted answer.
struct Reply
{
    enum Kind {
        Normal,
        Drop,       // abort the connection without answering
        CloseEarly, // send the headers (announcing the whole body) and half the body, then close
        Held,       // send the headers (announcing the whole body) and hold the body for trickle()
        Drip        // send the headers (announcing the whole body), then one byte every dripMs
    };

    // How the end of the body is told: by its announced length (Content-Length), in chunks
    // (Transfer-Encoding: chunked, the length never announced), or by closing the connection after
    // it. Normal and Held replies take each; the others announce their length.
    enum Framing { Length, Chunked, UntilClose };

    int status = 200;
    QByteArray contentType;  // no Content-Type header when empty
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // extra headers, sent as they stand
    int delayMs = 0;         // real time before the answer (or the drop) goes out
    int dripMs = 0;          // Drip: real time between two bytes of the body
    Kind kind = Normal;
    Framing framing = Length;

    static Reply json(const QJsonObject& object);
    static Reply json(QByteArray raw);  // sent as it stands, even when not valid JSON
    static Reply text(QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    static Reply html(QByteArray body);
    static Reply empty(int status = 200);  // no body, no Content-Type
    // The status with a short plain-text body ("404 Not Found"). Named so because `status` is
    // the field.
    static Reply ofStatus(int status);
    static Reply dropped();
    static Reply closedEarly(QByteArray body = QByteArray(4096, 'x'));
    static Reply held(QByteArray body, QByteArray contentType = "application/json");
    // A peer that never stalls and never finishes in time: a byte of body every everyMs, on its
    // own, until the body is sent.
    static Reply dripping(QByteArray body, int everyMs, QByteArray contentType = "application/json");

    Reply withDelay(int ms) const;
    Reply withHeader(const QByteArray& name, const QByteArray& value) const;
    Reply withFraming(Framing framing) const;
};

// A loopback HTTP/1.1 server for tests: listens on 127.0.0.1 and a free port, runs in the
// test's own event loop, records every request and answers from a script. Unscripted paths
// answer 404. Responses are written by hand on the socket, so a reply can be delayed, dropped or
// cut short. Requests pipelined on one connection are not supported (Qt's client does not
// pipeline).
class FakePeer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    FakePeer();
    // Listening on another address of this machine (a server of its network, to the client).
    explicit FakePeer(const QHostAddress& address);
    // Over https on 127.0.0.1, with the certificate and key of tls (see TestCertificates).
    explicit FakePeer(const QSslConfiguration& tls);
    ~FakePeer() override;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path (or the address listened on; https for a peer over https).
    QString url(const QString& path = {}) const;

    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    // Those of them whose User-Agent holds userAgent (the media engine's say "libmpv").
    QList<RecordedRequest> requestsTo(const QString& path, const QByteArray& userAgent) const;
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until count requests have been recorded in all.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Bytes of replies (heads and bodies, on every connection) its clients have taken so far:
    // those the peer handed to the system, less what still waits in the buffers of open
    // connections at either end when the client is in this process (a socket's buffers can hold
    // megabytes a client never asked for). What a closed connection left unread counts as taken.
    qint64 bytesTaken() const;
    // Bytes of replies handed to the system so far: all of them are taken once bytesTaken() is
    // as much.
    qint64 bytesSent() const { return m_bytesSent; }
    // Connections of this process with the local port, a proxy the client reads through (the
    // media engine's), hold what the client has not taken yet either: what waits in their
    // buffers is not counted as taken.
    void addClientProxyPort(quint16 port) { m_clientProxyPorts.append(port); }

    // Every request to path (any method) gets reply. Replaces an earlier script for that path.
    void on(const QString& path, Reply reply);
    // Requests to path get the replies in turn; the last one repeats.
    void onSequence(const QString& path, QList<Reply> replies);
    // Requests to path get what handler returns for them.
    void on(const QString& path, Handler handler);

    // Sends the next bytes of the body of the last Held reply (of the chunks, for a chunked one;
    // one told by closing closes after its last byte); false when no body is held, all of it has
    // gone, or its connection is closed.
    bool trickle(qsizetype bytes);

    // Serves the files below folder under urlPrefix ("/media" -> "/media/a/b.ts"), GET and HEAD,
    // with a Content-Type by extension and single byte ranges. Paths that leave the folder
    // answer 404.
    void serveFiles(const QString& urlPrefix, const QString& folder);

    // The peer goes away as a server that is shut down: its port refuses connections, and the
    // connections open to it are cut (held requests included), so that no request reaches it.
    void goAway();
    // It listens again on the same port, with its script as it was.
    bool comeBack();
    bool isAway() const { return m_away; }

    // Requests to path are recorded (and their replies chosen) when they arrive, but answered
    // only when released, so a test decides in which order replies come back.
    void hold(const QString& path);
    // Answers requests to path at once again; those already held stay held.
    void stopHolding(const QString& path);
    // Requests to path waiting for their answer.
    int heldCount(const QString& path) const;
    // Answers the held request to path at index (0: the oldest still waiting).
    void releaseHeld(const QString& path, int index = 0);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Route
    {
        QList<Reply> replies;
        qsizetype next = 0;
        Handler handler;
    };

    Reply replyFor(const RecordedRequest& request);
    Reply fileReply(const RecordedRequest& request, const QString& relativePath,
                    const QString& folder) const;
    void answer(const QPointer<QTcpSocket>& socket, const Reply& reply, bool headOnly,
                bool closeAfter);
    void countSent(qint64 bytes) { m_bytesSent += bytes; }

    quint16 m_port = 0;
    QHostAddress m_address;
    bool m_away = false;
    QString m_authority;  // "127.0.0.1:PORT"
    QString m_scheme = QStringLiteral("http");
    qint64 m_bytesSent = 0;
    QList<quint16> m_clientProxyPorts;
    QList<RecordedRequest> m_requests;
    QHash<QString, Route> m_routes;
    QList<QPair<QString, QString>> m_fileRoots;  // URL prefix without trailing '/', folder
    struct Held
    {
        QPointer<QTcpSocket> socket;
        Reply reply;
        bool headOnly = false;
        bool closeAfter = false;
    };
    QSet<QString> m_holding;
    QHash<QString, QList<Held>> m_held;  // by path, in arrival order
    QPointer<QTcpSocket> m_heldSocket;
    QByteArray m_heldBody;  // what is still to be sent of it (coded as its framing says)
    bool m_heldClosesAfter = false;  // its end is told by closing the connection
};
