#include "web/engine/OutputLines.h"

namespace {
// Where a piece of at most `most` bytes of text (shorter than text) ends: before the character
// that would be cut.
qsizetype pieceEnd(QByteArrayView text, qsizetype most)
{
    qsizetype end = most;
    // A UTF-8 character takes four bytes at most; its later bytes are 10xxxxxx.
    for (int back = 0; back < 3 && end > 1 && (quint8(text.at(end)) & 0xC0) == 0x80; ++back)
        --end;
    return end;
}
}

OutputLines::OutputLines(Sink lineWritten)
    : m_lineWritten(std::move(lineWritten))
{
}

void OutputLines::handOn(QByteArrayView line)
{
    while (line.size() > longestLine) {
        const qsizetype end = pieceEnd(line, longestLine);
        m_lineWritten(line.first(end).toByteArray());
        line = line.sliced(end);
    }
    m_lineWritten(line.toByteArray());
}

void OutputLines::add(QByteArrayView bytes)
{
    // Only the new bytes can end the line that waits.
    qsizetype search = m_waiting.size();
    m_waiting.append(bytes);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = m_waiting.indexOf('\n', search);
        if (end < 0)
            break;
        const qsizetype length = end > start && m_waiting.at(end - 1) == '\r' ? end - 1 - start : end - start;
        handOn(QByteArrayView(m_waiting).sliced(start, length));
        start = search = end + 1;
    }
    m_waiting.remove(0, start);
    // What waits of a line not ended yet goes on in pieces once it is longer than a piece.
    while (m_waiting.size() > longestLine) {
        const qsizetype end = pieceEnd(m_waiting, longestLine);
        m_lineWritten(m_waiting.first(end));
        m_waiting.remove(0, end);
    }
}
