/*
 * Paints a PNG picture for a title and a picture kind without reading anything from disk. png
 * derives a 32-bit seed from the title's MD5 digest, picks a hue and shape placement from it, and
 * draws a gradient, four translucent circles and a dark hill shape. It then writes the title in a
 * size and area that depend on the kind, except for tiles. sizeOf fixes each kind's pixel size.
 * kindNamed maps the lower-case kind names to the enum.
 */
#include "ArtworkPainter.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A stable number from the title, for the colours and shapes.
quint32 seedOf(const QString& title)
{
    // MD5 is used here only to spread titles over seeds; the first four digest bytes, read
    // big-endian, become the seed.
    const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Md5);
    return quint32(quint8(digest[0])) << 24 | quint32(quint8(digest[1])) << 16 | quint32(quint8(digest[2])) << 8
        | quint32(quint8(digest[3]));
}

// The painter must end before the image is saved, or the image is still being painted when it is
// written.
QByteArray encoded(QImage& image, QPainter& painter)
{
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The last return is reached only for a value outside the enumerators, and it falls back to the
// poster size.
QSize ArtworkPainter::sizeOf(Kind kind)
{
    switch (kind) {
    case Kind::Poster: return {200, 280};
    case Kind::Shot: return {320, 180};
    case Kind::Banner: return {640, 240};
    case Kind::Logo: return {96, 96};
    case Kind::Tile: return {240, 160};
    case Kind::Notice: return {260, 330};
    }
    return {200, 280};
}

// Matching is exact and case-sensitive. *kind is left untouched when nothing matches.
bool ArtworkPainter::kindNamed(const QString& name, Kind* kind)
{
    static const QList<QPair<QString, Kind>> names = {{"poster", Kind::Poster}, {"shot", Kind::Shot},
                                                      {"banner", Kind::Banner}, {"logo", Kind::Logo},
                                                      {"tile", Kind::Tile}, {"notice", Kind::Notice}};
    for (const auto& [text, value] : names) {
        if (text == name) {
            *kind = value;
            return true;
        }
    }
    return false;
}

QByteArray ArtworkPainter::png(Kind kind, const QString& title)
{
    const QSize size = sizeOf(kind);
    const quint32 seed = seedOf(title);
    // For example, seed 1000 gives hue 280, and the gradient then runs to hue 320 at the far
    // corner, darker.
    const int hue = int(seed % 360);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient field(0, 0, size.width(), size.height());
    field.setColorAt(0, QColor::fromHsv(hue, 170, 230));
    field.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 220, 90));
    painter.fillRect(image.rect(), field);

    // A few soft circles and a horizon line, placed by the seed.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // Each circle reads the seed shifted by another 7 bits, so the four take different radii
        // and places.
        const quint32 part = seed >> (i * 7);
        // The radius is 12, 20, 28 or 36 percent of the height. On a 280-pixel poster with part %
        // 4 == 2 that is 280 × 0.28 = 78.4 pixels.
        const double r = size.height() * (0.12 + 0.08 * (part % 4));
        // The centre lies inside the picture: x is (part % 97)/97 of the width and y is ((part >>
        // 3) % 89)/89 of the height.
        const QPointF centre(size.width() * ((part % 97) / 97.0), size.height() * (((part >> 3) % 89) / 89.0));
        painter.setBrush(QColor::fromHsv((hue + 120 + 50 * i) % 360, 120, 255, 70));
        painter.drawEllipse(centre, r, r);
    }
    QPainterPath hills;
    hills.moveTo(0, size.height() * 0.75);
    hills.cubicTo(size.width() * 0.3, size.height() * 0.55, size.width() * 0.6, size.height() * 0.95, size.width(),
                  size.height() * 0.7);
    hills.lineTo(size.width(), size.height());
    hills.lineTo(0, size.height());
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawPath(hills);

    // The screen draws a tile's label over the picture; every other picture carries its title.
    if (kind == Kind::Tile)
        return encoded(image, painter);
    QFont font;
    font.setBold(true);
    QRect textArea = image.rect().adjusted(8, 8, -8, -8);
    switch (kind) {
    case Kind::Logo:
        font.setPixelSize(20);
        break;
    case Kind::Poster:
        font.setPixelSize(26);
        textArea = QRect(10, size.height() - 90, size.width() - 20, 80);
        break;
    case Kind::Notice:
        // Large, below the middle, as the program's own notice pictures have their words.
        font.setPixelSize(40);
        // For a 260x330 notice the text box starts at y = 198 and is 99 pixels high.
        textArea = QRect(10, size.height() * 6 / 10, size.width() - 20, size.height() * 3 / 10);
        break;
    default:
        font.setPixelSize(30);
        break;
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, title);
    return encoded(image, painter);
}
