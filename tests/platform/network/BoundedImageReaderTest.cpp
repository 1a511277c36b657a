#include "HugePoster.h"
#include "YarroTest.h"
#include "network/BoundedImageReader.h"
#include "window/DisplayScale.h"
#include "window/Screen.h"
#include "window/Window.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Plain pictures of side x side pixels, small to make and small as files, whose headers tell
// their size: one bit a pixel in PNG, grey in JPEG (which decodes straight to an eighth of its
// size, so the toolkit's own limit on a whole picture does not stop it).
QByteArray monochromePng(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(1);
    return encoded(image, "PNG");
}

QByteArray greyJpeg(int side)
{
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(128);
    return encoded(image, "JPEG");
}

// A one-bit PNG of side x side pixels of noise: a file as large as its pixels (side² / 8 bytes),
// so that reading the picture and reading its header differ by megabytes.
QByteArray noisyMonochromePng(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    quint32 state = 12345;
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = uchar(state >> 24);
        }
    }
    return encoded(image, "PNG");
}

// A file in memory that counts the bytes given to whoever reads it. Not a QBuffer: the toolkit's
// JPEG reader takes a QBuffer's bytes straight from its memory, past any count.
class CountingFile : public QIODevice
{
public:
    explicit CountingFile(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return m_data.size(); }
    qint64 taken = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_data.size() - pos());
        if (count <= 0)
            return count < 0 ? -1 : 0;
        memcpy(data, m_data.constData() + pos(), size_t(count));
        taken += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
};

class BoundedImageReaderTest : public YarroTest {};

TEST_F(BoundedImageReaderTest, APictureIsReadAtTheSmallestSizeThatCoversItsBox)
{
    struct Case
    {
        QSize source;
        QSize box;
        QSize expected;
        const char* what;
    };
    const Case cases[] = {
        {{5600, 5600}, {240, 336}, {336, 336}, "a square poster in a tall place"},
        {{5600, 2800}, {240, 336}, {672, 336}, "a wide one: its height covers the place"},
        {{2800, 5600}, {336, 240}, {336, 672}, "a tall one in a wide place"},
        {{300, 420}, {600, 840}, {300, 420}, "a small one comes at its own size"},
        {{300, 420}, {300, 300}, {300, 420}, "one just large enough too"},
        {{5600, 5600}, {}, {4096, 4096}, "without a place: no side past the longest"},
        {{16000, 1000}, {240, 336}, {4096, 256}, "a long strip: no side past the longest"},
        {{5792, 5792}, {240, 336}, {336, 336}, "as many pixels as are read"},
        {{5793, 5793}, {240, 336}, {}, "more pixels than are read"},
        {{0, 0}, {240, 336}, {}, "nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundedImageReader::decodedSize(c.source, c.box), c.expected) << c.what;
}

TEST_F(BoundedImageReaderTest, AHugePngComesAtTheSizeOfItsPlaceWithItsPictureWhole)
{
    QSize source;
    const QImage image = BoundedImageReader::read(hugePosterPng(), QSize(240, 336), &source);
    EXPECT_EQ(source, QSize(hugePosterSide, hugePosterSide));
    ASSERT_EQ(image.size(), QSize(336, 336));
    for (const QPointF at : {QPointF(0.2, 0.2), QPointF(0.8, 0.2), QPointF(0.2, 0.8), QPointF(0.8, 0.8)}) {
        const QPoint pixel(int(at.x() * image.width()), int(at.y() * image.height()));
        EXPECT_EQ(image.pixelColor(pixel), hugePosterColourAt(at)) << at.x() << "," << at.y();
    }
    // In the format a pixmap is made of without a conversion on the interface thread.
    EXPECT_EQ(image.format(), QImage::Format_RGB32);

    // Read from a device as from bytes.
    QByteArray bytes = hugePosterPng();
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    BoundedImageReader reader(&buffer, QSize(100, 50));
    EXPECT_EQ(reader.read().size(), QSize(100, 100));
    EXPECT_EQ(reader.sourceSize(), QSize(hugePosterSide, hugePosterSide));
}

TEST_F(BoundedImageReaderTest, APictureOfTooManyPixelsIsNotReadAtAll)
{
    struct Case
    {
        QByteArray file;
        QSize box;
        QSize expected; // empty: not read
        const char* what;
    };
    const Case cases[] = {
        {monochromePng(5600), QSize(100, 100), QSize(100, 100), "PNG of 5600 x 5600"},
        {monochromePng(6000), QSize(100, 100), QSize(), "PNG of 6000 x 6000"},
        {greyJpeg(5600), QSize(100, 100), QSize(100, 100), "JPEG of 5600 x 5600"},
        {greyJpeg(6000), QSize(100, 100), QSize(), "JPEG of 6000 x 6000"},
        {greyJpeg(6000), QSize(), QSize(), "JPEG of 6000 x 6000, without a place"},
        {QByteArray("not a picture"), QSize(100, 100), QSize(), "no picture"},
    };
    for (const Case& c : cases) {
        const QImage image = BoundedImageReader::read(c.file, c.box);
        EXPECT_EQ(image.isNull(), c.expected.isEmpty()) << c.what;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(image.size(), c.expected) << c.what;
        }
    }
}

// A picture of too many pixels is refused from its header: the reader takes no more of the file
// than the header, whatever the picture's size and the place it is meant for.
TEST_F(BoundedImageReaderTest, APictureOfTooManyPixelsIsRefusedFromItsHeader)
{
    struct Case
    {
        QByteArray file;
        QSize box;
        bool read;
        const char* what;
    };
    const Case cases[] = {
        {noisyMonochromePng(6000), QSize(100, 100), false, "PNG of 6000 x 6000"},
        {noisyMonochromePng(6000), QSize(), false, "PNG of 6000 x 6000, without a place"},
        {greyJpeg(6000), QSize(100, 100), false, "JPEG of 6000 x 6000"},
        {noisyMonochromePng(5600), QSize(100, 100), true, "PNG of 5600 x 5600"},
        {greyJpeg(5600), QSize(100, 100), true, "JPEG of 5600 x 5600"},
    };
    constexpr qint64 header = 64 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.file.size(), 4 * header) << "a file much larger than any header";
        CountingFile file(c.file);
        BoundedImageReader reader(&file, c.box);
        const QImage image = reader.read();
        EXPECT_EQ(image.isNull(), !c.read);
        if (c.read) {
            EXPECT_GE(file.taken, c.file.size()) << "read whole";
        } else {
            EXPECT_LT(file.taken, header) << "of " << c.file.size() << " bytes";
        }
    }
}

