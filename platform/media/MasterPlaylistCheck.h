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
// library bounds it. The player therefore reads a remote item's reply beside the engine and
// stops the item once the reply lists more streams than mostStreams.
//
// The reply is read as the engine's reader reads it: lines end at a line feed, a carriage return
// or a zero byte, and only a line's beginning tells what it is, however long the line.
class MasterPlaylistCheck
{
public:
    // Variant streams ("#EXT-X-STREAM-INF:") and renditions ("#EXT-X-MEDIA:") a playlist may
    // list: well above what services send (a ladder of 4 to 12 variants, each perhaps in two or
    // three codecs, and a few audio and subtitle renditions).
    static constexpr int mostStreams = 64;

    enum class Verdict {
        Reading,      // nothing to say yet: read on
        NotRefused,   // not a playlist, or the whole reply read within the limit
        Refused,      // a playlist listing more than mostStreams streams
    };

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

    Verdict m_verdict = Verdict::Reading;
    bool m_firstLine = true;
    int m_streams = 0;
    // The beginning of the current line, as much as tells what the line is.
    QByteArray m_line;
};
