/*
 * Exercises the shared EditMenu over a target widget on the window's canvas. Items are set, the
 * menu is placed against the target's rectangle and shown, and a tap on an item or anywhere else
 * hides it.
 */
#include "TestWidgets.h"
#include "YarroTest.h"
#include "views/Button.h"
#include "window/EditMenu.h"
#include "window/Window.h"

class EditMenuTest : public YarroTest {};

TEST_F(EditMenuTest, ACommandRunsAndHidesTheMenu)
{
    Window* w = window();
    QWidget target(w->canvas());
    target.setGeometry(200, 200, 100, 30);
    target.show();
    EditMenu* menu = EditMenu::shared(&target);
    int copies = 0;
    // The item's action only counts calls. The standard Copy title is the single item title
    // checked below.
    menu->setMenuItems({{EditMenu::standardTitle(EditMenu::StandardAction::Copy), [&] { ++copies; }}});
    menu->setTargetRect(target.rect(), &target);
    menu->setMenuVisible(true);
    EXPECT_TRUE(menu->isMenuVisible());
    EXPECT_EQ(menu->itemTitles(), QStringList{QStringLiteral("拷贝")});
    // Above the target, centred on it.
    EXPECT_LE(menu->geometry().bottom(), 200);
    // The target spans x 200 to 300, so the menu's centre should sit at 250, with one pixel
    // allowed for rounding.
    EXPECT_NEAR(menu->geometry().center().x(), 250, 1);
    tap(menu->itemButton(0));
    EXPECT_EQ(copies, 1);
    EXPECT_FALSE(menu->isMenuVisible());
}

TEST_F(EditMenuTest, APressElsewhereHidesIt)
{
    Window* w = window();
    QWidget target(w->canvas());
    target.setGeometry(10, 10, 100, 30); // no room above: the menu goes below
    target.show();
    EditMenu* menu = EditMenu::shared(&target);
    menu->setMenuItems({{"A", {}}, {"B", {}}});
    menu->setTargetRect(target.rect(), &target);
    menu->setMenuVisible(true);
    // The target ends at y 40 (10 + 30), so a menu placed below it starts no higher than that.
    EXPECT_GE(menu->geometry().top(), 40);
    tap(w, QPoint(400, 300));
    EXPECT_FALSE(menu->isMenuVisible());
}
