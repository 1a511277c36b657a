#include "YarroTest.h"
#include "views/ScaledPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstdlib>
#include <functional>

class ScaledPictureTest : public YarroTest {};

namespace {

// A picture whose every pixel tells where it lies: red grows to the right, green downwards.
QPixmap ramp(QSize size, int blue = 0)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(255 * x / (size.width() - 1), 255 * y / (size.height() - 1), blue));
    return QPixmap::fromImage(image);
}

// Black and white squares of 10 pixels.
QPixmap checker(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x / 10 + y / 10) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return QPixmap::fromImage(image);
}

// A canvas of size points at the ratio, grey, with the painter's hints of the views.
QImage canvas(QSize size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::gray);
    return image;
}

using Draw = std::function<void(QPainter&, const QRectF&, const QPixmap&)>;

QImage drawn(QSize size, qreal ratio, const QTransform& world, const QRectF& target, const QPixmap& picture,
             const Draw& draw, const QPainterPath& clip = {})
{
    QImage image = canvas(size, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setWorldTransform(world);
    if (!clip.isEmpty())
        painter.setClipPath(clip);
    draw(painter, target, picture);
    painter.end();
    return image;
}

void byQPainter(QPainter& painter, const QRectF& target, const QPixmap& picture)
{
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

// The largest difference of a channel between two pictures, over the pixels where both show
// something other than the grey canvas at least one pixel in from any edge of it (edges blend
// differently), and how many pixels differ in whether they show the picture at all.
struct Comparison
{
    int largest = 0;
    int coverDiffers = 0;
};

Comparison compare(const QImage& a, const QImage& b)
{
    const auto grey = [](const QImage& image, int x, int y) { return image.pixel(x, y) == QColor(Qt::gray).rgba(); };
    const auto inner = [&](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (grey(image, x + dx, y + dy))
                    return false;
        return true;
    };
    Comparison c;
    for (int y = 1; y < a.height() - 1; ++y)
        for (int x = 1; x < a.width() - 1; ++x) {
            if (grey(a, x, y) != grey(b, x, y) && (inner(a, x, y) || inner(b, x, y)))
                ++c.coverDiffers;
            if (!inner(a, x, y) || !inner(b, x, y))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            c.largest = std::max({c.largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
        }
    return c;
}

} // namespace

// A picture drawn by way of its copy lands where QPainter would draw it, as QPainter would draw
// it, at every size and ratio, moved by parts of a pixel, clipped as the painter clips; turned, it
// is drawn as QPainter draws it.
TEST_F(ScaledPictureTest, DrawsWhatThePainterWouldWhereItWould)
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(12, 22, 80, 120), 20, 20);
    struct Case
    {
        const char* name;
        qreal ratio;
        QSize picture;
        QTransform world;
        QRectF target;
        QPainterPath clip;
    };
    const Case cases[] = {
        {"smaller, ratio 1", 1, {300, 420}, QTransform::fromTranslate(10.3, 20.6), {0, 0, 100, 140}, {}},
        {"a pixel smaller, ratio 2", 2, {235, 329}, QTransform::fromTranslate(3.25, 7.75), {0, 0, 117, 164}, {}},
        {"larger, ratio 2", 2, {240, 320}, QTransform(), {5, 5, 123, 164}, {}},
        {"scaled by the view", 1, {300, 420}, QTransform::fromScale(0.5, 0.5), {40, 40, 200, 280}, {}},
        {"clipped to rounded corners", 2, {300, 420}, QTransform(), {10, 20, 100, 140}, rounded},
        {"its own size, ratio 2", 2, {200, 280}, QTransform::fromTranslate(8.5, 8.5), {0, 0, 100, 140}, {}},
        {"turned", 1, {300, 420}, QTransform().translate(150, 20).rotate(90), {0, 0, 100, 140}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap picture = ramp(c.picture);
        const QImage expected = drawn({200, 200}, c.ratio, c.world, c.target, picture, byQPainter, c.clip);
        const QImage shown = drawn({200, 200}, c.ratio, c.world, c.target, picture, ScaledPicture::draw, c.clip);
        const Comparison difference = compare(expected, shown);
        // Half a pixel of the steepest ramp, and the filters' own rounding.
        EXPECT_LE(difference.largest, 16);
        EXPECT_EQ(difference.coverDiffers, 0);
    }
}

// The copy is the picture's at its size: another picture, or the same at another size, is drawn
// as it is, never from the copy made before.
TEST_F(ScaledPictureTest, ACopyServesOnlyItsPictureAtItsSize)
{
    const QPixmap first = ramp({300, 420}, 0);
    const QPixmap second = ramp({300, 420}, 255);
    const QImage shown = drawn({200, 200}, 2, {}, {0, 0, 100, 140}, first, ScaledPicture::draw);
    EXPECT_EQ(qBlue(shown.pixel(100, 100)), 0);
    const QImage other = drawn({200, 200}, 2, {}, {0, 0, 100, 140}, second, ScaledPicture::draw);
    EXPECT_EQ(qBlue(other.pixel(100, 100)), 255);
    // Squares made grey by a small copy come out whole again at a larger size.
    const QPixmap squares = checker({300, 420});
    drawn({200, 200}, 2, {}, {0, 0, 10, 14}, squares, ScaledPicture::draw);
    const QImage larger = drawn({200, 200}, 2, {}, {0, 0, 150, 190}, squares, ScaledPicture::draw);
    const Comparison difference = compare(larger, drawn({200, 200}, 2, {}, {0, 0, 150, 190}, squares, byQPainter));
    EXPECT_EQ(difference.coverDiffers, 0);
    EXPECT_LE(difference.largest, 64);
}
