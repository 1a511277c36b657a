#include "media/proxy/MediaProxyConnection.h"

#include "media/proxy/MediaProxySession.h"
#include "media/proxy/PlaylistRewriter.h"
#include "media/proxy/UpstreamReply.h"

#include <QTcpSocket>

#include <algorithm>

namespace {

// A request's head: the engine's are a few hundred bytes.
constexpr qsizetype kMostHead = 16 * 1024;
// What of a reply waits for the engine: at the proxy, written to the socket to the engine, and in
// the system's buffer of that socket; the rest stays with the server until the engine has taken
// this.
constexpr qint64 kReplyBuffer = 128 * 1024;
constexpr qint64 kSocketBacklog = 128 * 1024;
constexpr int kSocketBuffer = 256 * 1024;
// What is taken of a reply at once: all that waits of it, so that it is handed on without a copy.
constexpr qint64 kPiece = 4 * kReplyBuffer;
// What is read of a reply to tell what it is. One still undecided past it has begun with that
// much blank space, line ends and zero bytes: the engine's playlist reader takes no such reply
// for a playlist (its first line is the header), and what follows may be a manifest that the
// engine's probing finds further on, so it is refused as one.
constexpr qsizetype kMostSniffed = 64 * 1024;
constexpr int kMostRedirects = 5;
// A connection without a request this long is closed (the engine opens another when it needs).
constexpr int kIdleMs = 60000;
// Headers of the engine's requests that the server gets; cookies the session keeps.
const char* const kForwarded[] = {"User-Agent", "Range", "If-Range", "Accept"};
// Headers of a server's reply the engine gets, besides the length (see sendHead); those of ranges
// only with the body as the server sent it.
const char* const kReturned[] = {"Content-Type", "Last-Modified", "ETag"};
const char* const kReturnedOfRanges[] = {"Content-Range", "Accept-Ranges"};

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// A server's header value as the engine may get it: one line of at most 1 KiB.
bool isPlainValue(const QByteArray& value)
{
    return value.size() <= 1024 && !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

}  // namespace

MediaProxyConnection::MediaProxyConnection(QTcpSocket* socket, MediaProxy* proxy)
    : QObject(proxy)
    , m_proxy(proxy)
    , m_socket(socket)
{
    m_socket->setParent(this);
    // Requests are read a head at a time; nothing more of what the engine sends waits in memory.
    m_socket->setReadBufferSize(kMostHead);
    // A head and its body go out as separate writes: without this the body would wait for the
    // engine's delayed acknowledgement.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketBuffer);
    connect(m_socket, &QTcpSocket::readyRead, this, &MediaProxyConnection::readRequest);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_stage == Stage::Relaying)
            pump();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &MediaProxyConnection::end);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // (A timeout is only that of the look below for what came before the connection was
        // taken.)
        if (error != QAbstractSocket::SocketTimeoutError)
            end();
    });
    m_idle.setSingleShot(true);
    // The first request comes at once, or the connection is not the engine's.
    m_idle.setInterval(MediaProxy::firstRequestMs);
    connect(&m_idle, &QTimer::timeout, this, &MediaProxyConnection::end);
    m_idle.start();
    // What the engine sent before the connection was taken (its request, as a rule).
    m_socket->waitForReadyRead(0);
}

MediaProxyConnection::~MediaProxyConnection()
{
    dropReply();
    m_proxy->connectionGone(this);
}

void MediaProxyConnection::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_stage = Stage::Closing;
    m_idle.stop();
    dropReply();
    m_socket->disconnect(this);
    m_socket->abort();
    deleteLater();
}

