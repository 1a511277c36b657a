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

}  // namespace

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
        return rest.size() < kHeader.size() && kHeader.startsWith(rest) ? Kind::Undecided : Kind::Other;
    }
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
