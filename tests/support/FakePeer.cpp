/*
 * Runs a scripted loopback HTTP server for tests. handleRequest copies each request into
 * m_requests. replyFor then picks a Reply from the path's script or handler, the longest matching
 * file root, or a 404. answer writes the status line, headers and body by hand onto the socket,
 * following the reply's kind and framing. Held paths park whole requests in m_held until
 * releaseHeld, while a Held reply parks only its body in m_heldBody for trickle. Every
 * bytesWritten adds to m_bytesSent, and bytesTaken subtracts what still sits in this process's
 * socket buffers.
 */
#include "FakePeer.h"

#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// Gives the phrase for both the status line and ofStatus bodies; an unlisted status gets the
// generic word, so 418 is sent as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    // QMetaEnum yields the enumerator's key, so Get becomes "GET" after toUpper; a value with no
    // single enumerator yields null and so UNKNOWN.
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QByteArray(key).toUpper() : QByteArrayLiteral("UNKNOWN");
}

QByteArray contentTypeFor(const QString& fileName)
{
    // Built once on first use; the key is the lowercased text after the last dot, so "a.TS" maps
    // to video/mp2t and "a.tar.gz" looks up "gz" and falls back to octet-stream.
    static const QHash<QString, QByteArray> types = {
        {"m3u8", "application/vnd.apple.mpegurl"},
        {"ts", "video/mp2t"},
        {"mp4", "video/mp4"},
        {"json", "application/json"},
        {"html", "text/html; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
    };
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

// Bytes that wait in the system's buffers of this process's open connections with the local
// port: unread at the client's end (sockets connected to it) and unsent at the server's end
// (sockets bound to it).
qint64 queuedOnLoopback(quint16 port)
{
    qint64 queued = 0;
    // Every open descriptor of this process is tried; names that are not numbers are skipped, and
    // descriptors that are not sockets fail getpeername and getsockname and add nothing.
    const QStringList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : descriptors) {
        bool isNumber = false;
        const int fd = name.toInt(&isNumber);
        if (!isNumber)
            continue;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        int bytes = 0;
        // Only IPv4 sockets count. A matching remote port marks the client end of a connection to
        // the port, where FIONREAD gives bytes received but not yet read.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET
            && ntohs(address.sin_port) == port && ioctl(fd, FIONREAD, &bytes) == 0)
            queued += bytes;
        // getpeername overwrote length, so it is reset before address is reused for the local end.
        length = sizeof address;
        bytes = 0;
        // A listening socket has no queue and refuses the question.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET
            && ntohs(address.sin_port) == port && ioctl(fd, SIOCOUTQ, &bytes) == 0)
            queued += bytes;
    }
    return queued;
}

// Bodies are not sent with these statuses.
bool bodyless(int status)
{
    // answer then omits Content-Length, Transfer-Encoding and the body even when the Reply carries
    // one.
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// body in the chunked transfer coding: chunks of at most 16 KiB, then the last, empty one.
QByteArray chunked(const QByteArray& body)
{
    constexpr qsizetype chunk = 16 * 1024;
    QByteArray coded;
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        const QByteArray piece = body.mid(at, chunk);
        // Sizes are in hex: a 40000-byte body becomes chunks headed "4000", "4000" and "1c40"
        // (16384, 16384 and 7232 bytes); an empty body yields only the terminator.
        coded += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return coded + "0\r\n\r\n";
}

}  // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    // Scans in received order, so with a repeated header the first one wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QUrlQuery RecordedRequest::form() const
{
    return QUrlQuery(QString::fromUtf8(body));
}

