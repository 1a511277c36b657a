#include "FileOpenWatch.h"
#include "MarkupText.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "lists/ScrollView.h"
#include "views/Label.h"
#include "views/ShownText.h"
#include "window/AlertView.h"
#include "window/Window.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
struct RecordingDelegate : AlertViewDelegate
{
    QList<std::pair<int, int>> taps; // tag, index
    void alertViewClickedButtonAtIndex(AlertView* alert, int index) override { taps.append({alert->tag(), index}); }
};

struct ObjectDelegate : QObject, AlertViewDelegate
{
    int taps = 0;
    void alertViewClickedButtonAtIndex(AlertView*, int) override { ++taps; }
};

// What a line cut short ends with.
const QChar cutMark(0x2026);

// About a megabyte of a notice's text, in words.
QString megabyteOf(const QString& piece)
{
    QString text;
    while (text.size() < (1 << 20))
        text += piece;
    return text;
}

// A key as the user types it: to the widget that has the alert's keyboard.
void press(AlertView* alert, int key)
{
    QWidget* target = alert->focusWidget() ? alert->focusWidget() : alert;
    QTest::keyClick(target, Qt::Key(key));
}
}

class AlertViewTest : public YarroTest {};

TEST_F(AlertViewTest, ATapReportsTheButtonIndexWithTheTagAndRemovesTheAlert)
{
    window();
    RecordingDelegate delegate;
    auto* alert = new AlertView("有新版本", "请升级", &delegate, "以后再说", {"马上升级"});
    alert->setTag(1003);
    alert->show();
    EXPECT_EQ(AlertView::visibleAlerts(), QList<AlertView*>{alert});
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "以后再说");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "马上升级");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), QString());

    QPointer<AlertView> watch(alert);
    tap(alert->buttonAtIndex(1));
    flushEvents();
    EXPECT_EQ(delegate.taps, (QList<std::pair<int, int>>{{1003, 1}}));
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

TEST_F(AlertViewTest, WithoutCancelTheOtherButtonsStartAtZero)
{
    window();
    RecordingDelegate delegate;
    auto* alert = new AlertView({}, "网络异常,请检查设置...", &delegate, {}, {"好"});
    alert->setTag(1001);
    alert->show();
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    tap(alert->buttonAtIndex(0));
    EXPECT_EQ(delegate.taps, (QList<std::pair<int, int>>{{1001, 0}}));
}

TEST_F(AlertViewTest, AnAlertWithoutDelegateOrWhoseDelegateIsGoneJustCloses)
{
    window();
    auto* plain = new AlertView({}, "msg", nullptr, "好", {});
    plain->show();
    tap(plain->buttonAtIndex(0));

    auto* delegate = new ObjectDelegate;
    auto* alert = new AlertView({}, "msg", delegate, "好", {});
    alert->show();
    delete delegate;
    tap(alert->buttonAtIndex(0)); // must not reach the deleted delegate
    flushEvents();
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

TEST_F(AlertViewTest, TheAlertCoversTheWindowAboveTheScreens)
{
    auto* w = window();
    auto* alert = new AlertView("t", "m", nullptr, "好", {});
    alert->show();
    EXPECT_EQ(alert->geometry(), w->rect());
    EXPECT_TRUE(alert->isVisible());
    const QRect box = frameIn(alert->buttonAtIndex(0), w);
    EXPECT_TRUE(w->rect().contains(box));
}

// A server's title and text are shown as their characters: the picture they name is never
// opened, nothing is drawn in the forged red, and the tags read as they were sent.
TEST_F(AlertViewTest, MarkupInATitleOrMessageShowsAsItsCharactersAndOpensNoFile)
{
    window();
    MarkupText markup(dataRoot());
    FileOpenWatch watch(markup.picturePath());
    ASSERT_TRUE(watch.isWatching());
    auto* alert = new AlertView(markup.title(), markup.text(), nullptr, {}, {"知道啦"});
    alert->show();
    const QImage shot = alert->grab().toImage();
    flushEvents();

    EXPECT_FALSE(watch.opened()) << "a file named in a notice was opened";
    EXPECT_FALSE(MarkupText::showsRed(shot));
    ASSERT_NE(alert->titleLabel(), nullptr);
    ASSERT_NE(alert->messageLabel(), nullptr);
    EXPECT_TRUE(showsWholeText(alert->titleLabel())) << alert->titleLabel()->displayedLines().join('|').toStdString();
    EXPECT_TRUE(showsWholeText(alert->messageLabel()));
    EXPECT_TRUE(alert->titleLabel()->displayedLines().join("").startsWith("<img src=\""));
}

// A notice of a megabyte, or one of a million line breaks, in a box no taller than the window:
// its texts cut like any outside text and scrolling inside the box, its buttons on the window and
// working.
TEST_F(AlertViewTest, AMegabyteNoticeStaysInTheWindowWithItsButtonsOnIt)
{
    const QString words = megabyteOf(QStringLiteral("尊敬的用户，系统将于今晚维护。Maintenance tonight. "));
    const QString breaks = QString(1 << 20, u'\n') + "end";
    struct Case
    {
        const char* name;
        QString title;
        QString message;
        QString cancel;
        QStringList others;
    };
    const QList<Case> cases{
        {"a megabyte title", words, "短", {}, {"知道啦"}},
        {"a megabyte message", "通知", words, {}, {"知道啦"}},
        {"both", words, words, "以后再说", {"马上升级"}},
        {"line breaks, three buttons", breaks, breaks, "取消", {"拍照", "从相册选择"}},
    };
    for (const char* screen : {"480x320", "667x375"}) {
        setScreenSize(screen);
        QWidget* canvas = window()->canvas();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(screen) + " " + c.name);
            RecordingDelegate delegate;
            auto* alert = new AlertView(c.title, c.message, &delegate, c.cancel, c.others);
            alert->show();
            alert->grab();

            const QRect box = frameIn(alert->box(), canvas);
            EXPECT_TRUE(canvas->rect().contains(box)) << box.y() << " " << box.height();
            for (int i = 0; i < alert->numberOfButtons(); ++i) {
                QPushButton* button = alert->buttonAtIndex(i);
                EXPECT_TRUE(button->isVisible());
                EXPECT_TRUE(box.contains(frameIn(button, canvas))) << i;
                EXPECT_GE(button->height(), 40) << i;
            }
            ScrollView* texts = alert->textArea();
            EXPECT_GT(texts->height(), 60) << "the texts keep room to be read";
            EXPECT_GT(texts->contentSize().height(), texts->height()) << "the texts scroll";
            for (Label* label : {alert->titleLabel(), alert->messageLabel()}) {
                if (label->text().size() < 100)
                    continue;
                EXPECT_TRUE(label->displayedLines().last().endsWith(cutMark)) << "cut like any outside text";
                EXPECT_LE(label->laidOutLength(), 10 * (ShownText::longest + 1));
            }

            // The end of the texts comes into view; the buttons stay where they are.
            const QRect buttonBefore = frameIn(alert->buttonAtIndex(0), canvas);
            texts->setContentOffset(texts->maximumContentOffset());
            EXPECT_EQ(frameIn(alert->buttonAtIndex(0), canvas), buttonBefore);

            tap(alert->buttonAtIndex(0));
            flushEvents();
            EXPECT_EQ(delegate.taps.size(), 1);
            EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
        }
    }
}

