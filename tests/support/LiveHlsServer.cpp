/*
 * Serves a live HLS channel through FakePeer. The constructor starts the clock, serves the segment
 * files and answers the playlist path by building playlist() afresh on each request, so the window
 * follows elapsed time. goAway() and comeBack() close and reopen the peer's listening servers.
 * endStream() freezes the window, and the counters read the peer's request record.
 */
#include "LiveHlsServer.h"

#include "TestMedia.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// A window below 1 is raised to 1, so every playlist lists at least one segment.
LiveHlsServer::LiveHlsServer(int windowSegments) : m_window(std::max(1, windowSegments))
{
    m_since.start();
    m_peer.serveFiles(QStringLiteral("/channel"), TestMedia::folder() + QStringLiteral("/channel"));
    m_peer.on(playlistPath(), [this](const RecordedRequest&) {
        return Reply::text(playlist(), TestMedia::playlistType);
    });
}

QString LiveHlsServer::playlistUrl() const
{
    return m_peer.url(playlistPath());
}

QByteArray LiveHlsServer::playlist() const
{
    const int seconds = TestMedia::channelSegmentSeconds;
    const int count = TestMedia::channelSegments;
    // The window's last segment is the one real time has reached.
    const qint64 first = (m_endedAtMs < 0 ? m_since.elapsed() : m_endedAtMs) / 1000 / seconds;
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(seconds)
                      + "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first)
                      + "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(first / count) + "\n";
    for (qint64 sequence = first; sequence < first + m_window; ++sequence) {
        // A tag marks each wrap back to seg0 inside the window. For example, count = 5, first = 3
        // and window 4 give seg3, seg4, the tag, seg0, seg1.
        if (sequence % count == 0 && sequence > first)
            text += "#EXT-X-DISCONTINUITY\n";
        text += "#EXTINF:" + QByteArray::number(seconds) + ".0,\n/channel/seg" + QByteArray::number(sequence % count)
                + ".ts\n";
    }
    if (m_endedAtMs >= 0)
        text += "#EXT-X-ENDLIST\n";
    return text;
}

void LiveHlsServer::endStream()
{
    if (m_endedAtMs < 0)
        m_endedAtMs = m_since.elapsed();
}

void LiveHlsServer::goAway()
{
    // A second goAway() while away does nothing, and likewise comeBack() while present.
    if (m_away)
        return;
    m_away = true;
    for (QTcpServer* server : m_peer.servers()) {
        server->close();
        // The connections it took are its children.
        for (QTcpSocket* socket : server->findChildren<QTcpSocket*>())
            socket->abort();
    }
}

void LiveHlsServer::comeBack()
{
    if (!m_away)
        return;
    m_away = false;
    for (QTcpServer* server : m_peer.servers()) {
        // Listening again on the same port keeps playlistUrl() valid; if that fails, qFatal ends
        // the run.
        if (!server->listen(QHostAddress(QHostAddress::LocalHost), m_peer.port()))
            qFatal("LiveHlsServer: cannot listen again on port %d", m_peer.port());
    }
}

int LiveHlsServer::playlistRequests() const
{
    return int(m_peer.requestsTo(playlistPath()).size());
}

int LiveHlsServer::segmentRequests() const
{
    int count = 0;
    for (const RecordedRequest& request : m_peer.requests())
        count += request.path.startsWith(QStringLiteral("/channel/seg")) ? 1 : 0;
    return count;
}
