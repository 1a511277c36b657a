// The image gallery: stack angles, framed pictures, pictures entering one at a time, and the
// explorer a pinch closes.
#include "WCGalleryView.h"

#include "WCGalleryExploreView.h"
#include "WCImageExtensions.h"
#include "YarroTest.h"
#include "views/ImageView.h"
#include "window/Window.h"

#include <QPointer>

namespace {

// Builds a picture filled with one colour; the default RGB32 format has no alpha channel, which
// the border test needs so that it can check that imageWithAlpha adds one.
QImage solid(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

} // namespace

// Each test builds its gallery on the fixture's window in a fixed 200 x 150 frame at (100, 50);
// the loops that build several galleries delete each one themselves.
class WCGalleryViewTest : public YarroTest
{
protected:
    WCGalleryView* makeGallery(const QList<QImage>& images)
    {
        auto* gallery = new WCGalleryView(images, QRectF(100, 50, 200, 150), window());
        return gallery;
    }
};

TEST_F(WCGalleryViewTest, StackTurnsFollowTheDirectionOffsetAndDuration)
{
    WCGalleryView* gallery = makeGallery({});
    struct Case
    {
        int direction;
        double offset;
        double duration;
        qsizetype position;
        bool animated;
        int degrees;
        double seconds;
    };
    // With direction 1 and offset 5, position 2 expects 2 × 5 = 10 degrees. It takes 0.1 s when no
    // duration is set (-1), the set 0.4 s otherwise, and 0 s when not animated. Direction 2
    // mirrors this to -10 degrees and -0.1 s, and direction 7 expects no turn at all.
    const Case cases[] = {
        {1, 5, -1, 0, true, 0, 0.0},    {1, 5, -1, 1, true, 5, 0.05},  {1, 5, -1, 2, true, 10, 0.1},
        {1, 5, -1, 2, false, 10, 0.0},  {1, 5, 0.4, 2, true, 10, 0.4}, {2, 5, -1, 2, true, -10, -0.1},
        {7, 5, -1, 3, true, 0, 0.0},
    };
    for (const Case& c : cases) {
        gallery->setStackRadiusDirection(c.direction);
        gallery->setStackRadiusOffset(c.offset);
        gallery->setAnimationDuration(c.duration);
        const WCGalleryView::StackTurn turn = gallery->stackTurnFor(c.position, c.animated);
        EXPECT_EQ(turn.degrees, c.degrees) << c.direction << " at " << c.position;
        EXPECT_DOUBLE_EQ(turn.duration, c.seconds) << c.direction << " at " << c.position;
    }
}

TEST_F(WCGalleryViewTest, RandomTurnsStayWithinTheOffsetAndAnOffsetBelowOneTurnsNothing)
{
    WCGalleryView* gallery = makeGallery({});
    quint32 next = 0;
    // A counter times a fixed multiplier gives a repeatable sequence, so every run of the test
    // sees the same turns.
    gallery->setRandomSource([&] { return next++ * 2654435761u; });
    gallery->setStackRadiusDirection(3);
    gallery->setStackRadiusOffset(4);
    bool sawNegative = false;
    // With direction 3 and offset 4, the turn at position i must be a whole multiple of i within
    // ±3·i degrees, and position 0 never turns; over the 50 rounds at least one turn must come out
    // negative.
    for (int round = 0; round < 50; ++round) {
        EXPECT_EQ(gallery->stackTurnFor(0, false).degrees, 0);
        for (qsizetype i = 1; i < 5; ++i) {
            const int degrees = gallery->stackTurnFor(i, false).degrees;
            EXPECT_LE(std::abs(degrees), 3 * i);
            EXPECT_EQ(degrees % i, 0);
            sawNegative |= degrees < 0;
        }
    }
    EXPECT_TRUE(sawNegative);
    // No random step fits below one degree: no turn, and no division by zero.
    gallery->setStackRadiusOffset(0.5);
    EXPECT_EQ(gallery->stackTurnFor(3, true).degrees, 0);
}

TEST_F(WCGalleryViewTest, PicturesGetATransparentBorderAndAnAlphaChannel)
{
    const QImage opaque = solid(QSize(10, 10), Qt::red);
    EXPECT_FALSE(WCImageExtensions::hasAlpha(opaque));
    // Adding an alpha channel must keep the pixel colour, here red at the middle pixel.
    const QImage withAlpha = WCImageExtensions::imageWithAlpha(opaque);
    EXPECT_TRUE(WCImageExtensions::hasAlpha(withAlpha));
    EXPECT_EQ(withAlpha.pixelColor(5, 5), QColor(Qt::red));

    // A border of 1 adds one pixel on each side, so 10 + 2 = 12: rows and columns 0 and 11 are
    // fully transparent, and the picture fills pixels 1 to 10.
    const QImage framed = WCImageExtensions::transparentBorderImage(opaque, 1);
    ASSERT_EQ(framed.size(), QSize(12, 12));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(qAlpha(framed.pixel(i, 0)), 0);
        EXPECT_EQ(qAlpha(framed.pixel(i, 11)), 0);
        EXPECT_EQ(qAlpha(framed.pixel(0, i)), 0);
        EXPECT_EQ(qAlpha(framed.pixel(11, i)), 0);
    }
    EXPECT_EQ(framed.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(framed.pixelColor(10, 10), QColor(Qt::red));

    // In an 8 x 6 mask with a border of 2, pixels within two of an edge are 0 and the rest are
    // 255; column 6 is one of the last two columns, so it is 0 while column 5 is 255.
    const QImage mask = WCImageExtensions::newBorderMask(2, QSize(8, 6));
    EXPECT_EQ(mask.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(mask.pixel(1, 1)), 0);
    EXPECT_EQ(qGray(mask.pixel(2, 2)), 255);
    EXPECT_EQ(qGray(mask.pixel(5, 3)), 255);
    EXPECT_EQ(qGray(mask.pixel(6, 3)), 0);
}

TEST_F(WCGalleryViewTest, AddedPicturesEnterOneAfterAnotherAlsoIntoAnEmptyGallery)
{
    // Repeated for entry types 1 to 3, each with a fresh gallery that holds one picture and uses
    // 0.3 s entries.
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        QPointer<WCGalleryView> gallery = makeGallery({solid(QSize(20, 20), Qt::red)});
        gallery->setAnimationType(type);
        gallery->setAnimationDuration(0.3);
        gallery->show();
        flushEvents();
        EXPECT_TRUE(gallery->haveBuiltImageViews());
        gallery->addImage(solid(QSize(20, 20), Qt::blue), true);
        gallery->addImage(solid(QSize(20, 20), Qt::green), true);
        flushEvents();
        EXPECT_EQ(gallery->imageViews().size(), 2) << "the first enters";
        advance(150);
        // 150 ms into the first entry of 0.3 s, the second picture is still queued; by 850 ms it
        // has entered too, making three views.
        EXPECT_EQ(gallery->imageViews().size(), 2) << "the second waits for it";
        advance(700);
        EXPECT_EQ(gallery->imageViews().size(), 3);
        advance(1000);
        EXPECT_EQ(gallery->waitingImageCount(), 0);
        EXPECT_EQ(gallery->images().size(), 3) << "the explorer shows added pictures too";
        // Deleted here so that the next entry type starts from a gallery of its own.
        delete gallery.data();
    }
    // A gallery without pictures takes them, whatever the entry.
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        QPointer<WCGalleryView> gallery = makeGallery({});
        gallery->setAnimationType(type);
        gallery->show();
        flushEvents();
        gallery->addImage(solid(QSize(20, 20), Qt::blue), true);
        gallery->addImage(solid(QSize(20, 20), Qt::green), true);
        flushEvents();
        advance(1000);
        flushEvents();
        EXPECT_EQ(gallery->imageViews().size(), 2);
        EXPECT_EQ(gallery->waitingImageCount(), 0);
        delete gallery.data();
    }
}

