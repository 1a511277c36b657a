/*
 * Builds the poster lazily, once per process, as a four-colour indexed image saved as PNG into
 * memory. hugePosterColourAt maps fractional points back to the painted quarters, so a scaled
 * rendering can be checked against the source.
 */
#include "HugePoster.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <cstring>

namespace {
const QColor quarters[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
}

QByteArray hugePosterPng()
{
    static const QByteArray png = [] {
        // Indexed: the picture takes 31 MB while it is made, not 125.
        QImage image(hugePosterSide, hugePosterSide, QImage::Format_Indexed8);
        image.setColorCount(4);
        for (int i = 0; i < 4; ++i)
            image.setColor(i, quarters[i].rgb());
        const int half = hugePosterSide / 2;
        for (int y = 0; y < hugePosterSide; ++y) {
            uchar* line = image.scanLine(y);
            // Each row's left half takes index 0 above row 2800 and 2 below it; the right half
            // takes 1 or 3 in the same way.
            memset(line, y < half ? 0 : 2, half);
            memset(line + half, y < half ? 1 : 3, hugePosterSide - half);
        }
        // The fixed seed makes the noise, and so the PNG bytes, the same on every run.
        QRandomGenerator random(7);
        const int patch = 440;
        // With half = 2800 and patch = 440, the noise covers rows and columns 2580 to 3019.
        for (int y = half - patch / 2; y < half + patch / 2; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = half - patch / 2; x < half + patch / 2; ++x)
                line[x] = uchar(random.bounded(4));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

QColor hugePosterColourAt(QPointF fraction)
{
    // For example, (0.75, 0.25): y < 0.5 adds 0 and x ≥ 0.5 adds 1, giving index 1, green.
    return quarters[(fraction.y() < 0.5 ? 0 : 2) + (fraction.x() < 0.5 ? 0 : 1)];
}
