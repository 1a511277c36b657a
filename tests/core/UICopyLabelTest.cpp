/*
 * Drives a copyable label with simulated mouse input and the test clock. A double-click, or a hold
 * of 1,000 ms, opens the shared edit menu with a single item, highlights the label and makes it
 * first responder; choosing the item copies the text and undoes all three. The clipboard is seeded
 * first, so each test can tell whether a copy happened.
 */
#include "TestWidgets.h"
#include "UICopyLabel.h"
#include "YarroTest.h"
#include "views/Button.h"
#include "window/EditMenu.h"
#include "window/Window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

class UICopyLabelTest : public YarroTest
{
protected:
    // Puts a label with known text at (200, 150), 160 x 30, on the test window, and seeds the
    // clipboard with a different value.
    UICopyLabel* makeLabel()
    {
        Window* w = window();
        auto* label = new UICopyLabel(QRectF(200, 150, 160, 30), w);
        label->setText(QStringLiteral("AB12CD"));
        label->show();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        return label;
    }
};

TEST_F(UICopyLabelTest, ADoubleTapOffersCopyAndCopyingPutsTheTextOnTheClipboard)
{
    UICopyLabel* label = makeLabel();
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(20, 10));
    EditMenu* menu = EditMenu::shared(label);
    ASSERT_TRUE(menu->isMenuVisible());
    EXPECT_EQ(menu->itemTitles(), QStringList{QStringLiteral("拷贝")});
    EXPECT_EQ(label->backgroundColor(), UICopyLabel::highlightColor());
    EXPECT_TRUE(label->isFirstResponder());

    tap(menu->itemButton(0));
    // Tapping the menu's only item copies the label text, then clears the highlight, resigns first
    // responder and hides the menu.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("AB12CD"));
    EXPECT_FALSE(label->backgroundColor().isValid());
    EXPECT_FALSE(label->isFirstResponder());
    EXPECT_FALSE(menu->isMenuVisible());
}

TEST_F(UICopyLabelTest, HoldingOneSecondDoesTheSame)
{
    UICopyLabel* label = makeLabel();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(20, 10));
    // 999 ms is one short of the hold threshold, so the menu is still hidden; the next millisecond
    // opens it.
    advance(999);
    EXPECT_FALSE(EditMenu::shared(label)->isMenuVisible());
    advance(1);
    EXPECT_TRUE(EditMenu::shared(label)->isMenuVisible());
    // Releasing after the menu has opened leaves it open.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(EditMenu::shared(label)->isMenuVisible());
    label->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("AB12CD"));
}

TEST_F(UICopyLabelTest, ASingleTapOrAShortPressDoesNothing)
{
    UICopyLabel* label = makeLabel();
    tap(label);
    advance(2000);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(20, 10));
    // Released at 500 ms, before the threshold, the press opens nothing, even after 2,000 ms more.
    advance(500);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(20, 10));
    advance(2000);
    EXPECT_FALSE(EditMenu::shared(label)->isMenuVisible());
    EXPECT_FALSE(label->backgroundColor().isValid());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(UICopyLabelTest, OnlyCopyIsOffered)
{
    UICopyLabel label;
    // Of all standard actions, only Copy is accepted.
    for (EditMenu::StandardAction action : EditMenu::standardActions())
        EXPECT_EQ(label.canPerformAction(action), action == EditMenu::StandardAction::Copy);
    EXPECT_TRUE(label.canBecomeFirstResponder());
    EXPECT_TRUE(label.isUserInteractionEnabled());
}
