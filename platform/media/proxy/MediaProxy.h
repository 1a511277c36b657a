#pragma once

#include "media/proxy/AddressScope.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class MediaProxySession;
class QTcpServer;
class QThread;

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
// main thread. A session's requests share a network manager of their own (their connections and
// cookies, as the engine's own reading would), which goes with the session.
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

    // Opens a session for the item at upstream (an http or https address). Any thread.
    Session open(const QUrl& upstream, Breach breached);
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
    // A reply from a server was made or went.
    static void countReply(int change);
    // The session of token broke a limit.
    void recordBreach(const QByteArray& token, const QString& reason);

private:
    MediaProxy();
    ~MediaProxy() override;
    static void stop();
    void accept();

    QTcpServer* m_server = nullptr;
    QString m_address;
    QByteArray m_authority;  // "127.0.0.1:PORT"
    mutable QMutex m_lock;
    QHash<QByteArray, MediaProxySession*> m_sessions;
    QHash<QByteArray, QString> m_breaches;
};
