#pragma once

#include "media/proxy/MasterPlaylistCheck.h"
#include "media/proxy/MediaProxy.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class MediaProxySession;
class QNetworkReply;
class QTcpSocket;

// One connection of the engine to MediaProxy: reads its requests one after the other (HTTP/1.1,
// GET and HEAD, kept alive unless the engine asks otherwise), reads each from its server through
// the session the request names, and answers it. A playlist is read whole, counted against the
// session's limits and given rewritten (see MediaProxy); anything else passes on as it arrives,
// read from the server no faster than the engine takes it.
//
// The connection serves one session: a child of the proxy until its first request names one,
// then of that session, with which it goes.
class MediaProxyConnection final : public QObject
{
    Q_OBJECT
public:
    // Takes over socket, a connection accepted by proxy.
    MediaProxyConnection(QTcpSocket* socket, MediaProxy* proxy);
    ~MediaProxyConnection() override;

    // Stops at once: the request under way is cancelled and the connection closed; the object
    // is deleted later.
    void end();

private:
    enum class Stage {
        Request,    // reading the next request
        Waiting,    // for the server's answer
        Sniffing,   // its first bytes, to tell a playlist from anything else
        Playlist,   // reading a playlist whole
        Relaying,   // passing the reply on
        Closing,    // the connection ends once what was written has gone
    };

    void readRequest();
    void startRequest(const QByteArray& method, const MediaProxy::Target& target,
                      const QList<QPair<QByteArray, QByteArray>>& headers);
    // Reads upstream, a step of the request: once its server is looked up, as a server no nearer
    // to the program than floor allows (see AddressScope).
    void readFrom(const QUrl& upstream, AddressScope::Kind floor);
    void sendRequest();
    // Follows the redirect the server answered, if it did; false when it did not.
    bool followRedirect();
    void readReply();
    void readPlaylist();
    void sendHead(int status, qint64 length);
    void pump();
    void write(const QByteArray& data);
    void exchangeDone();
    void refuse(int status);
    void dropReply();
    // Ends the session's reading: a limit is broken (this connection ends with it).
    void breach(const QString& reason);

    MediaProxy* m_proxy = nullptr;
    QTcpSocket* m_socket = nullptr;
    QPointer<MediaProxySession> m_session;
    Stage m_stage = Stage::Request;
    QByteArray m_input;  // what the engine sent that is not taken yet
    QPointer<QNetworkReply> m_reply;
    bool m_ended = false;
    bool m_headOnly = false;
    bool m_keepAlive = true;
    bool m_chunked = false;
    MediaProxy::Target m_target;
    // The engine's headers the server gets.
    QList<QPair<QByteArray, QByteArray>> m_forwarded;
    // Where the reply comes from now (after the redirects followed so far), and its scope.
    QUrl m_hop;
    AddressScope::Kind m_scope = AddressScope::Loopback;
    int m_redirects = 0;
    int m_status = 0;
    // The reply's first bytes, read to tell what it is and not taken on yet; a playlist's text
    // read so far.
    QByteArray m_start;
    QByteArray m_body;
    std::optional<MasterPlaylistCheck> m_check;
    QTimer m_idle;
};
