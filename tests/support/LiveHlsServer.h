#pragma once

#include "FakePeer.h"

#include <QElapsedTimer>
#include <QString>

// A live channel's stream server on the loopback, for tests of what a player does when such a
// server goes away for a while: it serves a media playlist whose window of segments moves on with
// real time, over TestMedia's channel stream (2-second segments, taken again from the first when
// the programme has run through, with a discontinuity there), and it can go away (no connection
// is taken, those open are dropped, as when its process ends) and come back on the same address.
class LiveHlsServer
{
public:
    // A window of windowSegments segments; its first moves on every segment's length of real
    // time from the moment the server is made.
    explicit LiveHlsServer(int windowSegments = 4);

    // The playlist's address.
    QString playlistUrl() const;
    static QString playlistPath() { return QStringLiteral("/channel/live.m3u8"); }

    // The server goes away: the listening socket closes and every open connection is dropped.
    void goAway();
    // The server is back on its address; the window is where real time has moved it meanwhile.
    void comeBack();
    bool isAway() const { return m_away; }
    // The stream ends: from now on the playlist lists the window it has reached, closed (an
    // end tag), as a server lists a broadcast that has ended.
    void endStream();

    // The playlist's and the segments' requests the server has answered.
    int playlistRequests() const;
    int segmentRequests() const;

    FakePeer& peer() { return m_peer; }

private:
    QByteArray playlist() const;

    FakePeer m_peer;
    int m_window = 4;
    bool m_away = false;
    QElapsedTimer m_since;
    qint64 m_endedAtMs = -1;
};
