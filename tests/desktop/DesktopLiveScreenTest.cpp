// The live channel screen in a maximized window on the X display, moved by the X server's own
// pointer as a user moves it: at the window's scale a quick drag of 190 pixels is a third of a
// poster, which pages the cover flow all the same (a flick), as does a click on the poster beside
// the centre and a notch of the wheel. A screenshot after each, in screens/.
#include "DesktopTest.h"

#include "FakeLivePortal.h"
#include "FakePeer.h"
#include "OutageRetry.h"
#include "SBPageFlowView.h"
#include "TestWait.h"
#include "VirtualDisplay.h"
#include "YROiPhoneTVSecondVC.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "views/Label.h"
#include "window/Toast.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

class DesktopLiveScreenTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        useBackEnd(backEnd, false);
        portal.install();
        portal.giveToken(QStringLiteral("guest-token"));
        root = plainRoot();
    }

    // The back end lists five channels for any category.
    void answerFiveChannels()
    {
        QJsonArray channels;
        for (int i = 0; i < 5; ++i)
            channels.append(QJsonObject{{"id", 601 + i}, {"imageLink", ""}, {"name", QStringLiteral("CCTV-%1").arg(i + 1)},
                                        {"posterLink", ""}});
        backEnd.on("/yarrovideo/1.1.2/channelList",
                   Reply::json(QJsonObject{{"status", 0},
                                           {"datas", QJsonObject{{"zhujiang", channels}, {"southRibao", QJsonArray()}}}}));
    }
    YROiPhoneTVSecondVC* present(const QString& category)
    {
        auto* screen = new YROiPhoneTVSecondVC;
        screen->setBackTpye(category);
        root->presentViewController(screen, false);
        screen->loadViewIfNeeded();
        return screen;
    }
    // The category "央视" of five channels, open and loaded.
    YROiPhoneTVSecondVC* open()
    {
        answerFiveChannels();
        YROiPhoneTVSecondVC* screen = present(QStringLiteral("央视"));
        EXPECT_TRUE(waitUntil([&] { return screen->leftChannelDataArr().size() == 5 && screen->tokenStr(); }, 60000));
        screen->flowView()->layoutIfNeeded();
        return screen;
    }

    // Waits until the flow has come to rest on page.
    static bool restsOn(SBPageFlowView* flow, qint64 page)
    {
        return waitUntil([&] {
            const ScrollView* scroll = flow->scrollView();
            return flow->currentPageIndex() == page && scroll->contentOffset().x() == scroll->width()
                && !scroll->isDragging() && !scroll->isDecelerating();
        }, 10000);
    }

    FakePeer backEnd;
    FakeLivePortal portal;
    ViewController* root = nullptr;
};

TEST_F(DesktopLiveScreenTest, InAMaximizedWindowAQuickDragAClickBesideAndTheWheelPageTheCoverFlow)
{
    Window* w = shownWindow();
    YROiPhoneTVSecondVC* screen = open();
    ASSERT_TRUE(display().run(QStringLiteral("wmctrl"), {"-i", "-r", QString::number(w->winId()), "-b",
                                                         "add,maximized_vert,maximized_horz"}));
    ASSERT_TRUE(waitUntil([&] { return w->scale() > 2; }, 10000)) << describe(w);
    ASSERT_TRUE(waitForPicture(w));
    SBPageFlowView* flow = screen->flowView();
    const QRect centre = pixelRect(flow->scrollView());
    const QString y = QString::number(centre.center().y());
    shot(QStringLiteral("live-maximized"));

    // 190 pixels to the left in 0.3 s, let go at once: a third of the poster at this scale.
    const int x = centre.center().x() + 90;
    QStringList quick = {"mousemove", QString::number(x), y, "mousedown", "1"};
    for (int step = 1; step <= 6; ++step)
        quick << "sleep" << "0.05" << "mousemove" << QString::number(x - step * 190 / 6) << y;
    quick << "mouseup" << "1";
    ASSERT_TRUE(xdotool(quick));
    EXPECT_TRUE(restsOn(flow, 1)) << flow->currentPageIndex();
    ASSERT_TRUE(waitForPicture(w));
    shot(QStringLiteral("live-maximized-flick"));

    // A click on the poster right of the centre.
    ASSERT_TRUE(xdotool({"mousemove", QString::number(centre.right() + centre.width() / 4), y, "click", "1"}));
    EXPECT_TRUE(restsOn(flow, 2)) << flow->currentPageIndex();

    // A notch of the wheel towards the user, over the poster left of the centre.
    ASSERT_TRUE(xdotool({"mousemove", QString::number(centre.left() - centre.width() / 4), y, "click", "5"}));
    ASSERT_TRUE(waitUntil([&] { return flow->scrollView()->isDecelerating() || flow->currentPageIndex() == 3; }, 10000));
    advance(1000);
    EXPECT_TRUE(restsOn(flow, 3)) << flow->currentPageIndex();
    ASSERT_TRUE(waitForPicture(w));
    shot(QStringLiteral("live-maximized-wheel"));
}

