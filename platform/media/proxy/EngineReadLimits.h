#pragma once

#include <QString>
#include <QtGlobal>

// What the media engine may read of the playlists of one item, whatever the server sends:
// libavformat's HLS reader follows every playlist it is given, as deep as they nest, as often as
// they ask to be read again, and sets up every stream they list (see MasterPlaylistCheck). Every
// playlist the engine reads for the item counts; the first read past a limit is a breach, which
// fails the item (see MediaProxy).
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
    // One playlist: a media playlist of 12,000 segments with 350-byte signed addresses, hours of
    // a programme, fits.
    static constexpr qint64 mostPlaylistBytes = 4 * 1024 * 1024;
    // Playlist reads: up to readsAtOnce in a burst (a master and every playlist it lists, read
    // as the item opens), then readsPerSecond on average. The engine reads a live playlist again
    // once per target duration, or at half of it when nothing new came: with the shortest
    // target (1 s), a video, an audio and a subtitle playlist make 6 reads a second.
    static constexpr int readsAtOnce = 100;
    static constexpr int readsPerSecond = 8;
    // Playlist bytes: up to bytesAtOnce in a burst, then bytesPerSecond on average.
    static constexpr qint64 bytesAtOnce = 16 * 1024 * 1024;
    static constexpr qint64 bytesPerSecond = 2 * 1024 * 1024;

    // The engine begins to read a playlist at depth, at nowMs (a steady clock's milliseconds).
    // Empty when that is within the limits; else what it breaks.
    QString beginPlaylist(int depth, qint64 nowMs);
    // Streams the playlist begun at depth may still list.
    int streamsAllowed(int depth) const;
    // The next size bytes of a playlist have arrived, making it sizeSoFar bytes. Empty when
    // within the limits; else what it breaks.
    QString playlistBytes(qint64 size, qint64 sizeSoFar, qint64 nowMs);
    // A playlist was read whole; it listed streams.
    void playlistRead(int streams);
    // What a playlist at depth breaks when it lists more streams than streamsAllowed.
    static QString streamsRefused(int depth);

    int streamsListed() const { return m_streams; }

private:
    void refill(qint64 nowMs);

    int m_streams = 0;
    double m_reads = readsAtOnce;
    double m_bytes = double(bytesAtOnce);
    qint64 m_lastMs = -1;
};
