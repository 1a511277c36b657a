/*
 * Compresses test bodies with zlib's deflate, choosing gzip, zlib or raw framing by window bits. A
 * body can be fed repeatedly into one stream to make a small input that inflates to a large one.
 */
#include "CompressedBody.h"

#include <zlib.h>

QByteArray CompressedBody::of(const QByteArray& plain, Form form, int times)
{
    z_stream stream{};
    // Window bits plus 16 gives the gzip wrapper, the plain value zlib's, and a negative value raw
    // deflate without header or check.
    const int windowBits = form == Gzip ? MAX_WBITS + 16 : form == Zlib ? MAX_WBITS : -MAX_WBITS;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    char buffer[64 * 1024];
    // With times = 3, the first two passes use Z_NO_FLUSH; the last uses Z_FINISH and loops until
    // Z_STREAM_END, so the stream is closed once.
    for (int i = 0; i < times; ++i) {
        const bool last = i + 1 == times;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
        stream.avail_in = uInt(plain.size());
        int result = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof(buffer);
            result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof(buffer) - stream.avail_out));
        } while (stream.avail_in > 0 || (last && result != Z_STREAM_END));
    }
    deflateEnd(&stream);
    return out;
}

QByteArray CompressedBody::encodingOf(Form form)
{
    return form == Gzip ? "gzip" : "deflate";
}
