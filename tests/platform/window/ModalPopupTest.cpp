/*
 * Tests the shared ModalPopup. present() puts a content widget in a backdrop that fills the
 * window, centred. Dismissal fades it out over fadeMs, then deletes the content, hides the popup
 * and emits dismissed. Each present() turns the close button and tap-outside switches back on and
 * replaces any earlier content. advance() steps fake time, so fades finish on demand.
 */
#include "TestWidgets.h"
#include "YarroTest.h"
#include "views/Button.h"
#include "window/ModalPopup.h"
#include "window/Window.h"

#include <QPointer>
#include <QTest>

class ModalPopupTest : public YarroTest {};

TEST_F(ModalPopupTest, ContentIsCentredOverTheWindow)
{
    Window* w = window();
    ModalPopup* popup = ModalPopup::shared();
    auto* content = new QWidget;
    content->resize(100, 60);
    popup->present(content, false);
    EXPECT_TRUE(popup->isPresenting());
    EXPECT_EQ(popup->geometry(), w->rect());
    // Centring uses integer halves of the free space, so with an odd remainder the extra pixel
    // falls to the right or bottom.
    EXPECT_EQ(content->geometry(), QRect((w->width() - 100) / 2, (w->height() - 60) / 2, 100, 60));
    EXPECT_TRUE(popup->closeButton()->isVisible());
}

TEST_F(ModalPopupTest, ATapOutsideClosesItUnlessSwitchedOff)
{
    window();
    ModalPopup* popup = ModalPopup::shared();
    QPointer<QWidget> content = new QWidget;
    content->resize(100, 60);
    popup->present(content, true);
    popup->setDismissesOnTapOutside(false);
    // Runs the appearing fade to its end before any tap.
    advance(ModalPopup::fadeMs);
    // The point (5, 5) lies on the backdrop, outside the centred content.
    tap(popup, QPoint(5, 5));
    advance(ModalPopup::fadeMs);
    EXPECT_TRUE(popup->isPresenting());

    popup->setDismissesOnTapOutside(true);
    tap(popup, content->geometry().center()); // inside: nothing
    advance(ModalPopup::fadeMs);
    EXPECT_TRUE(popup->isPresenting());
    int dismissed = 0;
    // The signal is connected only now, so the count covers just the tap that should close the
    // popup.
    QObject::connect(popup, &ModalPopup::dismissed, [&] { ++dismissed; });
    tap(popup, QPoint(5, 5));
    // isPresenting turns false as soon as the closing fade starts. The content's deletion and the
    // popup's hiding wait for the fade to end.
    EXPECT_FALSE(popup->isPresenting()); // on its way out
    advance(ModalPopup::fadeMs);
    // The QPointer goes null once the popup deletes the content at the end of the fade.
    EXPECT_TRUE(content.isNull());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(ModalPopupTest, TheCloseButtonCanBeSwitchedOff)
{
    window();
    ModalPopup* popup = ModalPopup::shared();
    auto* content = new QWidget;
    content->resize(50, 50);
    popup->present(content, false);
    popup->setShowsCloseButton(false);
    EXPECT_FALSE(popup->closeButton()->isVisible());
    // A new showing starts with both switches on again.
    popup->present(new QWidget, false);
    EXPECT_TRUE(popup->closeButton()->isVisible());
    EXPECT_TRUE(popup->dismissesOnTapOutside());
    tap(popup->closeButton());
    advance(ModalPopup::fadeMs);
    EXPECT_FALSE(popup->isPresenting());
}

TEST_F(ModalPopupTest, DismissingNothingJustCompletes)
{
    window();
    bool completed = false;
    // With nothing presented, dismiss runs its completion at once, inside the call.
    ModalPopup::shared()->dismiss(true, [&] { completed = true; });
    EXPECT_TRUE(completed);
}

TEST_F(ModalPopupTest, PresentingAgainReplacesTheContent)
{
    window();
    ModalPopup* popup = ModalPopup::shared();
    QPointer<QWidget> first = new QWidget;
    popup->present(first, false);
    auto* second = new QWidget;
    popup->present(second, false);
    // The replaced widget is deleted straight away, with no fade to wait for.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(popup->contentView(), second);
}

TEST_F(ModalPopupTest, TheBackdropTakesEveryTouch)
{
    Window* w = window();
    auto* beneath = new Button(w->canvas());
    beneath->setGeometry(0, 0, 60, 60);
    beneath->show();
    int taps = 0;
    beneath->setTapAction([&] { ++taps; });
    ModalPopup* popup = ModalPopup::shared();
    auto* content = new QWidget;
    content->resize(50, 50);
    popup->present(content, false);
    popup->setDismissesOnTapOutside(false);
    // childAt shows that the backdrop, not the button beneath it, is the topmost widget at this
    // point.
    QWidget* target = w->childAt(30, 30);
    EXPECT_EQ(target, popup);
    // The click goes straight to the backdrop, with the point mapped into its coordinates.
    // Tap-outside is off, so the click neither closes the popup nor reaches the button.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w, QPoint(30, 30)));
    EXPECT_EQ(taps, 0);
}
