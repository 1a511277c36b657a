#include "media/proxy/ContentDecoder.h"

#include <zlib.h>

ContentDecoder::Coding ContentDecoder::codingOf(QByteArrayView contentEncoding)
{
    const QByteArrayView coding = contentEncoding.trimmed();
    if (coding.isEmpty() || coding.compare("identity", Qt::CaseInsensitive) == 0)
        return Coding::Plain;
    if (coding.compare("gzip", Qt::CaseInsensitive) == 0 || coding.compare("x-gzip", Qt::CaseInsensitive) == 0 ||
        coding.compare("deflate", Qt::CaseInsensitive) == 0)
        return Coding::Compressed;
    return Coding::Unreadable;
}

ContentDecoder::ContentDecoder() : m_stream(std::make_unique<z_stream_s>()), m_header(std::make_unique<gz_header_s>())
{
    start(false);
}

ContentDecoder::~ContentDecoder()
{
    inflateEnd(m_stream.get());
}

bool ContentDecoder::start(bool raw)
{
    if (m_raw != raw)
        inflateEnd(m_stream.get());
    *m_stream = {};
    m_raw = raw;
    // zlib's own stream and gzip's are told apart by their headers; a raw one has none.
    if (inflateInit2(m_stream.get(), raw ? -MAX_WBITS : MAX_WBITS + 32) != Z_OK)
        return false;
    // Whether a gzip header was read, and nothing of its name, comment or extra field kept.
    *m_header = {};
    return raw || inflateGetHeader(m_stream.get(), m_header.get()) == Z_OK;
}

void ContentDecoder::streamEnded()
{
    // zlib's own stream and a raw one end the body; a gzip member may be followed by another.
    if (m_raw || m_header->done != 1) {
        m_ended = true;
        return;
    }
    m_betweenMembers = true;
    const QByteArrayView next = QByteArrayView(m_pending).sliced(m_at).first(std::min<qsizetype>(2, m_pending.size() - m_at));
    if (next.isEmpty() || next == QByteArrayView("\x1f\x8b", 2) || next == QByteArrayView("\x1f", 1)) {
        // Another member, or not known yet: taken on as it comes.
        if (next.size() == 2 && inflateReset(m_stream.get()) == Z_OK) {
            *m_header = {};
            inflateGetHeader(m_stream.get(), m_header.get());
            m_firstStream = false;
            m_betweenMembers = false;
        }
        return;
    }
    // Not a member's start: the body ends with the last member, and the rest is dropped.
    m_betweenMembers = false;
    m_ended = true;
}

void ContentDecoder::give(QByteArrayView piece)
{
    if (m_ended)
        return;
    m_pending.append(piece);
    // What comes after a member's end tells whether another follows.
    if (m_betweenMembers)
        streamEnded();
}

bool ContentDecoder::decodeInto(QByteArray& body, qsizetype most)
{
    while (hasPending() && !m_ended && !m_betweenMembers && body.size() < most) {
        const qsizetype before = body.size();
        const qsizetype given = m_pending.size() - m_at;
        body.resize(most);
        m_stream->next_in = reinterpret_cast<Bytef*>(m_pending.data() + m_at);
        m_stream->avail_in = uInt(given);
        m_stream->next_out = reinterpret_cast<Bytef*>(body.data() + before);
        m_stream->avail_out = uInt(most - before);
        const int result = inflate(m_stream.get(), Z_NO_FLUSH);
        body.resize(most - qsizetype(m_stream->avail_out));
        m_at += given - qsizetype(m_stream->avail_in);
        if (result == Z_STREAM_END) {
            streamEnded();
        } else if (result == Z_DATA_ERROR && !m_raw && m_firstStream && m_decoded == 0 && m_stream->total_out == 0) {
            // "deflate" without zlib's header and check, as some servers send it.
            if (!start(true))
                return false;
            m_at = 0;
        } else if (result == Z_BUF_ERROR) {
            break;  // (no progress: never with input and room, as here)
        } else if (result != Z_OK) {
            return false;
        }
    }
    if (m_ended || m_at == m_pending.size()) {
        m_decoded += m_at;
        m_pending.clear();
        m_at = 0;
    }
    return true;
}