Reply Reply::json(const QJsonObject& object)
{
    // Compact form, with no whitespace between tokens.
    return json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Reply Reply::json(QByteArray raw)
{
    return text(std::move(raw), "application/json");
}

Reply Reply::text(QByteArray body, QByteArray contentType)
{
    Reply reply;
    reply.contentType = std::move(contentType);
    reply.body = std::move(body);
    return reply;
}

Reply Reply::html(QByteArray body)
{
    return text(std::move(body), "text/html; charset=utf-8");
}

Reply Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

Reply Reply::ofStatus(int status)
{
    Reply reply = text(QByteArray::number(status) + ' ' + reasonPhrase(status));
    reply.status = status;
    return reply;
}

Reply Reply::dropped()
{
    Reply reply;
    reply.kind = Drop;
    return reply;
}

Reply Reply::closedEarly(QByteArray body)
{
    // Always octet-stream; answer announces the full length but writes only half of it.
    Reply reply = text(std::move(body), "application/octet-stream");
    reply.kind = CloseEarly;
    return reply;
}

Reply Reply::held(QByteArray body, QByteArray contentType)
{
    Reply reply = text(std::move(body), std::move(contentType));
    reply.kind = Held;
    return reply;
}

Reply Reply::dripping(QByteArray body, int everyMs, QByteArray contentType)
{
    Reply reply = text(std::move(body), std::move(contentType));
    reply.kind = Drip;
    // Only answer's Drip branch reads dripMs.
    reply.dripMs = everyMs;
    return reply;
}

Reply Reply::withDelay(int ms) const
{
    // Works on a copy, so one base reply can be decorated in different ways; withHeader appends,
    // so adding one name twice sends it twice.
    Reply reply = *this;
    reply.delayMs = ms;
    return reply;
}

Reply Reply::withHeader(const QByteArray& name, const QByteArray& value) const
{
    Reply reply = *this;
    reply.headers.append(qMakePair(name, value));
    return reply;
}

Reply Reply::withFraming(Framing framing) const
{
    Reply reply = *this;
    reply.framing = framing;
    return reply;
}

FakePeer::FakePeer() : FakePeer(QHostAddress(QHostAddress::LocalHost)) {}

FakePeer::FakePeer(const QHostAddress& address)
    : m_address(address)
{
    // Port 0 lets the system pick a free port; listen returns the bound port, or 0 on failure,
    // which aborts the test run.
    m_port = listen(address, 0);
    if (m_port == 0)
        qFatal("FakePeer: cannot listen on %s", qPrintable(address.toString()));
    // IPv6 literals need brackets in a URL, so ::1 on port 8080 becomes "[::1]:8080".
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + address.toString() + ']'
                                                                              : address.toString();
    m_authority = host + ':' + QString::number(m_port);
}

FakePeer::FakePeer(const QSslConfiguration& tls)
{
    // TLS is configured before listen so that the server created by listen speaks TLS.
    sslSetup(tls);
    m_port = listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        qFatal("FakePeer: cannot listen over https");
    m_authority = QStringLiteral("127.0.0.1:") + QString::number(m_port);
    m_scheme = QStringLiteral("https");
}

FakePeer::~FakePeer() = default;

QString FakePeer::url(const QString& path) const
{
    // path is appended as given, so it should start with '/'; the default empty path gives the
    // bare origin.
    return m_scheme + QStringLiteral("://") + m_authority + path;
}

QList<RecordedRequest> FakePeer::requestsTo(const QString& path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

QList<RecordedRequest> FakePeer::requestsTo(const QString& path, const QByteArray& userAgent) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_requests) {
        // A substring match anywhere in the User-Agent value.
        if (request.path == path && request.header("User-Agent").contains(userAgent))
            found.append(request);
    }
    return found;
}

bool FakePeer::waitForRequests(int count, int timeoutMs)
{
    // The count is against all requests recorded since the last clearRequests, not only new ones.
    return waitUntil([this, count] { return m_requests.size() >= count; }, timeoutMs);
}

qint64 FakePeer::bytesTaken() const
{
    // Subtracts what sits in buffers for the peer's port and for each proxy port, so 10000 bytes
    // sent with 3000 still queued gives 7000.
    qint64 queued = queuedOnLoopback(m_port);
    for (const quint16 port : m_clientProxyPorts)
        queued += queuedOnLoopback(port);
    return m_bytesSent - queued;
}

void FakePeer::on(const QString& path, Reply reply)
{
    // One reply is stored as a one-element sequence, so it repeats for every request.
    onSequence(path, {std::move(reply)});
}

void FakePeer::onSequence(const QString& path, QList<Reply> replies)
{
    Route route;
    route.replies = std::move(replies);
    // insert replaces any earlier route for the path, resetting next to 0 and dropping a handler.
    m_routes.insert(path, std::move(route));
}