// A screen that stands upright turns the canvas: a shown alert follows it and stays inside.
TEST_F(AlertViewTest, AnAlertFollowsTheCanvasWhenItTurns)
{
    Window* w = window();
    auto* alert = new AlertView(megabyteOf("很长的通知 "), {}, nullptr, {}, {"知道啦"});
    alert->show();
    w->canvas()->resize(w->canvas()->height(), w->canvas()->width());
    EXPECT_EQ(alert->geometry(), w->canvas()->rect());
    EXPECT_TRUE(w->canvas()->rect().contains(frameIn(alert->buttonAtIndex(0), w->canvas())));
}

// The keyboard answers the alert on top: Escape its cancel button (or its only one), Return the
// button with the focus, which starts on the cancel button (or the first) and moves with Tab and
// the arrows; up and down scroll a long text.
TEST_F(AlertViewTest, KeysAnswerTheAlertOnTop)
{
    window();
    struct Case
    {
        const char* name;
        QString cancel;
        QStringList others;
        QList<int> keys;
        int tapped; // -1: none, the alert stays
    };
    const QList<Case> cases{
        {"escape, only button", {}, {"知道啦"}, {Qt::Key_Escape}, 0},
        {"return, only button", {}, {"知道啦"}, {Qt::Key_Return}, 0},
        {"escape, cancel", "以后再说", {"马上升级"}, {Qt::Key_Escape}, 0},
        {"return, cancel first", "以后再说", {"马上升级"}, {Qt::Key_Return}, 0},
        {"tab, return", "以后再说", {"马上升级"}, {Qt::Key_Tab, Qt::Key_Enter}, 1},
        {"right, left, return", "以后再说", {"马上升级"}, {Qt::Key_Right, Qt::Key_Left, Qt::Key_Return}, 0},
        {"escape, no cancel among two", {}, {"好", "不好"}, {Qt::Key_Escape}, -1},
        {"tab, tab, three stacked", "取消", {"拍照", "相册"}, {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, 2},
        {"tab goes round three", "取消", {"拍照", "相册"}, {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, 0},
        {"backtab from the cancel", "取消", {"拍照", "相册"}, {Qt::Key_Backtab, Qt::Key_Return}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate;
        QPointer<AlertView> alert = new AlertView("t", "m", &delegate, c.cancel, c.others);
        alert->show();
        for (int key : c.keys)
            press(alert, key);
        flushEvents();
        if (c.tapped < 0) {
            EXPECT_TRUE(delegate.taps.isEmpty());
            ASSERT_FALSE(alert.isNull());
            EXPECT_TRUE(alert->isVisibleAlert());
            alert->clickButtonAtIndex(0);
            flushEvents();
        } else {
            EXPECT_EQ(delegate.taps, (QList<std::pair<int, int>>{{0, c.tapped}}));
            EXPECT_TRUE(alert.isNull());
        }
    }

    // Two alerts: the keys go to the newer; once it is gone, to the older.
    RecordingDelegate delegate;
    auto* older = new AlertView("old", {}, &delegate, {}, {"好"});
    older->setTag(1);
    older->show();
    auto* newer = new AlertView("new", megabyteOf("很长的通知 "), &delegate, "取消", {"确定"});
    newer->setTag(2);
    newer->show();
    press(newer, Qt::Key_Down);
    EXPECT_GT(newer->textArea()->contentOffset().y(), 0) << "down scrolls the text";
    press(newer, Qt::Key_Escape);
    flushEvents();
    press(older, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(delegate.taps, (QList<std::pair<int, int>>{{2, 0}, {1, 0}}));
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}
