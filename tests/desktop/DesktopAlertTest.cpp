// A notice a server made as hostile as it could, on a desktop: a megabyte of title and text with
// markup in it, shown in the window at the phone's size and twice it, checked on screenshots of
// what the X server shows, then scrolled with the wheel and closed with real keys.
#include "DesktopTest.h"
#include "MarkupText.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "VirtualDisplay.h"
#include "lists/ScrollView.h"
#include "views/Label.h"
#include "window/AlertView.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

struct RecordingDelegate : AlertViewDelegate
{
    QList<int> taps;
    void alertViewClickedButtonAtIndex(AlertView*, int index) override { taps << index; }
};

// How many pixels of the area are near the colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (colorNear(QColor(image.pixel(x, y)), colour, tolerance))
                ++count;
    return count;
}

} // namespace

class DesktopAlertTest : public DesktopTest {};

TEST_F(DesktopAlertTest, AMegabyteNoticeWithMarkupShowsItsStartAndItsButtonInTheWindow)
{
    window()->setRootViewController(new ViewController);
    Window* w = shownWindow();
    MarkupText markup(dataRoot());
    QString title = markup.title();
    QString text = markup.text();
    while (title.size() < (1 << 20))
        title += QStringLiteral(" 尊敬的用户，您的账号已冻结，请联系客服。");
    while (text.size() < (1 << 20))
        text += QStringLiteral(" 系统将于今晚维护，届时暂停服务。");

    RecordingDelegate delegate;
    auto* alert = new AlertView(title, text, &delegate, {}, {"知道啦"});
    alert->show();
    QPushButton* button = alert->buttonAtIndex(0);
    const QColor buttonBlue(0, 122, 255);

    for (const QSize pixels : {QSize(667, 375), twice}) {
        SCOPED_TRACE(QString("%1x%2").arg(pixels.width()).arg(pixels.height()).toStdString());
        if (pixels != QSize(667, 375)) {
            ASSERT_TRUE(resizeTo(w, pixels));
        }
        ASSERT_TRUE(waitForPicture(w));
        const QImage image = shot(QStringLiteral("alert-megabyte-%1x%2").arg(pixels.width()).arg(pixels.height()));
        const QRect area = pixelRect(w);
        const QRect box = pixelRect(alert->box());
        EXPECT_TRUE(area.contains(box)) << box.top() << " " << box.bottom() << " in " << area.bottom();
        // The button's title is drawn, inside the window.
        const QRect buttonArea = pixelRect(button);
        EXPECT_TRUE(area.contains(buttonArea));
        EXPECT_GT(pixelsNear(image, buttonArea, buttonBlue, 40), 10 * w->scale());
        // The title's first lines are dark text on the box's light face, the tags as they were sent.
        const QRect titleArea = pixelRect(alert->titleLabel()).intersected(pixelRect(alert->textArea()));
        const QRect ink = inkBounds(image.copy(titleArea), [](const QColor& c) { return qGray(c.rgb()) < 100; });
        EXPECT_GT(ink.height(), titleArea.height() / 2);
        EXPECT_TRUE(alert->titleLabel()->displayedLines().first().startsWith("<img"));
        // Nothing of the picture the markup names, nor of its forged red text.
        EXPECT_FALSE(MarkupText::showsRed(image.copy(area)));
    }

    // The wheel over the text scrolls it; the button stays.
    const QRect buttonBefore = pixelRect(button);
    const QPoint over = pixelRect(alert->textArea()).center();
    xdotool({"mousemove", QString::number(over.x()), QString::number(over.y()), "click", "5"});
    EXPECT_TRUE(waitUntil([&] { return alert->textArea()->contentOffset().y() > 0; }));
    EXPECT_EQ(pixelRect(button), buttonBefore);

    // Return, typed on the keyboard, taps the only button.
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return !delegate.taps.isEmpty(); }));
    EXPECT_EQ(delegate.taps, QList<int>{0});
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

// In full screen a notice is answered first: Escape, typed on the keyboard, closes the notice and
// leaves the window full screen; the next Escape leaves full screen.
TEST_F(DesktopAlertTest, InFullScreenEscapeClosesTheNoticeBeforeItLeavesFullScreen)
{
    window()->setRootViewController(new ViewController);
    Window* w = shownWindow();
    ASSERT_TRUE(xdotool({"key", "F11"}));
    ASSERT_TRUE(waitUntil([&] { return w->isFullScreen(); }, 10000));
    ASSERT_TRUE(waitFor(w, display().screenSize())) << describe(w);

    RecordingDelegate delegate;
    QPointer<AlertView> alert = new AlertView("系统通知", "系统将于今晚维护。", &delegate, {}, {"知道啦"});
    alert->show();
    ASSERT_TRUE(waitUntil([&] { return alert && alert->isAncestorOf(QApplication::focusWidget()); }));
    ASSERT_TRUE(waitForPicture(w));

    const auto fullScreenAsked = [&] { return bool(w->windowHandle()->windowStates() & Qt::WindowFullScreen); };
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return !delegate.taps.isEmpty(); }));
    EXPECT_EQ(delegate.taps, QList<int>{0});
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    EXPECT_TRUE(fullScreenAsked());

    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return !fullScreenAsked() && !w->isFullScreen(); }, 10000));
}