TEST_F(WCGalleryViewTest, RemovingAPictureTakesItOffTheScreenAndABadIndexDoesNothing)
{
    WCGalleryView* gallery = makeGallery({solid(QSize(20, 20), Qt::red), solid(QSize(20, 20), Qt::blue)});
    gallery->show();
    flushEvents();
    ASSERT_EQ(gallery->imageViews().size(), 2);
    QPointer<ImageView> second = gallery->imageViews().at(1);
    // Both indexes are out of range for two pictures, so the view count must stay at 2.
    gallery->removeImageAtIndex(5, false);
    gallery->removeImageAtIndex(-1, false);
    EXPECT_EQ(gallery->imageViews().size(), 2);
    gallery->removeImageAtIndex(1, false);
    flushEvents();
    EXPECT_EQ(gallery->imageViews().size(), 1);
    // The removed view may be destroyed or only taken off the gallery; the QPointer lets the check
    // accept either outcome.
    EXPECT_TRUE(second.isNull() || second->parentWidget() != gallery);
}

TEST_F(WCGalleryViewTest, APinchEndingAtHalfSizeClosesTheExplorerAndALargerOneSpringsBack)
{
    WCGalleryView* gallery = makeGallery({solid(QSize(40, 30), Qt::red), solid(QSize(40, 30), Qt::blue)});
    gallery->show();
    flushEvents();

    // The explorer opens at once, and its pinch only arms after its own closeMs animation has run.
    QPointer<WCGalleryExploreView> explorer = gallery->touchAction();
    ASSERT_TRUE(explorer);
    advance(WCGalleryExploreView::closeMs);
    flushEvents();
    ASSERT_TRUE(explorer->isPinchArmed());
    EXPECT_EQ(explorer->pictures().size(), 2);
    const QSizeF whole = explorer->frame().size();

    // A pinch that ends at 0.6 of full size is above half, so the explorer must return to within
    // half a point of its whole width.
    explorer->pinchGestureAction(WCGalleryExploreView::PinchState::Began, 1.0);
    explorer->pinchGestureAction(WCGalleryExploreView::PinchState::Changed, 0.6);
    explorer->pinchGestureAction(WCGalleryExploreView::PinchState::Ended, 0.6);
    advance(WCGalleryExploreView::closeMs + 20);
    flushEvents();
    ASSERT_TRUE(explorer) << "60 % springs back";
    EXPECT_NEAR(explorer->frame().width(), whole.width(), 0.5);

    // Ending at 0.45 is below half, so the explorer closes and the QPointer becomes null once it
    // is destroyed.
    explorer->pinchGestureAction(WCGalleryExploreView::PinchState::Began, 1.0);
    explorer->pinchGestureAction(WCGalleryExploreView::PinchState::Changed, 0.45);
    explorer->pinchGestureAction(WCGalleryExploreView::PinchState::Ended, 0.45);
    advance(WCGalleryExploreView::closeMs + 20);
    flushEvents();
    EXPECT_TRUE(explorer.isNull()) << "45 % closes";
}
