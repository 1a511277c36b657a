#include "network/PictureEnd.h"

#include <QBuffer>
#include <QFileDevice>

#include <cstring>

namespace {

quint8 at(QByteArrayView data, qsizetype i)
{
    return quint8(data[i]);
}

// A JPEG: the start-of-image marker, then segments up to the end-of-image marker.
bool jpegCutShort(QByteArrayView data)
{
    qsizetype i = 2;
    while (i < data.size()) {
        // A marker: 0xFF (any number of them), then its code. Stray bytes before it are skipped,
        // as decoders skip them.
        if (at(data, i) != 0xFF) {
            ++i;
            continue;
        }
        while (i < data.size() && at(data, i) == 0xFF)
            ++i;
        if (i >= data.size())
            return true;
        const quint8 code = at(data, i++);
        if (code == 0xD9)
            return false; // end of image
        if (code == 0x00 || code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7))
            continue; // no segment follows
        if (i + 2 > data.size())
            return true;
        const qsizetype length = (qsizetype(at(data, i)) << 8) | at(data, i + 1);
        if (length < 2)
            return true;
        i += length;
        if (code != 0xDA)
            continue;
        // A scan: entropy-coded data up to the next marker (0xFF followed by neither a stuffed
        // 0x00 nor a restart marker).
        for (;;) {
            if (i >= data.size())
                return true;
            const void* found = std::memchr(data.data() + i, 0xFF, size_t(data.size() - i));
            if (!found)
                return true;
            i = static_cast<const char*>(found) - data.data();
            if (i + 1 >= data.size())
                return true;
            const quint8 next = at(data, i + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                i += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
    return true;
}

// Sub-blocks (a length byte, that many bytes) up to the empty one; where they end, or -1 when the
// data ends first.
qsizetype afterSubBlocks(QByteArrayView data, qsizetype i)
{
    while (i < data.size()) {
        const quint8 length = at(data, i);
        i += 1 + length;
        if (length == 0)
            return i;
    }
    return -1;
}

// The size of a colour table a GIF's flags byte announces; 0 when none.
qsizetype colourTable(quint8 flags)
{
    return flags & 0x80 ? 3 * (qsizetype(1) << ((flags & 0x07) + 1)) : 0;
}

// A GIF: its header and screen, then blocks up to the trailer.
bool gifCutShort(QByteArrayView data)
{
    if (data.size() < 13)
        return true;
    qsizetype i = 13 + colourTable(at(data, 10));
    while (i < data.size()) {
        const quint8 kind = at(data, i);
        if (kind == 0x3B)
            return false; // the trailer
        if (kind == 0x21) {
            // An extension: its label, then sub-blocks.
            i = afterSubBlocks(data, i + 2);
        } else if (kind == 0x2C) {
            // An image: its descriptor, its colour table, the code size, then sub-blocks.
            if (i + 10 > data.size())
                return true;
            i = afterSubBlocks(data, i + 10 + colourTable(at(data, i + 9)) + 1);
        } else {
            return true; // not a block of a GIF: what follows is not the picture
        }
        if (i < 0)
            return true;
    }
    return true;
}

} // namespace

bool PictureEnd::isCutShort(QByteArrayView data)
{
    if (data.size() >= 3 && at(data, 0) == 0xFF && at(data, 1) == 0xD8 && at(data, 2) == 0xFF)
        return jpegCutShort(data);
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return gifCutShort(data);
    return false;
}

bool PictureEnd::isCutShort(QIODevice* device)
{
    if (auto* buffer = qobject_cast<QBuffer*>(device))
        return isCutShort(QByteArrayView(buffer->data()));
    auto* file = qobject_cast<QFileDevice*>(device);
    if (!file || file->size() <= 0)
        return false;
    uchar* mapped = file->map(0, file->size());
    if (!mapped)
        return false;
    const bool cut = isCutShort(QByteArrayView(reinterpret_cast<const char*>(mapped), file->size()));
    file->unmap(mapped);
    return cut;
}