void MediaProxyConnection::readRequest()
{
    if (m_stage != Stage::Request)
        return;
    m_input += m_socket->read(kMostHead + 4 - m_input.size());
    const qsizetype end = m_input.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_input.size() > kMostHead)
            refuse(431);
        return;
    }
    m_idle.stop();
    m_idle.setInterval(kIdleMs);
    if (!m_requested) {
        m_requested = true;
        m_proxy->requestArrived(this);
    }
    const QByteArray head = m_input.left(end);
    m_input.remove(0, end + 4);

    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0")) {
        refuse(400);
        return;
    }
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray connection;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name.compare("Connection", Qt::CaseInsensitive) == 0)
            connection = value.toLower();
        // GET and HEAD have no body: a request that sends one is not the engine's.
        if ((name.compare("Content-Length", Qt::CaseInsensitive) == 0 && value != "0") ||
            name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            refuse(400);
            return;
        }
        headers.append({name, value});
    }
    m_keepAlive = requestLine[2] == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    const QByteArray& method = requestLine[0];
    if (method != "GET" && method != "HEAD") {
        refuse(405);
        return;
    }
    const std::optional<MediaProxy::Target> target = m_proxy->targetOf(requestLine[1]);
    MediaProxySession* session = target ? m_proxy->session(target->token) : nullptr;
    if (!session || (m_session && m_session != session)) {
        refuse(404);
        return;
    }
    if (!m_session) {
        if (!m_proxy->roomIn(session)) {
            refuse(503);
            return;
        }
        m_session = session;
        setParent(session);
    }
    if (session->isBreached()) {
        refuse(403);
        return;
    }
    // An address of another scheme than http(s), found in a playlist.
    if (!target->upstream.isValid()) {
        refuse(404);
        return;
    }
    startRequest(method, *target, headers);
}

void MediaProxyConnection::startRequest(const QByteArray& method, const MediaProxy::Target& target,
                                        const QList<QPair<QByteArray, QByteArray>>& headers)
{
    m_target = target;
    m_headOnly = method == "HEAD";
    m_redirects = 0;
    m_forwarded.clear();
    for (const auto& [name, value] : headers) {
        for (const char* forwarded : kForwarded) {
            if (name.compare(forwarded, Qt::CaseInsensitive) == 0)
                m_forwarded.append({forwarded, value});
        }
    }
    readFrom(target.upstream, target.floor);
}

void MediaProxyConnection::readFrom(const QUrl& upstream, AddressScope::Kind floor)
{
    dropReply();
    m_stage = Stage::Waiting;
    m_hop = upstream;
    m_status = 0;
    m_start.clear();
    m_body.clear();
    m_check.reset();
    m_reply = new UpstreamReply(m_proxy->upstream(), upstream, m_headOnly, m_forwarded, m_session->cookies(),
                                m_session->trustedCertificates(), floor, kReplyBuffer, this);
    MediaProxy::countReply(1);
    connect(m_reply, &QObject::destroyed, [] { MediaProxy::countReply(-1); });
    connect(m_reply, &UpstreamReply::readyRead, this, &MediaProxyConnection::readReply);
    connect(m_reply, &UpstreamReply::finished, this, &MediaProxyConnection::readReply);
}

bool MediaProxyConnection::followRedirect()
{
    if (m_status != 301 && m_status != 302 && m_status != 303 && m_status != 307 && m_status != 308)
        return false;
    const QByteArray location = m_reply->header("Location");
    if (location.isEmpty())
        return false;
    const QUrl next = m_hop.resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
    const QString scheme = next.scheme().toLower();
    // A few, over http and https only and never from https to http, and never nearer to the
    // program than the server that answered (see readFrom); the engine sees where they led.
    QString limit;
    if (++m_redirects > kMostRedirects)
        limit = QStringLiteral("at most %1 redirects in a row are followed").arg(kMostRedirects);
    else if ((scheme != "http" && scheme != "https") || next.host().isEmpty())
        limit = QStringLiteral("redirects are followed to http and https addresses only");
    else if (m_hop.scheme().toLower() == "https" && scheme != "https")
        limit = QStringLiteral("redirects from https are followed to https only");
    if (!limit.isEmpty()) {
        m_session->refused(limit, next);
        refuse(502);
        return true;
    }
    readFrom(next, m_reply->scope());
    return true;
}

