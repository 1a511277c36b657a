#include "GifFixture.h"

namespace {
void put16(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// LZW with a minimum code size of 2: every pixel is sent as a clear code followed by the pixel's
// literal, so the table never grows and every code stays 3 bits wide.
QByteArray lzwPixels(int index, int count)
{
    constexpr int clear = 4;
    constexpr int end = 5;
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    const auto putCode = [&](int code) {
        buffer |= quint32(code) << bits;
        bits += 3;
        while (bits >= 8) {
            bytes.append(char(buffer & 0xff));
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (int i = 0; i < count; ++i) {
        putCode(clear);
        putCode(index);
    }
    putCode(end);
    if (bits > 0)
        bytes.append(char(buffer & 0xff));
    return bytes;
}
} // namespace

QByteArray makeGif(const QList<QColor>& frameColors, int width, int height, int delayCs)
{
    QByteArray out("GIF89a");
    put16(out, width);
    put16(out, height);
    out.append(char(0xF1)); // global colour table of 4 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QColor c = i < frameColors.size() ? frameColors.at(i) : QColor(Qt::black);
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    out.append(QByteArray::fromHex("21FF0B"));
    out.append("NETSCAPE2.0");
    out.append(QByteArray::fromHex("03010000"));
    out.append(char(0));
    for (int f = 0; f < frameColors.size() && f < 4; ++f) {
        out.append(QByteArray::fromHex("21F904"));
        out.append(char(0x04)); // leave the frame in place
        put16(out, delayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, width);
        put16(out, height);
        out.append(char(0));
        out.append(char(2)); // minimum code size
        const QByteArray data = lzwPixels(f, width * height);
        for (qsizetype pos = 0; pos < data.size(); pos += 255) {
            const QByteArray block = data.mid(pos, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}
