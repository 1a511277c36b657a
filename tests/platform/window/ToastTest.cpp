#include "YarroTest.h"
#include "window/Toast.h"

#include <QPointer>

class ToastTest : public YarroTest {};

TEST_F(ToastTest, SizeOffsetAndOpacityFollowTheStyle)
{
    QWidget view;
    view.resize(568, 320);
    Toast* toast = Toast::show(&view, "请检查网络", {QSizeF(284, 58), 112, 0.8, 2000});
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), "请检查网络");
    EXPECT_GE(toast->width(), 284);
    EXPECT_GE(toast->height(), 58);
    EXPECT_NEAR(toast->geometry().center().x() + 0.5, 284, 1);
    EXPECT_NEAR(toast->geometry().center().y() + 0.5, 160 + 112, 1);
    EXPECT_DOUBLE_EQ(toast->styleOpacity(), 0.8);

    Toast* centred = Toast::show(&view, "x", {});
    EXPECT_NEAR(centred->geometry().center().y() + 0.5, 160, 1);
}

TEST_F(ToastTest, EachToastHidesOnItsOwnScheduleAndRemovesItself)
{
    QWidget view;
    view.resize(667, 375);
    QPointer<Toast> first = Toast::show(&view, "one", {});
    advance(1000);
    QPointer<Toast> second = Toast::show(&view, "two", {});
    advance(1000 + Toast::fadeMs - 1);
    EXPECT_FALSE(first.isNull()); // still fading out
    advance(1);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());
    advance(1000);
    EXPECT_TRUE(second.isNull());
}

TEST_F(ToastTest, ALongTextWidensTheBoxButStaysOnOneLine)
{
    QWidget view;
    view.resize(480, 320);
    Toast* shortToast = Toast::show(&view, "短", {QSizeF(240, 58), 0, 1, 2000});
    Toast* longToast = Toast::show(&view, QString(40, QChar(0x957F)), {QSizeF(240, 58), 0, 1, 2000});
    EXPECT_EQ(shortToast->width(), 240);
    EXPECT_GT(longToast->width(), 240);
    EXPECT_EQ(longToast->height(), shortToast->height());
}