void MediaProxyConnection::readReply()
{
    if (!m_reply || sender() != m_reply)
        return;
    if (m_stage == Stage::Waiting) {
        m_status = m_reply->status();
        if (m_status == 0) {
            // No answer from the server (refused, unreachable, a certificate not trusted), or
            // one that lies nearer to the program than the step may go.
            if (!m_reply->isFinished())
                return;
            if (m_reply->wasNearer()) {
                m_session->refused(
                    QStringLiteral("nothing nearer to the computer than the server that named it is read"), m_hop);
                refuse(403);
            } else {
                refuse(502);
            }
            return;
        }
        if (followRedirect())
            return;
        if (m_status < 200 || m_status >= 300) {
            refuse(m_status);
            return;
        }
        if (m_headOnly || m_status == 204) {
            sendHead(m_status, -1, !m_reply->isDecoded());
            exchangeDone();
            return;
        }
        m_stage = Stage::Sniffing;
    }
    if (m_stage == Stage::Sniffing) {
        // Only as much as tells: the rest of a playlist is read piece by piece under the limits.
        const QByteArray type = m_reply->header("Content-Type");
        const auto whole = [&] { return m_reply->isFinished() && m_reply->bytesAvailable() == 0; };
        MasterPlaylistCheck::Kind kind = MasterPlaylistCheck::kindOf(m_start, type, whole());
        while (kind == MasterPlaylistCheck::Kind::Undecided && m_reply->bytesAvailable() > 0 &&
               m_start.size() <= kMostSniffed) {
            m_start += m_reply->read(std::min<qint64>(kPiece, kMostSniffed + 1 - m_start.size()));
            kind = MasterPlaylistCheck::kindOf(m_start, type, whole());
        }
        // Streams listed in another form, or blank space past what tells: the engine is not to
        // read them at all.
        if (kind == MasterPlaylistCheck::Kind::Manifest ||
            (kind == MasterPlaylistCheck::Kind::Undecided && m_start.size() > kMostSniffed)) {
            breach(EngineReadLimits::manifestRefused());
            return;
        }
        if (kind == MasterPlaylistCheck::Kind::Undecided && !m_reply->isFinished())
            return;
        if (kind != MasterPlaylistCheck::Kind::Playlist) {
            if (m_reply->failed() && m_start.isEmpty()) {
                refuse(502);
                return;
            }
            // The length and ranges are the server's unless its reply came compressed (it is
            // read plain, and whole: see sendHead).
            const bool asSent = !m_reply->isDecoded();
            bool known = false;
            const qint64 length = m_reply->header("Content-Length").toLongLong(&known);
            sendHead(m_status, known && asSent ? length : -1, asSent);
            m_stage = Stage::Relaying;
            pump();
            return;
        }
        EngineReadLimits& limits = m_session->limits();
        if (const QString broken = limits.beginPlaylist(m_target.depth, m_session->now()); !broken.isEmpty()) {
            breach(broken);
            return;
        }
        m_check.emplace(limits.streamsAllowed(m_target.depth, m_target.index));
        m_stage = Stage::Playlist;
    }
    if (m_stage == Stage::Playlist)
        readPlaylist();
    else if (m_stage == Stage::Relaying)
        pump();
}

void MediaProxyConnection::readPlaylist()
{
    EngineReadLimits& limits = m_session->limits();
    // The first bytes, read to tell what the reply is, then the rest as it comes.
    while (!m_start.isEmpty() || m_reply->bytesAvailable() > 0) {
        const QByteArray piece = !m_start.isEmpty() ? std::exchange(m_start, {}) : m_reply->read(kPiece);
        m_body += piece;
        if (const QString broken = limits.playlistBytes(piece.size(), m_body.size(), m_session->now());
            !broken.isEmpty()) {
            breach(broken);
            return;
        }
        if (m_check->feed(piece) == MasterPlaylistCheck::Verdict::Refused) {
            breach(EngineReadLimits::streamsRefused(m_target.depth));
            return;
        }
    }
    if (!m_reply->isFinished())
        return;
    if (m_reply->failed()) {
        refuse(502);
        return;
    }
    if (m_check->end() == MasterPlaylistCheck::Verdict::Refused) {
        breach(EngineReadLimits::streamsRefused(m_target.depth));
        return;
    }
    // Each address becomes the index of its entry in the session's table, which keeps it for
    // the engine's next request; what the engine is given is counted as given.
    const QByteArray& token = m_session->token();
    const int depth = m_target.depth + 1;
    ProxyAddressTable& table = m_session->addresses();
    ProxyAddressTable::Listing listing;
    int entries = 0;
    QString broken;
    const std::optional<QByteArray> playlist = PlaylistRewriter::rewrite(
        m_body, m_reply->url(),
        [&](const QUrl& address) -> std::optional<QByteArray> {
            if (++entries > EngineReadLimits::mostPlaylistEntries) {
                broken = EngineReadLimits::tooManyEntries();
                return std::nullopt;
            }
            const QString scheme = address.scheme().toLower();
            if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty())
                return m_proxy->addressOf(token, -1, depth, address);
            const std::optional<int> index = table.add(address, m_reply->scope(), listing, EngineReadLimits::mostAddressBytes);
            if (!index) {
                broken = EngineReadLimits::addressesTooLong();
                return std::nullopt;
            }
            return m_proxy->addressOf(token, *index, depth, address);
        },
        EngineReadLimits::mostPlaylistBytes);
    m_body.clear();
    if (!playlist) {
        table.release(listing);
        breach(!broken.isEmpty() ? broken : EngineReadLimits::playlistTooLarge());
        return;
    }
    broken = m_session->playlistGiven(m_target.index, std::move(listing),
                                      {m_check->streams(), entries, qint64(playlist->size())});
    if (!broken.isEmpty()) {
        breach(broken);
        return;
    }
    sendHead(200, playlist->size(), false);
    write(*playlist);
    exchangeDone();
}