// A photograph-like JPEG of 64 x 64 pixels (noise, so that most of the file is picture data: a
// file cut short anywhere past its headers still decodes, as its top rows over grey), baseline or
// progressive.
QByteArray noisyJpeg(bool progressive)
{
    QImage image(64, 64, QImage::Format_RGB32);
    quint32 state = 777;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xff000000u | (state >> 8));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// jpeg with a segment of the application's own after its start marker, holding bytes that read as
// an end-of-image marker (as a thumbnail's end in a camera's data does).
QByteArray withEndMarkerInASegment(const QByteArray& jpeg)
{
    const QByteArray payload = QByteArray("thumb\xFF\xD9", 7) + QByteArray(20, 'x');
    QByteArray segment("\xFF\xE1", 2);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// The smallest GIF: one pixel, a colour table of two, a graphic control extension, the image.
const QByteArray onePixelGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
                             "\x21\xF9\x04\x01\x00\x00\x00\x00"
                             "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                             43);

// A JPEG or GIF cut short decodes, as the start of its picture over grey: such a file is not read,
// whether it comes in memory or from a file, while a whole one is (also with bytes after its end).
TEST_F(BoundedImageReaderTest, APictureCutShortIsNotRead)
{
    const QByteArray baseline = noisyJpeg(false);
    const QByteArray progressive = noisyJpeg(true);
    const QByteArray marked = withEndMarkerInASegment(baseline);
    ASSERT_FALSE(QImage::fromData(marked).isNull());
    ASSERT_FALSE(QImage::fromData(onePixelGif).isNull());
    // What the toolkit's decoder alone makes of a JPEG cut to two thirds: a picture.
    ASSERT_FALSE(QImage::fromData(baseline.left(baseline.size() * 2 / 3)).isNull());
    struct Case
    {
        const char* what;
        QByteArray file;
        bool read;
    };
    const Case cases[] = {
        {"JPEG", baseline, true},
        {"JPEG with bytes after its end", baseline + QByteArray(100, '\0'), true},
        {"JPEG without the last byte", baseline.chopped(1), false},
        {"JPEG without its end marker", baseline.chopped(2), false},
        {"JPEG cut to nine tenths", baseline.left(baseline.size() * 9 / 10), false},
        {"JPEG cut to two thirds", baseline.left(baseline.size() * 2 / 3), false},
        {"progressive JPEG", progressive, true},
        {"progressive JPEG cut to nine tenths", progressive.left(progressive.size() * 9 / 10), false},
        {"JPEG with an end marker in a segment", marked, true},
        {"the same cut to nine tenths", marked.left(marked.size() * 9 / 10), false},
        {"GIF", onePixelGif, true},
        {"GIF without its trailer", onePixelGif.chopped(1), false},
        {"GIF cut in its image", onePixelGif.chopped(4), false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(!BoundedImageReader::read(c.file, QSize(32, 32)).isNull(), c.read) << "in memory";
        const QString path = folder.filePath("picture");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        EXPECT_EQ(!BoundedImageReader::read(path, QSize(32, 32)).isNull(), c.read) << "from a file";
    }
}

// A JPEG's segments follow one another by their lengths: one cut where a segment ends, or in the
// marker that begins one (its length not all there), ends before the picture's end all the same.
// Here a progressive JPEG with a comment after its first scan (as editors write them): cut
// anywhere from there on, the toolkit's decoder alone shows it, its first scan over grey; it is not
// read, in memory or from a file.
TEST_F(BoundedImageReaderTest, AJpegCutAtOrJustAfterTheStartOfASegmentIsNotRead)
{
    const QByteArray progressive = noisyJpeg(true);
    // The table that follows the first scan; the comment goes before it.
    const qsizetype table = progressive.indexOf("\xFF\xC4", progressive.indexOf("\xFF\xDA"));
    ASSERT_GT(table, 0);
    const QByteArray comment("\xFF\xFE\x00\x07hello", 9);
    const QByteArray jpeg = progressive.left(table) + comment + progressive.mid(table);
    const qsizetype tableEnd = table + comment.size() + 2 + ((quint8(jpeg[table + 11]) << 8) | quint8(jpeg[table + 12]));
    ASSERT_TRUE(jpeg.mid(tableEnd).startsWith("\xFF\xDA")) << "the next scan follows the table";
    ASSERT_FALSE(BoundedImageReader::read(jpeg, QSize(32, 32)).isNull()) << "whole, it is read";
    struct Case
    {
        const char* what;
        qsizetype length;
    };
    const Case cases[] = {
        {"at the end of the first scan", table},
        {"after the comment's 0xFF", table + 1},
        {"after the comment's marker", table + 2},
        {"in the comment's length", table + 3},
        {"in the comment", table + 6},
        {"at the end of the comment", table + comment.size()},
        {"at the end of the table after it", tableEnd},
        {"after the next scan's header", tableEnd + 10},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray cut = jpeg.left(c.length);
        ASSERT_FALSE(QImage::fromData(cut).isNull()) << "the toolkit alone would show it";
        EXPECT_TRUE(BoundedImageReader::read(cut, QSize(32, 32)).isNull()) << "in memory";
        const QString path = folder.filePath("picture");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(cut);
        file.close();
        EXPECT_TRUE(BoundedImageReader::read(path, QSize(32, 32)).isNull()) << "from a file";
    }
}

// A place is measured at the largest scale the window can take on its screen: maximizing the
// window needs no new pictures, and a window drawn at a scale above that still gets pictures as
// sharp as it draws.
TEST_F(BoundedImageReaderTest, APlaceIsMeasuredAtTheLargestScaleTheWindowCanTake)
{
    Window* w = window();
    QScreen* screen = w->windowHandle()->screen();
    const auto restoreScale = qScopeGuard([screen] { DisplayScale::restore(screen); });
    const QSizeF canvas = Screen::landscapeSize();
    const QSizeF screenPixels = QSizeF(screen->geometry().size()) * screen->devicePixelRatio();
    const qreal filling = Window::fittingScale(screenPixels, canvas);
    const QSizeF poster(100, 140);

    DisplayScale::set(w->windowHandle(), 1.0);
    const QSize atOne = BoundedImageReader::pixelsFor(poster);
    DisplayScale::set(w->windowHandle(), filling);
    EXPECT_EQ(BoundedImageReader::pixelsFor(poster), atOne) << "the window made as large as its screen allows";
    EXPECT_EQ(atOne, QSize(int(std::ceil(100 * std::max(1.0, filling))), int(std::ceil(140 * std::max(1.0, filling)))));

    DisplayScale::set(w->windowHandle(), 2.5);
    EXPECT_EQ(BoundedImageReader::pixelsFor(poster), QSize(250, 350));
    const int side = int(std::ceil(canvas.width() * 2.5));
    EXPECT_EQ(BoundedImageReader::largestPicture(), QSize(side, side));
    EXPECT_EQ(BoundedImageReader::pixelsFor(QSizeF()), QSize(side, side)) << "a place not laid out yet";
    EXPECT_EQ(BoundedImageReader::pixelsFor(canvas * 3), QSize(side, side)) << "a place larger than the window";
}

} // namespace
