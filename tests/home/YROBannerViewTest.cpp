/*
 * Tests YROBannerView, a looping banner of remote images. The fixture serves three one-colour PNGs
 * and an HTML page from a fake peer, and identifies each shown image by its top-left pixel. load
 * builds a 300 by 100 banner over given paths, starts its fetch and waits for its scroll view. The
 * tests cover no work before loading, a three-view loop centred at offset 300 and driven by the
 * manual clock, downscaling of large images, one image, dropped addresses, cache reuse, dragging
 * and swipes, timer restarts and destruction.
 */
#include "BannerScroll.h"
#include "FakePeer.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "YROBannerView.h"
#include "YarroTest.h"
#include "network/BoundedImageReader.h"
#include "network/RemoteImageLoader.h"
#include "views/ImageView.h"
#include "views/PageControl.h"

#include <QImage>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

QRgb colourOf(ImageView* view)
{
    const QPixmap image = view->image();
    // A missing image reads as 0, which none of the opaque test colours can match.
    return image.isNull() ? 0 : image.toImage().pixel(0, 0);
}

const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};

class YROBannerViewTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        for (int i = 0; i < 3; ++i)
            peer.on(QString("/banner/%1.png").arg(i), Reply::text(pngOfColour(colours[i]), "image/png"));
        // An HTML reply, so this address answers but carries no image.
        peer.on("/banner/broken.png", Reply::html("<p>not here</p>"));
    }
    void TearDown() override
    {
        banner.reset();
        // The loader's cache is shared, so it is cleared here, or images cached by one test would
        // spare the next its requests.
        RemoteImageLoader::shared().clearCache();
        YarroTest::TearDown();
    }
    // A banner of 300 by 100 over the addresses, loaded and built.
    YROBannerView* load(const QStringList& paths, double duration = 2)
    {
        QStringList addresses;
        for (const QString& path : paths)
            addresses.append(peer.url(path));
        banner = std::make_unique<YROBannerView>(addresses, QRectF(0, 0, 300, 100), duration,
                                                 [this](qint64 index) { taps.push_back(index); });
        banner->show();
        // The banner fetches only when given its addresses here; a banner that is only constructed
        // requests nothing.
        banner->loadViewWithData(banner->imageUrls());
        // The scroll view exists only once images have arrived.
        waitUntil([&] { return banner->scrollView() != nullptr; });
        flushEvents();
        return banner.get();
    }
    // The colours the left, centre and right views show.
    std::vector<QRgb> shown() const
    {
        return {colourOf(banner->leftImageView()), colourOf(banner->centerImageView()),
                colourOf(banner->rightImageView())};
    }
    static QRgb rgb(int i) { return colours[i].rgb(); }

    FakePeer peer;
    std::unique_ptr<YROBannerView> banner;
    std::vector<qint64> taps;
};

