/*
 * Checks a tap recognizer set on a window. Presses released in place on the window, a scroll view
 * or a label count as taps; buttons, text fields, a widget its filter turns away and another
 * window do not. A press that moves is not a tap. A tap after a drag that the scroll view took
 * still counts, where it went down. Deleting the recognizer stops the counting.
 */
#include "TestWidgets.h"
#include "YarroTest.h"
#include "lists/ScrollView.h"
#include "views/Button.h"
#include "views/Label.h"
#include "views/TapGestureRecognizer.h"
#include "views/TextField.h"

#include <QTest>

class TapGestureRecognizerTest : public YarroTest {};

TEST_F(TapGestureRecognizerTest, TapsAnywhereButOnControlsAndFilteredViews)
{
    QWidget screen;
    screen.resize(400, 300);
    auto* scroll = new ScrollView(&screen);
    scroll->setFrame(QRectF(0, 50, 400, 250));
    scroll->setContentSize(QSizeF(400, 600));
    auto* label = new Label(QRectF(10, 10, 100, 20), scroll->contentView());
    auto* button = new Button(scroll->contentView());
    button->setGeometry(10, 100, 80, 30);
    int buttonTaps = 0;
    button->setTapAction([&] { ++buttonTaps; });
    auto* field = new TextField(QRectF(10, 150, 100, 30), scroll->contentView());
    auto* excluded = new QWidget(&screen);
    excluded->setGeometry(300, 0, 100, 40);
    QWidget outside;
    outside.resize(50, 50);
    screen.show();
    outside.show();

    int taps = 0;
    auto* recognizer = new TapGestureRecognizer(&screen, [&] { ++taps; });
    // The filter is asked with the widget that was touched, and a false answer drops the tap.
    recognizer->setShouldReceiveTouch([excluded](QWidget* touched) { return touched != excluded; });

    tap(&screen, QPoint(5, 5));
    tap(scroll);
    tap(label);
    EXPECT_EQ(taps, 3);
    tap(button);
    tap(field);
    tap(excluded);
    tap(&outside);
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(buttonTaps, 1);
    // A press that moves away is a drag, not a tap.
    QTest::mousePress(&screen, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&screen, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(taps, 3);
    // A drag that the scroll view took whole (its release never reaches a view), then a tap
    // beside it: the tap counts, where it went down.
    drag(scroll, QPoint(200, 200), {{0, 150, -140}});
    ASSERT_GT(scroll->contentOffset().y(), 0);
    tap(&screen, QPoint(50, 20));
    EXPECT_EQ(taps, 4);
    // The location is the point of the press, in the window's coordinates.
    EXPECT_EQ(recognizer->locationInView(&screen), QPoint(50, 20));
    delete recognizer;
    tap(&screen, QPoint(5, 5));
    EXPECT_EQ(taps, 4);
}
