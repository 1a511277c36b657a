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

TEST_F(ResourcesTest, ArtworkDrawnForOneRatioIsDrawnAgainWhenTheRatioChanges)
{
    // A view keeps painting the picture it was last handed, which was drawn for the ratio before
    // when the window's scale changes.
    for (const char* name : {"btn_back", "icon_all_nor"}) {
        SCOPED_TRACE(name);
        const QPixmap plain = Resources::image(name);
        ASSERT_FALSE(plain.isNull());
        const QSizeF points = plain.deviceIndependentSize();
        QPixmap shown = plain;
        for (const qreal ratio : {2.0, 3.0, 1.5, 2.0}) {
            shown = Resources::forRatio(shown, ratio);
            EXPECT_EQ(shown.devicePixelRatio(), ratio);
            EXPECT_EQ(shown.size(), (points * ratio).toSize());
            EXPECT_EQ(Resources::forRatio(shown, ratio).cacheKey(), shown.cacheKey()) << "kept for its ratio";
        }
    }
    // Other pictures come back as they are.
    QPixmap other(10, 10);
    other.fill(Qt::red);
    EXPECT_EQ(Resources::forRatio(other, 2).cacheKey(), other.cacheKey());
}

} // namespace
