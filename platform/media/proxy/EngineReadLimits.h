#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

// What the media engine may read of the playlists of one item, whatever the server sends:
// libavformat's HLS reader follows every playlist it is given, as deep as they nest, as often as
// they ask to be read again, sets up every stream they list (see MasterPlaylistCheck), and holds
// every entry of every playlist it has read, about 200 bytes each beside the address it is
// given. Every playlist the engine reads for the item counts; the first read past a limit is a
// breach, which fails the item (see MediaProxy).
//
// What the engine is given of a playlist is counted after the proxy has rewritten it (each
// address an index into the session's table of addresses, see ProxyAddressTable), and the item's
// playlists are counted by address: a playlist read again (a live one, or a master the engine
// reads twice as it opens) replaces what it gave before.
//
// A playlist's depth is how many playlists lie above it: the item's own address is at depth 0,
// what it lists at depth 1, and so on.
class EngineReadLimits
{
public:
    // Streams (variants and renditions) the item's playlists may list together.
    static constexpr int mostStreams = 64;
    // How deep playlists may nest: a master playlist (0) may list masters (1), which list media
    // playlists (2); a playlist at the deepest level lists no streams.
    static constexpr int mostDepth = 2;
    // One playlist, as the server sends it and as the engine is given it: a media playlist of
    // 12,000 segments with 350-byte signed addresses, hours of a programme, fits.
    static constexpr qint64 mostPlaylistBytes = 4 * 1024 * 1024;
    // Addresses (segments, keys, maps, playlists) one playlist gives the engine: 5 hours of
    // 1-second segments, each with a key of its own.
    static constexpr int mostPlaylistEntries = 36000;
    // What the item's playlists give the engine together, each as last read: the entries of the
    // longest ladder of playlists a service sends (12 variants and 4 renditions of 4 hours of
    // 2-second segments: 115,200), and their text.
    static constexpr int mostItemEntries = 120000;
    static constexpr qint64 mostItemBytes = 24 * 1024 * 1024;
    // The addresses the item's playlists list, as the servers wrote them (resolved): the proxy
    // keeps them while the engine may read them.
    static constexpr qint64 mostAddressBytes = 32 * 1024 * 1024;
    // Playlist reads: up to readsAtOnce in a burst (a master and every playlist it lists, read
    // as the item opens), then readsPerSecond on average. The engine reads a live playlist again
    // once per target duration, or at half of it when nothing new came: with the shortest
    // target (1 s), a video, an audio and a subtitle playlist make 6 reads a second.
    static constexpr int readsAtOnce = 100;
    static constexpr int readsPerSecond = 8;
    // Playlist bytes: up to bytesAtOnce in a burst, then bytesPerSecond on average.
    static constexpr qint64 bytesAtOnce = 16 * 1024 * 1024;
    static constexpr qint64 bytesPerSecond = 2 * 1024 * 1024;

    // What one playlist gave the engine.
    struct Given
    {
        int streams = 0;
        int entries = 0;
        qint64 bytes = 0;
    };

    // The engine begins to read a playlist at depth, at nowMs (a steady clock's milliseconds).
    // Empty when that is within the limits; else what it breaks.
    QString beginPlaylist(int depth, qint64 nowMs);
    // Streams the playlist at address (the index of its address), begun at depth, may list: what
    // the item's other playlists have left.
    int streamsAllowed(int depth, int address) const;
    // The next size bytes of a playlist have arrived, making it sizeSoFar bytes. Empty when
    // within the limits; else what it breaks.
    QString playlistBytes(qint64 size, qint64 sizeSoFar, qint64 nowMs);
    // The playlist at address was given to the engine, in place of what it gave before. Empty
    // when the item's playlists are within the limits together; else what they break.
    QString playlistGiven(int address, Given given);
    // The playlist at address is no longer the engine's (nothing lists it any more).
    void forget(int address);

    // What a playlist at depth breaks when it lists more streams than streamsAllowed.
    static QString streamsRefused(int depth);
    // What a playlist breaks that gives the engine more than mostPlaylistBytes or
    // mostPlaylistEntries.
    static QString playlistTooLarge();
    static QString tooManyEntries();
    // What the item breaks when its playlists list more than mostAddressBytes of addresses.
    static QString addressesTooLong();
    // What a reply breaks that lists streams in a form other than an HLS playlist (a DASH or
    // other XML manifest, a concat list, a session description, a playlist without its header).
    static QString manifestRefused();

    // Streams the item's playlists list, each as last read.
    int streamsListed() const { return m_total.streams; }
    Given given() const { return m_total; }

private:
    void refill(qint64 nowMs);

    QHash<int, Given> m_given;
    Given m_total;
    double m_reads = readsAtOnce;
    double m_bytes = double(bytesAtOnce);
    qint64 m_lastMs = -1;
};
