#pragma once

#include "media/proxy/AddressScope.h"
#include "media/proxy/EngineReadLimits.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class MediaProxyConnection;
class MediaProxySession;
class QTcpServer;
class QThread;
class UpstreamClient;

// A loopback HTTP proxy of the program's own through which the media engine reads every remote
// item, so that what the engine reads for one item is bounded whatever the servers send (see
// EngineReadLimits): it sees every request of the engine and every playlist the engine is given.
//
// Each item reads through a session of its own. The engine is given the item's address as one of
// the proxy's (http://127.0.0.1:PORT/TOKEN/DEPTH/INDEX.EXT, the token a random secret of the
// session, the index that of the address in the session's table of addresses, see
// ProxyAddressTable, and the extension the address's own, which the engine's HLS reader checks),
// and every playlist it reads comes rewritten so that each address in it is one of the proxy's
// too, a level deeper (PlaylistRewriter): however long the address a server wrote, the engine is
// given one of about 60 bytes. Addresses of other schemes become one that is refused. The proxy
// reads the servers over http or https itself, following redirects, so a playlist behind https is
// checked like any other, and the engine speaks only plain http to the proxy. Its http proxy
// option names the proxy as well: an address that still reached the engine some other way comes
// to the proxy, which refuses it. No address is read, and no redirect followed, that lies nearer
// to the program than the server that named it (see AddressScope).
//
// A playlist (a reply beginning "#EXTM3U") is read whole before the engine gets any of it, and
// counted, as read and as rewritten; a reply that lists streams in another form (a DASH
// manifest, a concat list, ...) is not given to the engine at all. The first read past a limit
// breaches the session: the breach is reported, the session's requests are cancelled and its
// connections closed, and whatever the engine asks for it later is refused. Other replies
// (segments, keys, a plain media file) pass as they arrive, no faster than the engine takes them,
// so a few hundred KiB of each wait in memory at most.
//
// The proxy runs on a thread of its own: playlists are read and segment bytes pass without the
// main thread. It reads the servers through an UpstreamClient on that thread, which keeps its
// connections to them across requests and items; each session keeps its own cookies (as the
// engine's own reading of the item would), bounded (ProxyCookieJar), which go with it.
//
// Any local process can connect to the proxy's port, so the proxy never lets connections take the
// program's descriptors: it holds at most mostConnections at once (past that, further ones wait
// in the system's queue until one ends), at most mostConnectionsPerSession serving one session (a
// request past that is refused and its connection closed). A connection must name an open
// session in its first request, within firstRequestMs: one that names none is refused and closed
// at once, one that sends nothing in time is closed. The system hands a connection over once its
// first bytes have come, and its request is read at once; of those that have not sent a whole
// request yet (the engine's never wait so), at most mostWaitingConnections are kept, the oldest
// closed for a new one.
class MediaProxy final : public QObject
{
    Q_OBJECT
public:
    // Called on the proxy's thread, once, when a session breaks a limit, with what it broke.
    using Breach = std::function<void(const QString& reason)>;

    struct Session
    {
        QByteArray token;
        QString address;  // what the engine reads the item from
    };

    // The proxy, started on first use and stopped when the application ends; nullptr when it
    // could not start. Any thread.
    static MediaProxy* instance();

    // Opens a session for the item at upstream (an http or https address). Its https servers are
    // checked against the certificate authorities of the system, or of the PEM file that the
    // setting caFileSetting names, in their place (read as the session opens). Any thread that
    // may read the settings.
    Session open(const QUrl& upstream, Breach breached);
    static constexpr const char* caFileSetting = "MediaCaFile";
    // Ends the session (its requests are cancelled, its connections closed); the engine reads
    // nothing more through it. Any thread; a closed or unknown token is ignored.
    void close(const QByteArray& token);
    // "http://127.0.0.1:PORT", what the engine's http proxy option names.
    QString address() const { return m_address; }
    // What the session broke, once it has (empty before, and for a closed session). It is known
    // before the engine sees any of the session's reading end. Any thread.
    QString breachOf(const QByteArray& token) const;

    // Replies from servers alive now, in every session (a reply goes with its request).
    static int upstreamReplies();

    // Connections of the engine held at once, serving one session and in all. As an item opens,
    // the engine reads each stream a master lists over two connections of its own (its playlist
    // and its first segment) besides the master's: a master of as many streams as the limits
    // allow takes 2 x 64 + 1. In all: one such item, the connections waiting for a first request,
    // and the first connections of the next item while the last one's go.
    static constexpr int mostConnectionsPerSession = 2 * EngineReadLimits::mostStreams + 8;
    static constexpr int mostConnections = 192;
    // Connections accepted that have not sent a whole first request yet.
    static constexpr int mostWaitingConnections = 16;
    // How long a connection may take to send its first request (the engine sends it at once).
    static constexpr int firstRequestMs = 3000;

    // --- for the proxy's own classes, on its thread ---

    // What the engine asked for, from a request's target.
    struct Target
    {
        QByteArray token;
        int depth = 0;
        int index = -1;  // in the session's table of addresses
        QUrl upstream;   // invalid for an address that is refused, or not in the table
        // The scope of the server whose playlist listed it: the upstream may lie no nearer.
        AddressScope::Kind floor = AddressScope::Loopback;
    };
    // The target of a request line (a path, or an absolute address naming this proxy); nothing
    // when it is none of the proxy's addresses. Its upstream is read from the table of the
    // session, when that is open.
    std::optional<Target> targetOf(const QByteArray& requestTarget) const;
    // The address the engine is given for the entry index of session token's table of addresses,
    // at depth; upstream is that entry's address, whose extension it keeps. A negative index
    // gives an address that is refused.
    QByteArray addressOf(const QByteArray& token, int index, int depth, const QUrl& upstream) const;
    // The open session of token, or nullptr.
    MediaProxySession* session(const QByteArray& token) const;
    // How the sessions' requests reach the servers (made on the proxy's thread).
    UpstreamClient* upstream();
    // A reply from a server was made or went.
    static void countReply(int change);
    // The session of token broke a limit.
    void recordBreach(const QByteArray& token, const QString& reason);
    // A connection has sent its first request whole (it no longer counts as waiting).
    void requestArrived(MediaProxyConnection* connection);
    // Whether one more connection may serve session.
    bool roomIn(const MediaProxySession* session) const;
    // A connection ended (it is being deleted).
    void connectionGone(MediaProxyConnection* connection);

private:
    MediaProxy();
    ~MediaProxy() override;
    static void stop();
    void accept();

    QTcpServer* m_server = nullptr;
    UpstreamClient* m_upstream = nullptr;
    int m_connections = 0;
    bool m_full = false;  // at mostConnections: not accepting
    // Connections without a whole first request, oldest first.
    QList<MediaProxyConnection*> m_waiting;
    QString m_address;
    QByteArray m_authority;  // "127.0.0.1:PORT"
    mutable QMutex m_lock;
    QHash<QByteArray, MediaProxySession*> m_sessions;
    QHash<QByteArray, QString> m_breaches;
};