TEST_F(YROBannerViewTest, NothingIsBuiltUntilItIsLoaded)
{
    // A banner only constructed keeps its zero-width frame, builds no scroll view, runs no timer,
    // and sends no request even after 10 seconds.
    banner = std::make_unique<YROBannerView>(QStringList{peer.url("/banner/0.png")}, QRectF(10, 0, 0, 300), 2,
                                             [](qint64) {});
    EXPECT_EQ(banner->frame(), QRectF(10, 0, 0, 300));
    EXPECT_EQ(banner->scrollView(), nullptr);
    EXPECT_FALSE(banner->isTimerRunning());
    advance(10000);
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(YROBannerViewTest, LoadedItShowsTheImagesInALoopAndTurnsOnItsClock)
{
    load({"/banner/0.png", "/banner/1.png", "/banner/2.png"});
    ASSERT_TRUE(banner->scrollView());
    EXPECT_EQ(banner->images().size(), 3);
    // Starting at image 0 of 3, the left view shows the last image and the right the next. The
    // content is 3 × 300 = 900 wide and rests on its middle third at 300.
    EXPECT_EQ(shown(), (std::vector<QRgb>{rgb(2), rgb(0), rgb(1)}));
    EXPECT_EQ(banner->scrollView()->contentOffset(), QPointF(300, 0));
    EXPECT_EQ(banner->scrollView()->contentSize(), QSizeF(900, 100));
    PageControl* pages = banner->pageControl();
    EXPECT_EQ(pages->numberOfPages(), 3);
    EXPECT_EQ(pages->currentPage(), 0);
    // Centred at 300/2 and resting on the banner's bottom edge.
    EXPECT_EQ(pages->center().x(), 150);
    EXPECT_EQ(pages->frame().bottom(), 100);

    // A duration of 2 means a tick every 2000 ms. The index moves at the tick, while the slide
    // runs for another 500 ms (250 + 250).
    advance(2000);
    EXPECT_EQ(banner->currentImageIndex(), 1) << "the index moves as the slide starts";
    advance(250);
    EXPECT_GT(banner->scrollView()->contentOffset().x(), 300);
    tap(banner->scrollView());
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], 1) << "a tap during the slide reports the image sliding in";
    advance(250);
    // Once the slide ends, the views are rotated and the offset returns to the middle, so image 1
    // is now in the centre.
    EXPECT_EQ(banner->scrollView()->contentOffset(), QPointF(300, 0));
    EXPECT_EQ(shown(), (std::vector<QRgb>{rgb(0), rgb(1), rgb(2)}));
    EXPECT_EQ(pages->currentPage(), 1);

    // The timer keeps its 2000 ms period: ticks at 4000 and 6000 take the index to 2 and then
    // round to 0.
    advance(1500);
    advance(500);
    advance(2000);
    EXPECT_EQ(banner->currentImageIndex(), 0) << "round the loop";
}

TEST_F(YROBannerViewTest, ALargeImageIsHeldAtTheSizeOfTheBanner)
{
    // Ten times the banner's width: held at what the banner can show at the largest scale the
    // window can take, not at the size the server sent.
    const QSize sent(3000, 1000);
    peer.on("/banner/large.png", Reply::text(pngOfColour(Qt::red, sent), "image/png"));
    load({"/banner/large.png"});
    ASSERT_TRUE(banner->scrollView());
    // Computed by the same reader the loader uses for a 300 by 100 target. The ASSERT_LT makes
    // sure that size really is smaller than the sent one, so the check is of a reduction.
    const QSize held = BoundedImageReader::decodedSize(sent, BoundedImageReader::pixelsFor(QSizeF(300, 100)));
    ASSERT_LT(held.width(), sent.width());
    EXPECT_EQ(banner->centerImageView()->image().size(), held);
    EXPECT_EQ(colourOf(banner->centerImageView()), QColor(Qt::red).rgb());
}

TEST_F(YROBannerViewTest, OneImageFillsEveryViewAndStillSlides)
{
    // With one image, every view shows it. The slide still runs after 2000 ms and ends back in the
    // middle at index 0.
    load({"/banner/1.png"});
    EXPECT_EQ(shown(), (std::vector<QRgb>{rgb(1), rgb(1), rgb(1)}));
    EXPECT_EQ(banner->pageControl()->numberOfPages(), 1);
    advance(2100);
    EXPECT_GT(banner->scrollView()->contentOffset().x(), 300);
    advance(500);
    EXPECT_EQ(banner->scrollView()->contentOffset(), QPointF(300, 0));
    EXPECT_EQ(banner->currentImageIndex(), 0);
}