// Opened while the back ends are away: the screen shows no channel, and a click on the cover
// flow says why nothing plays, in a toast on the screen. Once the back ends are back, the channels
// and the first one's guide show by themselves. Screenshots of the three in screens/.
TEST_F(DesktopLiveScreenTest, AScreenOpenedInAnOutageSaysWhyATapPlaysNothingAndFillsItselfLater)
{
    Window* w = shownWindow();
    answerFiveChannels();
    portal.setProgramme(QStringLiteral("601"), {{"19:00", "新闻联播"}, {"19:30", "焦点访谈"}});
    backEnd.goAway();
    portal.peer().goAway();
    YROiPhoneTVSecondVC* screen = present(QStringLiteral("全国"));
    ASSERT_TRUE(waitUntil([&] { return screen->isChannelListRetrying() && screen->isGuestLoginOut(); }, 60000));
    ASSERT_TRUE(waitForPicture(w));
    const QRect table = pixelRect(screen->leftTableView());
    const QRect guide = pixelRect(screen->middleTableView());
    const QImage empty = shot(QStringLiteral("live-outage"));

    const QRect flow = pixelRect(screen->flowView());
    ASSERT_TRUE(xdotool({"mousemove", QString::number(flow.center().x()), QString::number(flow.center().y()),
                         "click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<Toast*>() != nullptr; }, 10000));
    Toast* toast = screen->findChild<Toast*>();
    EXPECT_EQ(toast->text(), QStringLiteral("请检查网络情况"));
    advance(Toast::fadeMs);
    const QRect toastArea = pixelRect(toast);
    const QImage told = shotWhen(QStringLiteral("live-outage-tap"), [&](const QImage& now) {
        return pixelsDiffering(now, toastArea, empty.copy(toastArea), 16) > toastArea.width() * toastArea.height() / 4;
    });
    EXPECT_GT(pixelsDiffering(told, toastArea, empty.copy(toastArea), 16), toastArea.width() * toastArea.height() / 4)
        << "the toast shows on the screen: " << pixelsDiffering(told, toastArea, empty.copy(toastArea), 16) << " of "
        << toastArea.width() * toastArea.height();

    ASSERT_TRUE(backEnd.comeBack());
    ASSERT_TRUE(portal.peer().comeBack());
    advance(OutageRetry::longestPauseMs);
    ASSERT_TRUE(waitUntil([&] {
        return screen->leftChannelDataArr().size() == 5 && screen->tokenStr() && screen->liveProgramArr().size() == 2;
    }, 60000));
    EXPECT_FALSE(screen->middleLb()->isVisible());
    // The five rows (white logo boxes and names) where the table was empty, and the two rows of
    // the guide (the first one highlighted).
    const auto filled = [&](const QImage& now) {
        return pixelsDiffering(now, table, empty.copy(table), 16) > table.width() * table.height() / 10
               && pixelsDiffering(now, guide, empty.copy(guide), 16) > guide.width() * guide.height() / 20;
    };
    const QImage back = shotWhen(QStringLiteral("live-outage-back"), filled);
    EXPECT_TRUE(filled(back)) << pixelsDiffering(back, table, empty.copy(table), 16) << " of " << table.width() * table.height()
                              << ", " << pixelsDiffering(back, guide, empty.copy(guide), 16) << " of "
                              << guide.width() * guide.height();
}

}  // namespace