void FakePeer::on(const QString& path, Handler handler)
{
    Route route;
    route.handler = std::move(handler);
    // Leaves replies empty; replyFor checks the handler first anyway.
    m_routes.insert(path, std::move(route));
}

bool FakePeer::trickle(qsizetype bytes)
{
    // Needs a Held reply already answered, its socket still connected, and body left to send.
    if (!m_heldSocket || m_heldSocket->state() != QAbstractSocket::ConnectedState || m_heldBody.isEmpty())
        return false;
    m_heldSocket->write(m_heldBody.left(bytes));
    m_heldSocket->flush();
    // Removing with the same bound as left consumes exactly what was written: asking 10 bytes with
    // 4 held sends 4 and empties the body.
    m_heldBody.remove(0, qMin(bytes, m_heldBody.size()));
    // A body told by the connection's end ends when the last of it has gone.
    if (m_heldBody.isEmpty() && m_heldClosesAfter)
        m_heldSocket->disconnectFromHost();
    return true;
}

void FakePeer::serveFiles(const QString& urlPrefix, const QString& folder)
{
    QString prefix = urlPrefix;
    // Normalises the prefix so replyFor can match prefix + '/', turning "media/" into "/media".
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    if (!prefix.startsWith(u'/'))
        prefix.prepend(u'/');
    m_fileRoots.append({prefix, folder});
}

bool FakePeer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The request object is reused for the next request on the connection: copy it all now.
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    // Decoded, so routes and file roots match decoded text: "/a%20b" is recorded as "/a b".
    recorded.path = request.url().path(QUrl::FullyDecoded);
    recorded.query = request.query();
    recorded.headers = request.headers();
    recorded.body = request.body();
    m_requests.append(recorded);

    // The reply is chosen on arrival even when held or delayed, so sequences advance in arrival
    // order.
    const Reply reply = replyFor(recorded);
    const bool headOnly = recorded.method == "HEAD";
    // The whole value is compared ignoring case, so only "close" itself counts.
    const bool closeAfter =
        recorded.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
    // The pointer becomes null if the socket is destroyed before a delayed or held answer, and
    // answer then does nothing.
    const QPointer<QTcpSocket> guarded(socket);
    if (m_holding.contains(recorded.path)) {
        m_held[recorded.path].append(Held{guarded, reply, headOnly, closeAfter});
        return true;
    }
    if (reply.delayMs > 0) {
        // The timer's context is this, so a pending answer is not run once the peer is destroyed.
        QTimer::singleShot(reply.delayMs, this, [this, guarded, reply, headOnly, closeAfter] {
            answer(guarded, reply, headOnly, closeAfter);
        });
    } else {
        answer(guarded, reply, headOnly, closeAfter);
    }
    // Returning true tells the base class the request is handled, so missingHandler is not
    // reached.
    return true;
}

void FakePeer::goAway()
{
    m_away = true;
    // Closing the servers makes the port refuse new connections; abort below discards unsent bytes
    // at once instead of flushing them.
    for (QTcpServer* server : servers())
        server->close();
    // The connections it accepted are its own (or its servers').
    for (QTcpSocket* socket : findChildren<QTcpSocket*>())
        socket->abort();
    // Held entries and the held body refer to aborted sockets, so they are forgotten rather than
    // released later.
    m_held.clear();
    m_heldSocket.clear();
    m_heldBody.clear();
}

bool FakePeer::comeBack()
{
    // With no servers the result is false. Each server not listening reopens on the original
    // address and port; listen is still tried after an earlier failure because it sits left of &&.
    bool listening = !servers().isEmpty();
    for (QTcpServer* server : servers())
        listening = (server->isListening() || server->listen(m_address, m_port)) && listening;
    m_away = !listening;
    return listening;
}

void FakePeer::hold(const QString& path)
{
    m_holding.insert(path);
}

void FakePeer::stopHolding(const QString& path)
{
    m_holding.remove(path);
}

int FakePeer::heldCount(const QString& path) const
{
    // An absent path gives an empty list and so 0.
    return int(m_held.value(path).size());
}

