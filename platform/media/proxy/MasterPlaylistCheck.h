#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Whether a reply is an HLS playlist that lists more streams than a player plays, read in pieces
// as they arrive.
//
// libavformat's HLS reader, under libmpv, sets up every variant stream and rendition a master
// playlist lists before it plays any: about 10 KB each while it reads the list, then a request
// for each variant's own playlist and the opening of its first segment (some MB each). A list of
// 200,000 variants held 1.9 GB before the first of those requests, and no option of either
// library bounds it. The engine's reads therefore pass through MediaProxy, which checks every
// playlist the engine is given and fails the item once its playlists list more streams than
// allowed.
//
// The reply is read as the engine's reader reads it: lines end at a line feed, a carriage return
// or a zero byte, and only a line's beginning tells what it is, however long the line.
class MasterPlaylistCheck
{
public:
    // Variant streams ("#EXT-X-STREAM-INF:") and renditions ("#EXT-X-MEDIA:") the playlists of an
    // item may list: well above what services send (a ladder of 4 to 12 variants, each perhaps in
    // two or three codecs, and a few audio and subtitle renditions).
    static constexpr int mostStreams = 64;

    enum class Verdict {
        Reading,      // nothing to say yet: read on
        NotRefused,   // not a playlist, or the whole reply read within the limit
        Refused,      // a playlist listing more streams than allowed
    };

    // What a reply is, from its first bytes.
    enum class Kind {
        Undecided,  // too little of it yet to tell
        Playlist,   // "#EXTM3U", after at most a byte-order mark and blank space
        // Something else that lists streams or further addresses, which the engine is not to
        // read: XML (a DASH, Smooth Streaming or HDS manifest, SMIL, XSPF, ASX, IMF), a concat
        // list, a session description, a PLS list, a list of addresses, or a playlist without
        // its header. Each is told by how it begins, or by marks in the text of its first 4 KiB
        // where the engine's reader of the format looks for them, each of several bytes, so
        // that a segment (encrypted ones are random bytes) is never taken for one.
        Manifest,
        Other,      // a segment, a key, a media file
    };
    static Kind kindOf(QByteArrayView start);
    // The same, start being the whole reply when whole (then never Undecided).
    static Kind kindOf(QByteArrayView start, bool whole);
    // The same, knowing the reply's content type too: one that names a manifest, or a playlist
    // whose text is none, is a manifest.
    static Kind kindOf(QByteArrayView start, QByteArrayView contentType, bool whole);
    // Whether the engine's reader ends a line at c.
    static bool isLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }

    // A playlist may list up to allowedStreams streams (none below 0).
    explicit MasterPlaylistCheck(int allowedStreams = mostStreams);

    // Takes the next piece of the reply; once the verdict is not Reading, further pieces change
    // nothing (and need not be read).
    Verdict feed(QByteArrayView data);
    // The reply is complete.
    Verdict end();
    Verdict verdict() const { return m_verdict; }
    // Streams counted so far.
    int streams() const { return m_streams; }

private:
    void lineEnded();

    int m_allowed = mostStreams;
    Verdict m_verdict = Verdict::Reading;
    bool m_firstLine = true;
    int m_streams = 0;
    // The beginning of the current line, as much as tells what the line is.
    QByteArray m_line;
};
