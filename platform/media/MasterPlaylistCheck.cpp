/*
 * Reads the reply line by line, keeping each line's first bytes across pieces so that a line split
 * between two feeds is judged whole. The first non-blank line decides whether the reply is a
 * playlist; later lines count stream tags. end() closes a last unterminated line.
 */
#include "media/MasterPlaylistCheck.h"

#include <algorithm>
#include <utility>

namespace {

// Longer than every tag looked for.
constexpr qsizetype kKeptLineStart = 32;

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r' || c == '\0';
}

}  // namespace

MasterPlaylistCheck::Verdict MasterPlaylistCheck::feed(QByteArrayView data)
{
    for (qsizetype at = 0; at < data.size() && m_verdict == Verdict::Reading;) {
        qsizetype end = at;
        while (end < data.size() && !isLineEnd(data[end]))
            ++end;
        // At most 32 bytes are kept: with 30 already kept, a later piece adds at most 2.
        if (m_line.size() < kKeptLineStart)
            m_line.append(data.sliced(at, std::min(end - at, kKeptLineStart - m_line.size())));
        // No line end in this piece: the line goes on in the next feed.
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
        if (header.startsWith("\xEF\xBB\xBF"))
            header = header.sliced(3);
        if (header.isEmpty())
            return;
        m_firstLine = false;
        if (!header.startsWith("#EXTM3U"))
            m_verdict = Verdict::NotRefused;
        return;
    }
    if (line.startsWith("#EXT-X-STREAM-INF:") || line.startsWith("#EXT-X-MEDIA:")) {
        // The 65th tag refuses the reply. A "\r\n" ends a line and then an empty one, which
        // matches nothing.
        if (++m_streams > mostStreams)
            m_verdict = Verdict::Refused;
    }
}
