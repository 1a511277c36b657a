#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class FakePeer;

// Servers that make a media engine read without end, for tests of what the engine reads for one
// item: each scripts a FakePeer and gives the path of the item to play. The floods list 200,000
// variants (9 MB); the engine's requests carry its user agent ("libmpv").
struct HostileStream
{
    const char* name;
    std::function<QString(FakePeer&)> serve;

    // A master of one variant, which is a master of 200,000; a server that answers 200,000
    // variants to the engine and 2 to anyone else; masters three levels deep, the last of
    // 200,000; a playlist that lists itself.
    static QList<HostileStream> all();

    // A folder of 3,800 characters ("/ppp...p").
    static QString longPath();
    // Serves a media playlist of entries one-second segments, the one at i named address(i)
    // (relative), at longPath() + "/list.m3u8", which from redirects to; returns the playlist.
    static QByteArray serveBehindALongPath(FakePeer& peer, const QString& from, int entries,
                                           const std::function<QByteArray(int)>& address);
};

void PrintTo(const HostileStream& stream, std::ostream* out);
