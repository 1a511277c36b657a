/*
 * Tests Toast::show, which puts a text box over a view and removes it after a display time plus a
 * fade. The style passed in sets the box's minimum size, its offset from the view's centre and its
 * opacity. The tests check placement against that style and that each toast keeps its own timer.
 * They also check that a long text widens the box, wraps to two lines and is cut with an ellipsis,
 * and that markup in the text is shown as characters without any file being opened.
 */
#include "FileOpenWatch.h"
#include "MarkupText.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "views/Label.h"
#include "views/ShownText.h"
#include "window/Toast.h"

#include <QFontMetricsF>
#include <QPointer>

#include <optional>

class ToastTest : public YarroTest {};

TEST_F(ToastTest, SizeOffsetAndOpacityFollowTheStyle)
{
    QWidget view;
    view.resize(568, 320);
    // This style asks for at least 284x58, a centre 112 below the view's centre, and opacity 0.8.
    Toast* toast = Toast::show(&view, "请检查网络", {QSizeF(284, 58), 112, 0.8, 2000});
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), "请检查网络");
    EXPECT_GE(toast->width(), 284);
    EXPECT_GE(toast->height(), 58);
    // QRect::center rounds down for even sizes, hence the +0.5. The view is 568x320, so the
    // expected centre is x 284 and y 160 + 112.
    EXPECT_NEAR(toast->geometry().center().x() + 0.5, 284, 1);
    EXPECT_NEAR(toast->geometry().center().y() + 0.5, 160 + 112, 1);
    EXPECT_DOUBLE_EQ(toast->styleOpacity(), 0.8);

    // An empty style gives no offset, so this toast sits at the view's centre.
    Toast* centred = Toast::show(&view, "x", {});
    EXPECT_NEAR(centred->geometry().center().y() + 0.5, 160, 1);
}

TEST_F(ToastTest, EachToastHidesOnItsOwnScheduleAndRemovesItself)
{
    QWidget view;
    view.resize(667, 375);
    // With the default style a toast stays 2000 ms and then fades for fadeMs before deleting
    // itself. The QPointer shows when that happens.
    QPointer<Toast> first = Toast::show(&view, "one", {});
    advance(1000);
    QPointer<Toast> second = Toast::show(&view, "two", {});
    // The clock now stands at 2000 + fadeMs - 1 since the first toast appeared. The second toast,
    // shown 1000 ms later, runs on its own timer.
    advance(1000 + Toast::fadeMs - 1);
    EXPECT_FALSE(first.isNull()); // still fading out
    advance(1);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());
    advance(1000);
    EXPECT_TRUE(second.isNull());
}

// The box grows with its text up to the view's width, less a margin each side; a longer text
// takes a second line, and past two lines it is cut, however long it is.
TEST_F(ToastTest, ALongTextWidensTheBoxThenTakesASecondLineAndIsCutThere)
{
    QWidget view;
    view.resize(480, 320);
    QString megabyte;
    // About a million characters, built by repeating one sentence, to show that layout cost stays
    // bounded by what is displayed.
    while (megabyte.size() < (1 << 20))
        megabyte += QStringLiteral("验证码发送失败，请稍后再试。");
    struct Case
    {
        const char* name;
        QString text;
        int lines;
        // Left unset for the line-breaks case, whose width is not checked.
        std::optional<bool> widened;
        bool cut;
    };
    const QList<Case> cases{
        {"short", "短", 1, false, false},
        {"wider than the minimum", QString(20, QChar(0x957F)), 1, true, false},
        {"wider than the view", QString(40, QChar(0x957F)), 2, true, false},
        {"a megabyte", megabyte, 2, true, true},
        {"a megabyte of line breaks", QString(1 << 20, u'\n'), 2, std::nullopt, true},
    };
    const QChar ellipsis(0x2026);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A minimum width of 240 is what the widened check compares against. The offset is zero
        // and the opacity full.
        Toast* toast = Toast::show(&view, c.text, {QSizeF(240, 58), 0, 1, 2000});
        // Renders the toast once before its displayed lines are read.
        toast->grab();
        const QStringList lines = toast->label()->displayedLines();
        EXPECT_EQ(lines.size(), c.lines) << lines.join('|').left(200).toStdString();
        if (c.widened) {
            EXPECT_EQ(toast->width() > 240, *c.widened) << toast->width();
        }
        // A margin of Toast::margin is kept on each side, so here the width is at most 480 - 2 *
        // margin.
        EXPECT_LE(toast->width(), 480 - 2 * Toast::margin);
        EXPECT_TRUE(view.rect().contains(toast->geometry()));
        const double lineHeight = QFontMetricsF(toast->label()->font()).height();
        // The height is at most the minimum of 58, or two lines plus both margins, with one pixel
        // allowed for rounding.
        EXPECT_LE(toast->height(), std::max(58.0, 2 * Toast::margin + 2 * lineHeight + 1));
        EXPECT_EQ(lines.last().endsWith(ellipsis), c.cut) << lines.last().left(100).toStdString();
        // Only about as many characters as two lines need are laid out, whatever the length of the
        // text.
        EXPECT_LE(toast->label()->laidOutLength(), 2000) << "a megabyte costs what two lines cost";
        // Cutting affects only what is shown. text() still returns the whole string.
        EXPECT_EQ(toast->text(), c.text) << "the toast keeps the whole text";
    }
}

// A server's message is shown as its characters: the picture it names is never opened and
// nothing is drawn in the forged red.
TEST_F(ToastTest, MarkupShowsAsItsCharactersAndOpensNoFile)
{
    QWidget view;
    view.resize(667, 375);
    MarkupText markup(dataRoot());
    // Watches for any open of the picture the markup names, so an attempt to load it would be
    // seen.
    FileOpenWatch watch(markup.picturePath());
    ASSERT_TRUE(watch.isWatching());
    for (const QString& text : {markup.title(), markup.text()}) {
        SCOPED_TRACE(text.toStdString());
        Toast* toast = Toast::show(&view, text, {QSizeF(333, 58), 0, 1, 2000});
        // Lets the fade-in finish, so the grabbed image shows the toast at full opacity.
        advance(Toast::fadeMs);
        const QImage shot = toast->grab().toImage();
        // A pixel near the top middle should be close to black, which shows the box was painted.
        EXPECT_TRUE(colorNear(QColor(shot.pixel(shot.width() / 2, 2)), Qt::black, 60)) << "the toast is drawn";
        // Handles pending events so that any deferred load would have happened before the check.
        flushEvents();
        EXPECT_FALSE(watch.opened()) << "a file named in a message was opened";
        EXPECT_FALSE(MarkupText::showsRed(shot));
        EXPECT_TRUE(toast->label()->displayedLines().join("").startsWith("<")) << "the tags read as sent";
    }
}