TEST_F(YROBannerViewTest, AnAddressWithoutAnImageIsLeftOutAndNoImagesBuildNothing)
{
    // Of the five addresses, only the two PNG paths yield images. With images 0 and 2 kept and 0
    // in the centre, both neighbours show image 2.
    load({"/banner/0.png", "/banner/broken.png", "/banner/missing.png", "file:///etc/hostname", "/banner/2.png"});
    ASSERT_TRUE(banner->scrollView());
    EXPECT_EQ(banner->images().size(), 2);
    EXPECT_EQ(banner->pageControl()->numberOfPages(), 2);
    EXPECT_EQ(shown(), (std::vector<QRgb>{rgb(2), rgb(0), rgb(2)}));

    // A banner with no usable image: one finished fetch is enough before checking that nothing was
    // built.
    banner = std::make_unique<YROBannerView>(QStringList{peer.url("/banner/broken.png"), "not an address"},
                                             QRectF(0, 0, 300, 100), 2, [this](qint64 index) { taps.push_back(index); });
    QSignalSpy ended(&RemoteImageLoader::shared(), &RemoteImageLoader::fetchFinished);
    banner->loadViewWithData(banner->imageUrls());
    ASSERT_TRUE(waitUntil([&] { return ended.count() >= 1; }));
    flushEvents();
    EXPECT_EQ(banner->scrollView(), nullptr);
    EXPECT_FALSE(banner->isTimerRunning());
    advance(5000);
    // With nothing built, a tap reports the starting index 0.
    banner->handlTapEvent(); // nothing turns; the index stays at the start
    EXPECT_EQ(taps, std::vector<qint64>{0});
}

TEST_F(YROBannerViewTest, AnImageAlreadyCachedIsNotFetchedAgain)
{
    load({"/banner/0.png"});
    // The second load builds a new banner, but 0.png comes from the cache, so the peer sees one
    // request for it.
    load({"/banner/0.png", "/banner/1.png"});
    EXPECT_EQ(peer.requestsTo("/banner/0.png").size(), 1);
}

TEST_F(YROBannerViewTest, DraggingHoldsTheClockAndASwipeMovesTheIndex)
{
    // A 3-second interval. The drag begins at 2000 ms, before any tick, and stops the timer.
    load({"/banner/0.png", "/banner/1.png", "/banner/2.png"}, 3);
    advance(2000);
    emit banner->scrollView()->willBeginDragging();
    EXPECT_FALSE(banner->isTimerRunning());
    advance(5000);
    EXPECT_EQ(banner->currentImageIndex(), 0);
    // Lifting the finger restarts the timer with a full 3000 ms, hence nothing at 2999 and the
    // tick at 3000.
    emit banner->scrollView()->didEndDragging(true);
    EXPECT_TRUE(banner->isTimerRunning());
    advance(2999);
    EXPECT_EQ(banner->currentImageIndex(), 0) << "a full interval after the finger is lifted";
    advance(1);
    EXPECT_EQ(banner->currentImageIndex(), 1);
    // Lets that slide finish, so the swipes start from rest in the middle.
    advance(500);

    // Swipes end on a neighbour or back in the middle.
    struct Step
    {
        double offset;
        qint64 index;
    } steps[] = {{600, 2}, {0, 1}, {300, 1}, {0, 0}, {0, 2}};
    for (const Step& step : steps) {
        banner->scrollView()->setContentOffset(QPointF(step.offset, 0));
        emit banner->scrollView()->didEndDecelerating();
        EXPECT_EQ(banner->currentImageIndex(), step.index);
        EXPECT_EQ(banner->scrollView()->contentOffset(), QPointF(300, 0)) << "back in the middle at once";
        EXPECT_EQ(colourOf(banner->centerImageView()), rgb(int(step.index)));
        EXPECT_EQ(banner->pageControl()->currentPage(), step.index);
    }
}

TEST_F(YROBannerViewTest, SettingTheTimerRestartsOnlyARunningOne)
{
    load({"/banner/0.png", "/banner/1.png"});
    // 1500 ms into a 2000 ms interval. setTimer restarts the full interval, so the tick comes 2000
    // ms later rather than 500.
    advance(1500);
    banner->setTimer();
    advance(1999);
    EXPECT_EQ(banner->currentImageIndex(), 0) << "restarted with a full interval";
    advance(1);
    EXPECT_EQ(banner->currentImageIndex(), 1);
    // Once stopped, setTimer leaves the timer off.
    banner->stopTimerScrollView();
    banner->setTimer();
    EXPECT_FALSE(banner->isTimerRunning());
}

TEST_F(YROBannerViewTest, TheBannerGoesWithItsTimer)
{
    load({"/banner/0.png", "/banner/1.png"});
    // The banner's destruction has to take its timer with it; advancing the clock afterwards must
    // not fire into a deleted banner.
    banner.reset();
    advance(10000); // nothing left to fire
    SUCCEED();
}

} // namespace
