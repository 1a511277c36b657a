#include "base/Resources.h"

#include "YarroTest.h"

#include <QGuiApplication>
#include <QImage>

namespace {

class ResourcesTest : public YarroTest {};

TEST_F(ResourcesTest, ImagesForOneViewAreDrawnAtItsSizeAndNotKept)
{
    // Kept images come at the artwork's own size, the same pixmap each time.
    const QPixmap kept = Resources::image("donghuax08.jpg");
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept.size(), QSize(1334, 750));
    EXPECT_EQ(Resources::image("donghuax08.jpg").cacheKey(), kept.cacheKey());

    const qreal ratio = qGuiApp->devicePixelRatio();
    const QPixmap shown = Resources::image("donghuax08.jpg", QSizeF(667, 375));
    EXPECT_EQ(shown.size(), (QSizeF(667, 375) * ratio).toSize());
    EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(667, 375));
    EXPECT_NE(Resources::image("donghuax08.jpg", QSizeF(667, 375)).cacheKey(), shown.cacheKey());
    // The same picture, only smaller: the centre and a corner match the artwork's own rendering.
    const QImage small = shown.toImage();
    const QImage large = kept.toImage();
    for (const QPointF at : {QPointF(0.5, 0.48), QPointF(0.02, 0.02)}) {
        const QColor a = small.pixelColor(int(at.x() * small.width()), int(at.y() * small.height()));
        const QColor b = large.pixelColor(int(at.x() * large.width()), int(at.y() * large.height()));
        EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 12);
    }
    EXPECT_TRUE(Resources::image("no-such-image", QSizeF(10, 10)).isNull());
}

} // namespace