void MediaProxyConnection::sendHead(int status, qint64 length, bool asSent)
{
    // A body the proxy made (a playlist rewritten, a compressed one decoded) is whole, without
    // ranges: the server's would not be its own (the engine is not to seek in it by them).
    if (!asSent && status == 206)
        status = 200;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    const auto pass = [&](const char* name) {
        const QByteArray value = m_reply ? m_reply->header(name) : QByteArray();
        if (!value.isEmpty() && isPlainValue(value))
            head += name + QByteArray(": ") + value + "\r\n";
    };
    for (const char* name : kReturned)
        pass(name);
    if (asSent) {
        for (const char* name : kReturnedOfRanges)
            pass(name);
    }
    m_chunked = false;
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    else if (!m_headOnly && status != 204)
        m_chunked = true;
    if (m_chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    m_socket->write(head);
}

void MediaProxyConnection::pump()
{
    while (m_socket->bytesToWrite() < kSocketBacklog) {
        QByteArray data;
        if (!m_start.isEmpty())
            data = std::exchange(m_start, {});
        else if (m_reply && m_reply->bytesAvailable() > 0)
            data = m_reply->read(kPiece);
        else
            break;
        write(data);
    }
    if (!m_reply || !m_reply->isFinished() || m_reply->bytesAvailable() > 0 || !m_start.isEmpty())
        return;
    if (m_reply->failed()) {
        // Cut short at the server: so it is for the engine.
        end();
        return;
    }
    if (m_chunked)
        m_socket->write("0\r\n\r\n");
    exchangeDone();
}

void MediaProxyConnection::write(const QByteArray& data)
{
    if (data.isEmpty())
        return;
    if (m_chunked)
        m_socket->write(QByteArray::number(data.size(), 16) + "\r\n");
    m_socket->write(data);
    if (m_chunked)
        m_socket->write("\r\n");
    // Out now (with the head before it), not on the event loop's next turn.
    m_socket->flush();
}

void MediaProxyConnection::exchangeDone()
{
    dropReply();
    m_start.clear();
    m_body.clear();
    m_check.reset();
    if (!m_keepAlive) {
        m_stage = Stage::Closing;
        m_socket->disconnectFromHost();
        return;
    }
    m_stage = Stage::Request;
    m_idle.start();
    // A request that came meanwhile.
    if (!m_input.isEmpty() || m_socket->bytesAvailable() > 0)
        readRequest();
}

void MediaProxyConnection::refuse(int status)
{
    dropReply();
    m_keepAlive = false;
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    m_stage = Stage::Closing;
    m_idle.stop();
    m_socket->disconnectFromHost();
}

void MediaProxyConnection::dropReply()
{
    UpstreamReply* reply = m_reply.data();
    m_reply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    // Deleting the reply cancels its request.
    reply->deleteLater();
}

void MediaProxyConnection::breach(const QString& reason)
{
    if (m_session)
        m_session->breach(reason);
    end();
}
