#include "network/BoundedImageReader.h"

#include "base/LibraryOutput.h"
#include "network/PictureEnd.h"
#include "window/Screen.h"
#include "window/Window.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QIODevice>
#include <QScreen>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The pixels of a picture in the format the raster engine draws without converting it, so that
// neither a pixmap made of it nor a paint converts it again on the interface thread.
QImage drawable(QImage image)
{
    if (image.isNull())
        return image;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() == format)
        return image;
    return std::move(image).convertToFormat(format);
}

bool turnedQuarter(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

// Whether the toolkit's reader, asked for a smaller size, would decode the whole picture first and
// scale a 32-bit copy of the whole: its PNG reader does so with palette and grey pictures. Those
// are read whole at their own depth (a byte a pixel at most) and scaled a band at a time instead.
bool decodesWholeToScale(QImageReader& reader)
{
    return reader.format() == "png" && QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() <= 8;
}

// Blocks of this size and more are mapped on their own (mapLargeBlocksOnTheirOwn()).
constexpr int ownMappingBytes = 4 * 1024 * 1024;

// Blocks of ownMappingBytes and more (a picture read whole) are mapped on their own, so that each
// goes back to the system as soon as it is freed, and no heap keeps more than that much free at
// its end. Left to itself, the C library raises the first bound to the largest such block freed
// (up to 32 MB: a picture of 5600 x 5600 at a byte a pixel, or any large block the program freed
// before) and the second to twice that: such pictures then come from the heap of the thread that
// reads them, and each worker that had read a huge one kept tens of megabytes it no longer used.
// Process-wide, set once, before the first picture is read.
void mapLargeBlocksOnTheirOwn()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, ownMappingBytes);
        mallopt(M_TRIM_THRESHOLD, ownMappingBytes);
    });
#endif
}

// picture scaled to size (smoothly: each pixel the average of the pixels it stands for), a band of
// rows at a time, so that no more than a band is ever held in 32 bits a pixel. A band takes half
// of ownMappingBytes at most: its blocks come from the thread's heap and serve band after band,
// where blocks mapped on their own would be zeroed anew for each (a huge poster then took 2.5
// times as long to read).
QImage scaledInBands(const QImage& picture, const QSize& size)
{
    const QImage::Format format = picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (picture.height() <= 0 || size.isEmpty())
        return {};
    QImage scaled(size, format);
    if (scaled.isNull())
        return {};
    constexpr qint64 bandBytes = ownMappingBytes / 2;
    const double rowsPerRow = double(picture.height()) / size.height();
    const int sourceRowsPerBand = int(std::max<qint64>(1, bandBytes / (qint64(picture.width()) * 4)));
    const int rowsPerBand = std::max(1, int(sourceRowsPerBand / rowsPerRow));
    for (int first = 0; first < size.height(); first += rowsPerBand) {
        const int last = std::min(size.height(), first + rowsPerBand);
        const int top = std::min(picture.height() - 1, int(std::floor(first * rowsPerRow)));
        const int bottom = std::max(top + 1, std::min(picture.height(), int(std::ceil(last * rowsPerRow))));
        const QImage band = picture.copy(0, top, picture.width(), bottom - top)
                                .convertToFormat(format)
                                .scaled(size.width(), last - first, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < band.height(); ++y)
            memcpy(scaled.scanLine(first + y), band.constScanLine(y), size_t(band.bytesPerLine()));
    }
    return scaled;
}

// Gives back to the system the free memory the heaps still hold after a picture was read whole and
// scaled (the blocks of its bands among it).
void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

BoundedImageReader::BoundedImageReader(QIODevice* device, const QSize& box)
    : m_reader(device)
    , m_box(box)
{
    // A decoder's complaints about the file go to the log, not straight to standard error.
    const LibraryOutput::Quiet quiet;
    mapLargeBlocksOnTheirOwn();
    m_reader.setAutoTransform(true);
    const QSize stored = m_reader.size();
    if (stored.isValid()) {
        const bool turned = turnedQuarter(m_reader.transformation());
        m_sourceSize = turned ? stored.transposed() : stored;
        const QSize decoded = decodedSize(m_sourceSize, box);
        if (decoded.isEmpty()) {
            m_unreadable = true;
            return;
        }
        if (decodesWholeToScale(m_reader))
            m_scaledAfterReading = true;
        else if (decoded != m_sourceSize)
            m_reader.setScaledSize(turned ? decoded.transposed() : decoded);
    }
    // (A file that does not say its size is read whole, then bounded: read().) A picture cut short
    // would come as its start over grey: it is not read at all.
    if (PictureEnd::isCutShort(device))
        m_unreadable = true;
}

bool BoundedImageReader::canRead() const
{
    const LibraryOutput::Quiet quiet;
    return !m_unreadable && m_reader.canRead();
}

QImage BoundedImageReader::read()
{
    if (m_unreadable)
        return {};
    const LibraryOutput::Quiet quiet;
    QImage image = m_reader.read();
    if (image.isNull())
        return image;
    if (m_scaledAfterReading || !m_sourceSize.isValid()) {
        // Read whole (a file that did not say its size, too); what is handed out is bounded all
        // the same.
        const QSize wanted = decodedSize(image.size(), m_box);
        if (wanted.isEmpty())
            return {};
        if (wanted != image.size()) {
            const bool large = image.sizeInBytes() >= ownMappingBytes;
            image = scaledInBands(image, wanted);
            if (large)
                returnFreedMemory();
        }
    }
    return drawable(std::move(image));
}

QImage BoundedImageReader::read(const QByteArray& data, const QSize& box, QSize* sourceSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    BoundedImageReader reader(&buffer, box);
    QImage image = reader.read();
    if (sourceSize)
        *sourceSize = reader.sourceSize().isValid() || image.isNull() ? reader.sourceSize() : image.size();
    return image;
}

QImage BoundedImageReader::read(const QString& path, const QSize& box)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return BoundedImageReader(&file, box).read();
}

QSize BoundedImageReader::decodedSize(const QSize& source, const QSize& box)
{
    if (source.isEmpty() || qint64(source.width()) * source.height() > maximumSourcePixels)
        return {};
    double scale = 1.0;
    if (!box.isEmpty())
        scale = std::max(double(box.width()) / source.width(), double(box.height()) / source.height());
    scale = std::min(scale, double(longestSide) / std::max(source.width(), source.height()));
    if (scale >= 1.0)
        return source;
    return QSize(std::max(1, int(std::lround(source.width() * scale))),
                 std::max(1, int(std::lround(source.height() * scale))));
}

qreal BoundedImageReader::largestScale()
{
    const QSizeF canvas = Screen::landscapeSize();
    qreal scale = 1.0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QSizeF pixels = QSizeF(screen->geometry().size()) * ratio;
        scale = std::max({scale, ratio, Window::fittingScale(pixels, canvas),
                          Window::fittingScale(pixels, canvas.transposed())});
    }
    return scale;
}

QSize BoundedImageReader::largestPicture()
{
    return pixelsFor(QSizeF());
}

QSize BoundedImageReader::pixelsFor(const QSizeF& points)
{
    const qreal scale = largestScale();
    const QSizeF canvas = Screen::landscapeSize();
    const int side = int(std::min<double>(std::ceil(std::max(canvas.width(), canvas.height()) * scale), longestSide));
    const QSize largest(side, side);
    if (points.isEmpty())
        return largest;
    return QSize(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale))).boundedTo(largest);
}
