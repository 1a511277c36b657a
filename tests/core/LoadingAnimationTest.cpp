/*
 * Tests LoadingAnimation, whose beginLoading presents the shared ModalPopup holding a 40-point,
 * seven-frame image animation and whose endLoading dismisses it after the pop-up's fade. Time
 * moves only through advance on the manual clock, so frame positions and fades are checked at
 * exact instants. Stray or repeated calls and missing frame images must leave the pop-up in a
 * sound state.
 */
#include "LoadingAnimation.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "time/ManualClock.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "window/ModalPopup.h"
#include "window/Window.h"

#include <QTemporaryDir>

class LoadingAnimationTest : public YarroTest {};

TEST_F(LoadingAnimationTest, ShowsSevenFramesASecondThatTheUserCannotClose)
{
    Window* w = window();
    LoadingAnimation::beginLoading();
    ModalPopup* popup = ModalPopup::shared();
    ASSERT_TRUE(popup->isPresenting());
    auto* image = findByName<ImageView>(popup, "loadingImage");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->frame().size(), QSizeF(40, 40));
    EXPECT_EQ(image->animationImages().size(), 7);
    EXPECT_EQ(image->animationDuration(), 1000);
    EXPECT_EQ(image->animationRepeatCount(), 0);
    EXPECT_FALSE(popup->closeButton()->isVisible());
    // The 30-point container is centred; the animation reaches past its right and bottom edges.
    auto* container = findByName<QWidget>(popup, "loadingContainer");
    const QRect containerFrame = frameIn(container, w);
    EXPECT_NEAR(QRectF(containerFrame).center().x(), w->width() / 2.0, 0.5);
    EXPECT_NEAR(QRectF(containerFrame).center().y(), w->height() / 2.0, 0.5);
    EXPECT_EQ(frameIn(image, w).topLeft(), containerFrame.topLeft());

    QList<int> seen;
    // Seven frames in 1000 ms last about 142.9 ms each; sampling every 143 ms lands in frames 0 to
    // 6 in turn, and after the seventh step, at 1001 ms, the loop has wrapped back to frame 0.
    for (int t = 0; t < 1000; t += 143) {
        seen << image->currentAnimationFrame();
        advance(143);
    }
    EXPECT_EQ(seen, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(image->currentAnimationFrame(), 0); // the next second starts over

    // With the close button hidden, a tap on the pop-up must not dismiss it either.
    tap(popup, QPoint(5, 5));
    advance(ModalPopup::fadeMs);
    EXPECT_TRUE(popup->isPresenting());

    LoadingAnimation::endLoading();
    advance(ModalPopup::fadeMs);
    EXPECT_FALSE(popup->isPresenting());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(clock().pending(), 0u); // the frame clock went with the pop-up
}

TEST_F(LoadingAnimationTest, EndingWhenNothingShowsIsHarmless)
{
    window();
    // An end with nothing showing must be ignored, and extra ends after a begin must still leave
    // the pop-up dismissed.
    LoadingAnimation::endLoading();
    LoadingAnimation::beginLoading();
    LoadingAnimation::beginLoading(); // replaces the first
    LoadingAnimation::endLoading();
    LoadingAnimation::endLoading();
    advance(ModalPopup::fadeMs);
    EXPECT_FALSE(ModalPopup::shared()->isPresenting());
}

TEST_F(LoadingAnimationTest, MissingFrameImagesDoNotFail)
{
    QTemporaryDir empty;
    const QByteArray resources = qgetenv("YARRO_RESOURCES");
    // Pointing the resource folder at an empty directory leaves no frame images; the pop-up must
    // still show with an empty animation.
    qputenv("YARRO_RESOURCES", empty.path().toLocal8Bit());
    window();
    LoadingAnimation::beginLoading();
    auto* image = findByName<ImageView>(ModalPopup::shared(), "loadingImage");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->animationImages().isEmpty());
    EXPECT_TRUE(ModalPopup::shared()->isPresenting());
    // Two seconds of clock with no frames to step through must not fail.
    advance(2000);
    LoadingAnimation::endLoading();
    advance(ModalPopup::fadeMs);
    qputenv("YARRO_RESOURCES", resources);
    EXPECT_FALSE(ModalPopup::shared()->isPresenting());
}