void FakePeer::releaseHeld(const QString& path, int index)
{
    auto held = m_held.find(path);
    // An unknown path or out-of-range index does nothing.
    if (held == m_held.end() || index < 0 || index >= held->size())
        return;
    // takeAt removes the entry, so index 0 then names the next oldest; a socket closed meanwhile
    // just drops the answer.
    const Held request = held->takeAt(index);
    answer(request.socket, request.reply, request.headOnly, request.closeAfter);
}

void FakePeer::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // handleRequest answers everything.
}

Reply FakePeer::replyFor(const RecordedRequest& request)
{
    const auto route = m_routes.find(request.path);
    if (route != m_routes.end()) {
        if (route->handler) {
            const Handler handler = route->handler;  // the handler may script this path anew
            return handler(request);
        }
        if (!route->replies.isEmpty()) {
            // next stops at the last index, so replies A, B answer A, B, B, B and so on.
            const Reply reply = route->replies.at(route->next);
            if (route->next + 1 < route->replies.size())
                ++route->next;
            return reply;
        }
    }

    // The longest prefix followed by '/' wins: with roots /media and /media/hd, /media/hd/a.ts
    // comes from the second, and /media alone matches neither.
    const QPair<QString, QString>* root = nullptr;
    for (const auto& candidate : m_fileRoots) {
        if (request.path.startsWith(candidate.first + u'/')
            && (!root || candidate.first.size() > root->first.size()))
            root = &candidate;
    }
    if (root)
        return fileReply(request, request.path.mid(root->first.size() + 1), root->second);

    return Reply::ofStatus(404);
}

Reply FakePeer::fileReply(const RecordedRequest& request, const QString& relativePath,
                          const QString& folder) const
{
    // The path is already fully percent-decoded, so "%2e%2e" has become ".." here.
    if (relativePath.split(u'/').contains(QStringLiteral("..")))
        return Reply::ofStatus(404);
    // The joined path is canonicalised to resolve symlinks; a file whose real location lies
    // outside folder answers 404 like a missing one.
    const QFileInfo info(QDir(folder).filePath(relativePath));
    // Empty when folder does not exist, which answers 404.
    const QString base = QDir(folder).canonicalPath();
    if (base.isEmpty() || !info.isFile() || !info.canonicalFilePath().startsWith(base + u'/'))
        return Reply::ofStatus(404);

    // Checked after existence, so unknown paths answer 404 whatever the method.
    if (request.method != "GET" && request.method != "HEAD") {
        return Reply::ofStatus(405).withHeader("Allow", "GET, HEAD");
    }

    QFile file(info.filePath());
    // An existing but unreadable file answers 403.
    if (!file.open(QIODevice::ReadOnly))
        return Reply::ofStatus(403);
    const QByteArray content = file.readAll();
    const qint64 size = content.size();

    Reply reply = Reply::text(content, contentTypeFor(info.fileName()))
                      .withHeader("Accept-Ranges", "bytes");

    // One range, "bytes=a-b", "bytes=a-" or "bytes=-n". Anything else (several ranges, other
    // units, bad syntax) is ignored and the whole file is sent, as HTTP allows.
    static const QRegularExpression rangePattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto match = rangePattern.match(QString::fromLatin1(request.header("Range").trimmed()));
    if (!match.hasMatch())
        return reply;
    const QString first = match.captured(1);
    const QString last = match.captured(2);
    bool firstOk = true;
    bool lastOk = true;
    qint64 from = 0;
    qint64 to = 0;
    // Suffix form, the last n bytes clamped to the file: with 1000 bytes, bytes=-300 gives 700-999
    // and bytes=-5000 gives 0-999, while bytes=-0 sets to to -1 and so answers 416.
    if (first.isEmpty()) {
        const qint64 suffix = last.toLongLong(&lastOk);
        if (!lastOk)
            return reply;  // "bytes=-": bad syntax
        from = qMax<qint64>(0, size - suffix);
        to = suffix == 0 ? -1 : size - 1;
    } else {
        from = first.toLongLong(&firstOk);
        // An end beyond the file is clamped: with 1000 bytes, bytes=900-2000 gives 900-999.
        to = last.isEmpty() ? size - 1 : qMin(last.toLongLong(&lastOk), size - 1);
        // The unclamped end is compared, so bytes=5-2 is ignored, while bytes=1500-1600 on 1000
        // bytes goes on to answer 416.
        if (!firstOk || !lastOk || (!last.isEmpty() && last.toLongLong() < from))
            return reply;  // bad syntax or a backwards range
    }

    // For an empty file every range lands here.
    if (from >= size || to < from) {
        return Reply::empty(416)
            .withHeader("Accept-Ranges", "bytes")
            .withHeader("Content-Range", "bytes */" + QByteArray::number(size));
    }
    reply.status = 206;
    // to - from + 1 bytes, so 900-999 yields 100.
    reply.body = content.mid(from, to - from + 1);
    return reply.withHeader("Content-Range", "bytes " + QByteArray::number(from) + '-'
                                                 + QByteArray::number(to) + '/'
                                                 + QByteArray::number(size));
}

