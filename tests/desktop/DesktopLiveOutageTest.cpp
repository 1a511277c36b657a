// A live channel on the live screen, on the X display, while its stream server goes away and comes
// back: the screen shows the player's loading animation over the still picture while the stream
// is away, and the channel's picture moves on by itself once it is back, the animation gone. The
// channel's picture is grey, so the animation's orange shows where it is drawn. Screenshots in
// screens/.
#include "DesktopTest.h"

#include "FMGVideoPlayView.h"
#include "FakeLivePortal.h"
#include "FakePeer.h"
#include "LiveHlsServer.h"
#include "SBPageFlowView.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "VirtualDisplay.h"
#include "YROiPhoneTVSecondVC.h"
#include "lists/ScrollView.h"
#include "media/VideoSurface.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Pixels of the loading animation's orange inside area.
int orangePixelsIn(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c(image.pixel(x, y));
            count += c.red() > 180 && c.red() - c.blue() > 100 && c.green() > 90 && c.green() < 210 ? 1 : 0;
        }
    return count;
}

class DesktopLiveOutageTest : public DesktopTest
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
        // The play link is the channel's own playlist: the screen plays it as it stands.
        portal.addChannel(QStringLiteral("601"), QStringLiteral("CCTV-1"), server.playlistUrl());
        backEnd.on("/yarrovideo/1.1.2/channelList",
                   Reply::json(QJsonObject{
                       {"status", 0},
                       {"datas", QJsonObject{{"zhujiang", QJsonArray{QJsonObject{{"id", 601},
                                                                                 {"imageLink", ""},
                                                                                 {"name", "CCTV-1"},
                                                                                 {"posterLink", ""}}}},
                                             {"southRibao", QJsonArray()}}}}));
        root = plainRoot();
    }

    LiveHlsServer server;
    FakePeer backEnd;
    FakeLivePortal portal;
    ViewController* root = nullptr;
};

TEST_F(DesktopLiveOutageTest, TheScreenShowsThatItWaitsWhileTheServerIsAwayAndPlaysOnOnceItIsBack)
{
    shownWindow();
    auto* screen = new YROiPhoneTVSecondVC;
    screen->setBackTpye(QStringLiteral("央视"));
    root->presentViewController(screen, false);
    screen->loadViewIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return screen->leftChannelDataArr().size() == 1 && screen->tokenStr(); }, 60000));
    screen->flowView()->layoutIfNeeded();
    tap(screen->flowView()->scrollView());

    FMGVideoPlayView* player = screen->fmVideoPlayer();
    VideoSurface* surface = player->playerLayer();
    const auto picturesMoveOn = [&] {
        const quint64 from = surface->framesRendered();
        return waitUntil([&] { return surface->framesRendered() >= from + 25; }, 60000);
    };
    ASSERT_TRUE(picturesMoveOn()) << player->player()->errorText().toStdString();
    const QRect animation = pixelRect(player->animationImg());
    const QRect picture = pixelRect(surface);
    QImage playing = shotWhen(QStringLiteral("live-outage-playing"),
                              [&](const QImage& shown) { return orangePixelsIn(shown, animation) == 0; });
    ASSERT_EQ(orangePixelsIn(playing, animation), 0);

    // Away: the loading animation over the last picture, the button still at pause.
    server.goAway();
    ASSERT_TRUE(waitUntil([&] { return player->player()->isRecoveringLiveStream(); }, 60000));
    const QImage waiting = shotWhen(QStringLiteral("live-outage-waiting"),
                                    [&](const QImage& shown) { return orangePixelsIn(shown, animation) > 20; });
    EXPECT_GT(orangePixelsIn(waiting, animation), 20);
    EXPECT_TRUE(player->playOrPauseBtn()->isSelected());
    EXPECT_FALSE(player->isShowingFailure());

    // Back: the next attempt comes within the longest wait between two, and the picture moves on
    // with the animation gone.
    server.comeBack();
    advance(player->player()->liveRecovery().longestRetryMs);
    ASSERT_TRUE(picturesMoveOn());
    const QImage back = shotWhen(QStringLiteral("live-outage-back"), [&](const QImage& shown) {
        return orangePixelsIn(shown, animation) == 0 && shown.copy(picture) != waiting.copy(picture);
    });
    EXPECT_EQ(orangePixelsIn(back, animation), 0);
    EXPECT_NE(back.copy(picture), waiting.copy(picture));
    const QImage later = shotWhen(QStringLiteral("live-outage-later"),
                                  [&](const QImage& shown) { return shown.copy(picture) != back.copy(picture); });
    EXPECT_NE(later.copy(picture), back.copy(picture));
    EXPECT_TRUE(player->playOrPauseBtn()->isSelected());
}

}  // namespace
