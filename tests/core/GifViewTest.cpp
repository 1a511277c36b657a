/*
 * Drives GifView with in-memory GIFs from makeGif on the test's manual clock, and checks frames by
 * reading one pixel's colour. The tests cover playback pace and order, frame sizing for a small
 * view, loading from a file, single-frame and undecodable input, and removal stopping the clock.
 * Timing is checked through advance(), and clock().pending() shows whether a timer is still
 * scheduled.
 */
#include "GifFixture.h"
#include "GifView.h"
#include "YarroTest.h"
#include "network/BoundedImageReader.h"
#include "time/ManualClock.h"

#include <QFile>
#include <QPointer>

namespace {
// Also the GIF's colour table order, so frame n is drawn in colours[n].
const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::white};

// Maps the pixel at (1, 1) to its index in colours, or -1 for none, such as a null image.
int frameOf(const GifView& view)
{
    const QColor c = view.currentImage().pixelColor(1, 1);
    for (int i = 0; i < colours.size(); ++i)
        if (c == colours[i])
            return i;
    return -1;
}
} // namespace

class GifViewTest : public YarroTest {};

// The first frame shown is frame 1, and each frame lasts 120 ms although the file asks for 500 ms.
// Five steps go 1, 2, 3, 0, 1, 2, leaving index() at 2, whose colour is blue at the view's centre.
TEST_F(GifViewTest, FramesPlayAtTheirOwnPaceStartingWithFrameOne)
{
    GifView view(QRectF(0, 0, 40, 40), makeGif(colours, 4, 4, 50));
    ASSERT_EQ(view.count(), 4u);
    EXPECT_EQ(view.frameDelays(), (QList<int>{500, 500, 500, 500}));
    QList<int> shown{frameOf(view)};
    for (int i = 0; i < 5; ++i) {
        // 119 ms must not change the frame, and one more millisecond must.
        advance(119);
        EXPECT_EQ(frameOf(view), shown.last()); // 0.12 s each, whatever the file asks
        advance(1);
        shown << frameOf(view);
    }
    EXPECT_EQ(shown, (QList<int>{1, 2, 3, 0, 1, 2}));
    EXPECT_EQ(view.index(), 2u);

    view.show();
    EXPECT_EQ(QColor(view.grab().toImage().pixel(20, 20)), QColor(Qt::blue));
}

// Frames larger than the view are kept at the size it draws them, each one.
TEST_F(GifViewTest, LargeFramesAreKeptAtTheSizeOfTheView)
{
    // 400 by 400 frames in a 10 by 10 view are each decoded at the bounded size, below 40 pixels
    // wide.
    GifView view(QRectF(0, 0, 10, 10), makeGif(colours, 400, 400));
    ASSERT_EQ(view.count(), 4u);
    const QSize kept = BoundedImageReader::decodedSize(QSize(400, 400), BoundedImageReader::pixelsFor(QSizeF(10, 10)));
    ASSERT_LT(kept.width(), 40);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.currentImage().size(), kept);
        // Starting at frame 1 and stepping 120 ms gives 1, 2, 3, 0.
        EXPECT_EQ(frameOf(view), (i + 1) % 4);
        advance(120);
    }
}

TEST_F(GifViewTest, AFileWorksLikeData)
{
    // A path argument must behave like the same bytes given directly.
    const QString path = dataRoot() + "/two.gif";
    QDir().mkpath(dataRoot());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(makeGif({Qt::red, Qt::green}));
    file.close();
    GifView view(QRectF(0, 0, 10, 10), path);
    EXPECT_EQ(view.count(), 2u);
    EXPECT_EQ(frameOf(view), 1);
    advance(120);
    EXPECT_EQ(frameOf(view), 0);
}

// Green sits at colours index 1, so frameOf reads 1 while the view's own index stays 0.
TEST_F(GifViewTest, OneFrameShowsFrameZeroEveryTime)
{
    GifView view(QRectF(0, 0, 10, 10), makeGif({Qt::green}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frameOf(view), 1);
        EXPECT_EQ(view.index(), 0u);
        advance(120);
    }
}

TEST_F(GifViewTest, SomethingThatIsNoImageShowsNothingAndFailsNowhere)
{
    // Empty data, plain text and a GIF cut to 30 bytes all give a null image and no playback, even
    // after play() and a clock advance.
    for (const QByteArray& data : {QByteArray(), QByteArray("not a picture"), makeGif(colours).left(30)}) {
        auto* view = new GifView(QRectF(0, 0, 10, 10), data);
        EXPECT_TRUE(view->currentImage().isNull());
        EXPECT_FALSE(view->isPlaying());
        view->play();
        advance(1000);
        delete view;
    }
    GifView missing(QRectF(0, 0, 10, 10), QStringLiteral("/nonexistent/file.gif"));
    EXPECT_EQ(missing.count(), 0u);
    // No input here may leave a timer scheduled.
    EXPECT_EQ(clock().pending(), 0u);
}

TEST_F(GifViewTest, RemovingItStopsTheClockAndFreesIt)
{
    QWidget page;
    // Removing the view from its parent must cancel its timer at once and delete it once events
    // are processed.
    QPointer<GifView> view = new GifView(QRectF(0, 0, 10, 10), makeGif(colours), &page);
    EXPECT_TRUE(view->isPlaying());
    view->removeFromSuperview();
    EXPECT_EQ(clock().pending(), 0u);
    flushEvents();
    EXPECT_TRUE(view.isNull());
}
