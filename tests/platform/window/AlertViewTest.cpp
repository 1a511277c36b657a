#include "TestWidgets.h"
#include "YarroTest.h"
#include "window/AlertView.h"
#include "window/Window.h"

#include <QPointer>
#include <QPushButton>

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
