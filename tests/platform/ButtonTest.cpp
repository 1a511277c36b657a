/*
 * Tests check Button's per-state looks, tap handling and layout. A look set for Normal fills in
 * for a state that has no look of its own, and Selected wins over Highlighted when both are on. A
 * press counts as a tap only if it is released inside the button. An image and title are laid out
 * as one centred pair.
 */
#include "Button.h"
#include "TestWidgets.h"
#include "YarroTest.h"

#include <QTest>

class ButtonTest : public YarroTest {};

TEST_F(ButtonTest, LooksFallBackToTheNormalState)
{
    Button button;
    button.setTitle("play");
    button.setTitle("pause", Button::Selected);
    button.setTitleColor(Qt::red, Button::Highlighted);
    EXPECT_EQ(button.currentTitle(), "play");
    // No title colour was set for Normal, so the Highlighted red is not shown and the default
    // white is returned.
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::white));

    button.setSelected(true);
    EXPECT_EQ(button.state(), unsigned(Button::Selected));
    EXPECT_EQ(button.currentTitle(), "pause");

    // Down and selected together: Selected has a title but no colour, so the title is "pause" and
    // the colour falls back to white. Dropping the selection leaves only Highlighted, which shows
    // its red.
    button.setDown(true); // highlighted and selected: the selected look
    EXPECT_EQ(button.currentTitle(), "pause");
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::white));
    button.setSelected(false);
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::red));
    button.setDown(false);

    button.setEnabled(false);
    // state() is exactly Disabled, and Disabled has no title of its own, so the Normal "play" is
    // shown.
    EXPECT_EQ(button.state(), unsigned(Button::Disabled));
    EXPECT_EQ(button.currentTitle(), "play");
}

TEST_F(ButtonTest, ImagesPerState)
{
    Button button;
    QPixmap normal(10, 10);
    normal.fill(Qt::red);
    QPixmap selected(12, 12);
    selected.fill(Qt::green);
    button.setImage(normal);
    button.setImage(selected, Button::Selected);
    button.setBackgroundImage(normal, Button::Highlighted);
    EXPECT_EQ(button.currentImage().width(), 10);
    button.setSelected(true);
    EXPECT_EQ(button.currentImage().width(), 12);
    // The background was set only for Highlighted, and Normal has none to fall back to, so the
    // selected button has a null background.
    EXPECT_TRUE(button.currentBackgroundImage().isNull());
}

TEST_F(ButtonTest, ATapRunsTheActionOnce)
{
    Button button;
    button.resize(80, 30);
    button.show();
    int taps = 0;
    button.setTapAction([&] { ++taps; });
    tap(&button);
    EXPECT_EQ(taps, 1);
    // A press that leaves the button before it ends is no tap.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonTest, ImageAndTitleSitSideBySideCentred)
{
    Button button;
    button.resize(200, 40);
    QPixmap icon(20, 20);
    icon.fill(Qt::red);
    button.setImage(icon);
    button.setTitle("title");
    const QRectF image = button.imageRect();
    const QRectF title = button.titleRect();
    EXPECT_DOUBLE_EQ(image.right(), title.left());
    // The pair is centred as a whole: its midpoint is half of the 200 width, and the image's
    // vertical centre is half of the 40 height.
    EXPECT_NEAR((image.left() + title.right()) / 2, 100, 0.5);
    EXPECT_DOUBLE_EQ(image.center().y(), 20);

    button.setImageEdgeInsets(QMarginsF(10, 0, 0, 0));
    // A left inset of 10 moves the image right by 5, half the inset, with the pair staying
    // centred.
    EXPECT_DOUBLE_EQ(button.imageRect().left(), image.left() + 5);
}
