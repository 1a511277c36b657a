#include "media/proxy/MasterPlaylistCheck.h"

#include <algorithm>
#include <utility>

namespace {

// Longer than every tag looked for.
constexpr qsizetype kKeptLineStart = 32;

// Blank within a line, as QByteArrayView::trimmed takes it.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

constexpr QByteArrayView kHeader = "#EXTM3U";
constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

// The beginnings of replies that list streams or addresses in a form other than an HLS playlist
// (letter case aside), after blank space and a byte-order mark. None is the beginning of a
// segment format the engine reads (an MPEG transport stream, MP4 boxes, ADTS or MP3 frames,
// AC-3, WebVTT).
constexpr QByteArrayView kManifests[] = {
    "<?xml",                  // any XML: DASH, Smooth Streaming, HDS (f4m), SMIL, XSPF, ASX, IMF
    "<MPD",                   // DASH without a declaration
    "<SmoothStreamingMedia",  // Smooth Streaming
    "<manifest",              // HDS
    "<smil",
    "<playlist",              // XSPF
    "<asx",
    "ffconcat version",       // libavformat's concat list
    "v=0\n",                  // a session description (SDP)
    "v=0\r",
    "[playlist]",             // PLS
    "[Reference]",            // ASF reference list
    "#EXT",                   // an M3U or HLS playlist without its header
    "http://",                // a plain list of addresses
    "https://",
    "rtsp://",
    "rtmp://",
    "file:",
};

// Marks of manifests anywhere in a reply's text, as the engine's own readers of such formats look
// for them (in lower case): a DASH manifest (both marks), Smooth Streaming, HDS, an IMF
// composition playlist, a session description (a line beginning so), and playlist tags without
// the header where it belongs.
constexpr QByteArrayView kDashMarks[] = {"<mpd", "dash:profile"};
constexpr QByteArrayView kTextMarks[] = {
    "<smoothstreamingmedia", "ns.adobe.com/f4m", "<compositionplaylist", "\nc=in ip", "#ext-x-", "#extinf:",
};
// How much of a reply's text is searched for them: what the engine's readers of such formats
// look at first. Text ends at a zero byte, as it does for them.
constexpr qsizetype kTextWindow = 4096;

// Content types of manifests, and of playlists.
constexpr QByteArrayView kManifestTypes[] = {
    "application/dash+xml", "video/vnd.mpeg.dash.mpd", "application/vnd.ms-sstr+xml", "application/f4m+xml",
    "application/sdp", "application/smil+xml", "application/xspf+xml", "audio/x-scpls", "video/x-ms-asf",
};
constexpr QByteArrayView kPlaylistTypes[] = {
    "application/vnd.apple.mpegurl", "application/x-mpegurl", "audio/x-mpegurl", "audio/mpegurl",
};

bool startsWithCaseless(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// Whether the content type (its parameters aside) is one of types.
bool isOneOf(QByteArrayView contentType, const auto& types)
{
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArrayView type = (semicolon < 0 ? contentType : contentType.first(semicolon)).trimmed();
    return std::any_of(std::begin(types), std::end(types),
                       [&](QByteArrayView known) { return type.compare(known, Qt::CaseInsensitive) == 0; });
}

// What rest, the text after blank space, begins with: a manifest, none, or too little to tell.
MasterPlaylistCheck::Kind manifestKindOf(QByteArrayView rest)
{
    bool undecided = false;
    for (QByteArrayView signature : kManifests) {
        if (startsWithCaseless(rest, signature))
            return MasterPlaylistCheck::Kind::Manifest;
        undecided = undecided || (rest.size() < signature.size() && startsWithCaseless(signature, rest));
    }
    return undecided ? MasterPlaylistCheck::Kind::Undecided : MasterPlaylistCheck::Kind::Other;
}

// What the marks in the text at the start of a reply make it: a manifest, none, or too little
// text yet to tell.
MasterPlaylistCheck::Kind markedKindOf(QByteArrayView start)
{
    const qsizetype zero = start.indexOf('\0');
    const QByteArray text = "\n" + start.first(std::min(zero < 0 ? start.size() : zero, kTextWindow)).toByteArray().toLower();
    const auto has = [&](QByteArrayView mark) { return text.contains(mark); };
    if (std::all_of(std::begin(kDashMarks), std::end(kDashMarks), has) ||
        std::any_of(std::begin(kTextMarks), std::end(kTextMarks), has))
        return MasterPlaylistCheck::Kind::Manifest;
    return zero < 0 && start.size() < kTextWindow ? MasterPlaylistCheck::Kind::Undecided
                                                  : MasterPlaylistCheck::Kind::Other;
}

}  // namespace

MasterPlaylistCheck::Kind MasterPlaylistCheck::kindOf(QByteArrayView start, bool whole)
{
    const Kind kind = kindOf(start);
    return kind == Kind::Undecided && whole ? Kind::Other : kind;
}

MasterPlaylistCheck::Kind MasterPlaylistCheck::kindOf(QByteArrayView start)
{
    // The first line that is not blank decides, as it does for the check (see lineEnded): its
    // first bytes after leading blanks and a byte-order mark, never the rest of it.
    for (qsizetype at = 0;;) {
        while (at < start.size() && isBlank(start[at]))
            ++at;
        QByteArrayView rest = start.sliced(at);
        if (rest.size() < kByteOrderMark.size() && kByteOrderMark.startsWith(rest))
            return Kind::Undecided;
        if (rest.startsWith(kByteOrderMark)) {
            at += kByteOrderMark.size();
            rest = start.sliced(at);
        }
        qsizetype blank = 0;
        while (blank < rest.size() && isBlank(rest[blank]))
            ++blank;
        if (blank == rest.size())
            return Kind::Undecided;
        if (isLineEnd(rest[blank])) {
            at += blank + 1;
            continue;
        }
        if (rest.startsWith(kHeader))
            return Kind::Playlist;
        if (rest.size() < kHeader.size() && kHeader.startsWith(rest))
            return Kind::Undecided;
        const Kind kind = manifestKindOf(rest.sliced(blank));
        return kind != Kind::Other ? kind : markedKindOf(start.sliced(at));
    }
}

MasterPlaylistCheck::Kind MasterPlaylistCheck::kindOf(QByteArrayView start, QByteArrayView contentType, bool whole)
{
    const Kind kind = kindOf(start, whole);
    if (kind != Kind::Other)
        return kind;
    return isOneOf(contentType, kManifestTypes) || isOneOf(contentType, kPlaylistTypes) ? Kind::Manifest : Kind::Other;
}

MasterPlaylistCheck::MasterPlaylistCheck(int allowedStreams) : m_allowed(std::max(0, allowedStreams)) {}

MasterPlaylistCheck::Verdict MasterPlaylistCheck::feed(QByteArrayView data)
{
    for (qsizetype at = 0; at < data.size() && m_verdict == Verdict::Reading;) {
        qsizetype end = at;
        while (end < data.size() && !isLineEnd(data[end]))
            ++end;
        if (m_line.size() < kKeptLineStart)
            m_line.append(data.sliced(at, std::min(end - at, kKeptLineStart - m_line.size())));
        if (end == data.size())
            break;
        lineEnded();
        at = end + 1;
    }
    return m_verdict;
}

MasterPlaylistCheck::Verdict MasterPlaylistCheck::end()
{
    if (m_verdict == Verdict::Reading)
        lineEnded();
    if (m_verdict == Verdict::Reading)
        m_verdict = Verdict::NotRefused;
    return m_verdict;
}

void MasterPlaylistCheck::lineEnded()
{
    const QByteArray line = std::exchange(m_line, {});
    if (m_firstLine) {
        // Blank lines and a byte-order mark before the header are let pass: the engine decides
        // what they mean.
        QByteArrayView header = QByteArrayView(line).trimmed();
        if (header.startsWith(kByteOrderMark))
            header = header.sliced(kByteOrderMark.size());
        if (header.isEmpty())
            return;
        m_firstLine = false;
        if (!header.startsWith(kHeader))
            m_verdict = Verdict::NotRefused;
        return;
    }
    if (line.startsWith("#EXT-X-STREAM-INF:") || line.startsWith("#EXT-X-MEDIA:")) {
        if (++m_streams > m_allowed)
            m_verdict = Verdict::Refused;
    }
}
