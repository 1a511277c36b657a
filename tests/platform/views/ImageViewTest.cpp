/*
 * Tests ImageView: where each content mode places a picture, frame animation paced by the
 * fixture's manual clock, the end set by a repeat count, and the defaults for starting without
 * frames and for touches.
 */
#include "TestWidgets.h"
#include "YarroTest.h"
#include "time/ManualClock.h"
#include "views/ImageView.h"

#include <QPainter>

class ImageViewTest : public YarroTest {};

TEST_F(ImageViewTest, ContentModesPlaceThePicture)
{
    const QRectF bounds(0, 0, 100, 50);
    const QSizeF image(20, 20);
    struct Case
    {
        ImageView::ContentMode mode;
        QRectF expected;
    };
    // Fitting a 20×20 picture in 100×50: the aspect-fit scale is min(5, 2.5) = 2.5, giving 50×50
    // at x = 25. The aspect-fill scale is max = 5, giving 100×100 at y = (50 − 100) / 2 = −25.
    // Center keeps 20×20 at ((100−20)/2, (50−20)/2) = (40, 15).
    const Case cases[] = {
        {ImageView::ContentMode::ScaleToFill, QRectF(0, 0, 100, 50)},
        {ImageView::ContentMode::ScaleAspectFit, QRectF(25, 0, 50, 50)},
        {ImageView::ContentMode::ScaleAspectFill, QRectF(0, -25, 100, 100)},
        {ImageView::ContentMode::Center, QRectF(40, 15, 20, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageView::contentRect(c.mode, image, bounds), c.expected) << int(c.mode);
}

TEST_F(ImageViewTest, FrameAnimationKeepsItsPace)
{
    ImageView view(QRectF(0, 0, 40, 40));
    QList<QPixmap> frames;
    for (int i = 0; i < 7; ++i)
        frames << solidPixmap(QColor(i * 30, 0, 0));
    view.setAnimationImages(frames);
    view.setAnimationDuration(1000);
    view.startAnimating();
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.currentAnimationFrame(), 0);
    // Frame k is due at k * 1000 / 7 ms: 143, 286, 429, 571, 714, 857, then 1000 starts again.
    const std::pair<qint64, int> timeline[] = {{142, 0}, {143, 1}, {286, 2}, {428, 2}, {429, 3},
                                               {857, 6}, {999, 6}, {1000, 0}, {1143, 1}, {3000, 0}};
    // The timeline's times are absolute, so each step advances only by the difference. At 142 ms
    // the view is still on frame 0 because 1000/7 ≈ 142.86, and 3000 ms is three full cycles, so
    // it shows frame 0.
    qint64 now = 0;
    for (auto [at, frame] : timeline) {
        advance(at - now);
        now = at;
        EXPECT_EQ(view.currentAnimationFrame(), frame) << "at " << at;
    }
    view.stopAnimating();
    EXPECT_FALSE(view.isAnimating());
    // Stopping must leave no call scheduled on the clock.
    EXPECT_EQ(clock().pending(), 0u);
}

TEST_F(ImageViewTest, ARepeatCountEndsTheAnimation)
{
    ImageView view(QRectF(0, 0, 10, 10));
    view.setImage(solidPixmap(Qt::blue));
    view.setAnimationImages({solidPixmap(Qt::red), solidPixmap(Qt::green)});
    view.setAnimationDuration(100);
    // Two repeats of 100 ms end at 200 ms, so the view is still animating at 199.
    view.setAnimationRepeatCount(2);
    view.startAnimating();
    advance(199);
    EXPECT_TRUE(view.isAnimating());
    advance(1);
    EXPECT_FALSE(view.isAnimating());
    view.show();
    // After the animation ends, the view draws its still image (blue), not the last frame.
    EXPECT_EQ(QColor(view.grab().toImage().pixel(5, 5)), QColor(Qt::blue));
}

TEST_F(ImageViewTest, StartingWithoutImagesDoesNothing)
{
    ImageView view;
    view.startAnimating();
    EXPECT_FALSE(view.isAnimating());
    // With no frames, starting must schedule nothing.
    EXPECT_EQ(clock().pending(), 0u);
}

TEST_F(ImageViewTest, ImageViewsLetTouchesThroughByDefault)
{
    ImageView view;
    EXPECT_FALSE(view.isUserInteractionEnabled());
}