void FakePeer::answer(const QPointer<QTcpSocket>& socket, const Reply& reply, bool headOnly,
                      bool closeAfter)
{
    // A socket destroyed or closed since the request ends the answer silently.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // UniqueConnection keeps one byte counter per socket across several answers on a keep-alive
    // connection.
    connect(socket, &QTcpSocket::bytesWritten, this, &FakePeer::countSent, Qt::UniqueConnection);
    if (reply.kind == Reply::Drop) {
        socket->abort();
        return;
    }

    const bool withBody = !bodyless(reply.status);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                      + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    // Only normal and held replies leave their length unannounced.
    const Reply::Framing framing =
        reply.kind == Reply::Normal || reply.kind == Reply::Held ? reply.framing : Reply::Length;
    const bool untilClose = withBody && framing == Reply::UntilClose;
    if (withBody && framing == Reply::Length) {
        // Cut short, the reply still announces a whole body (at least one byte) that never comes.
        const qsizetype announced = reply.kind == Reply::CloseEarly
                                        ? qMax<qsizetype>(reply.body.size(), 1)
                                        : reply.body.size();
        head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    }
    if (withBody && framing == Reply::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // Told whenever the connection will end after this answer, including when closing marks the
    // body's end.
    if (closeAfter || untilClose)
        head += "Connection: close\r\n";
    head += "\r\n";
    // Coded once here; a Held reply trickles this coded form.
    const QByteArray body = withBody && framing == Reply::Chunked ? chunked(reply.body) : reply.body;

    socket->write(head);
    // Only the head goes out now; the body replaces any earlier held body and waits for trickle.
    if (reply.kind == Reply::Held) {
        m_heldSocket = socket;
        // HEAD leaves nothing to trickle, so trickle returns false.
        m_heldBody = headOnly ? QByteArray() : body;
        m_heldClosesAfter = untilClose;
        socket->flush();
        return;
    }
    if (reply.kind == Reply::Drip && withBody && !headOnly) {
        // The timer goes with the socket; the body left to send goes with the timer.
        auto* drip = new QTimer(socket);
        auto rest = std::make_shared<QByteArray>(reply.body);
        // Runs in the socket's context, so it dies with the socket; the state check covers a
        // disconnect while the timer lives.
        connect(drip, &QTimer::timeout, socket, [socket = socket.data(), drip, rest, closeAfter] {
            if (socket->state() != QAbstractSocket::ConnectedState) {
                drip->stop();
                return;
            }
            if (rest->isEmpty()) {
                drip->stop();
                if (closeAfter)
                    socket->disconnectFromHost();
                return;
            }
            // One byte per tick: a 100-byte body at 50 ms takes about 5 s.
            socket->write(rest->left(1));
            socket->flush();
            rest->remove(0, 1);
        });
        drip->start(reply.dripMs);
        return;
    }
    if (withBody && !headOnly) {
        // Half, rounded down: the default 4096-byte body sends 2048, and an empty body announces 1
        // byte and sends none.
        if (reply.kind == Reply::CloseEarly)
            socket->write(reply.body.left(reply.body.size() / 2));
        else
            socket->write(body);
    }
    // disconnectFromHost() sends what is buffered before closing.
    if (closeAfter || untilClose || reply.kind == Reply::CloseEarly)
        socket->disconnectFromHost();
}
