#include "network/BoundedImageReader.h"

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

} // namespace

BoundedImageReader::BoundedImageReader(QIODevice* device, const QSize& box)
    : m_reader(device)
    , m_box(box)
{
    m_reader.setAutoTransform(true);
    const QSize stored = m_reader.size();
    if (!stored.isValid())
        return; // decoded whole, then bounded (read())
    const bool turned = turnedQuarter(m_reader.transformation());
    m_sourceSize = turned ? stored.transposed() : stored;
    const QSize decoded = decodedSize(m_sourceSize, box);
    if (decoded.isEmpty())
        m_tooLarge = true;
    else if (decoded != m_sourceSize)
        m_reader.setScaledSize(turned ? decoded.transposed() : decoded);
}

bool BoundedImageReader::canRead() const
{
    return !m_tooLarge && m_reader.canRead();
}

QImage BoundedImageReader::read()
{
    if (m_tooLarge)
        return {};
    QImage image = m_reader.read();
    if (image.isNull())
        return image;
    if (!m_sourceSize.isValid()) {
        // A file that did not say its size was decoded whole; what is handed out is bounded all
        // the same.
        const QSize wanted = decodedSize(image.size(), m_box);
        if (wanted.isEmpty())
            return {};
        if (wanted != image.size())
            image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
