// The sports screen against the loopback portal, with ffmpeg-made streams.
#include "LiveScreenFixture.h"

#include "FMGVideoPlayView.h"
#include "JYMaskView.h"
#include "PeerSettle.h"
#include "TestMedia.h"
#include "TestWidgets.h"
#include "YROiPhoneSportSecondCell.h"
#include "YROiPhoneSportSecondVC.h"
#include "lists/TableView.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"
#include "window/Toast.h"
#include "window/Window.h"

namespace {

// Screens are shown through the fixture's present(), and guarded follows the last one so a test
// can tell when it was torn down.
class YROiPhoneSportSecondVCTest : public LiveScreenTest
{
protected:
    YROiPhoneSportSecondVC* open()
    {
        auto* screen = new YROiPhoneSportSecondVC;
        guarded = present(screen);
        return screen;
    }
    YROiPhoneSportSecondVC* openWithToken()
    {
        YROiPhoneSportSecondVC* screen = open();
        // Waits for the guest login's token, because a tap made before the token sends no play
        // request.
        EXPECT_TRUE(waitFor([&] { return screen->tokenStr().has_value(); }));
        return screen;
    }
    // The halves are found by tag 1000 + index: half 0 has tag 1000 and sends id "619", and half 1
    // has tag 1001 and sends "605".
    Button* half(YROiPhoneSportSecondVC* screen, int i) { return findByTag<Button>(screen, 1000 + i); }
    QString variantUrl(int n) const { return portal.variantsUrl() + '/' + TestMedia::variantPath(n); }
    QString addPlayableChannel(const QString& id, const QString& name, int variants)
    {
        // The play link is a master playlist of the first `variants` test variants, served by the
        // portal, and the channel is registered with it.
        const QString playLink =
            portal.servePlaylist(id + ".m3u8", TestMedia::masterPlaylist(variants, portal.variantsUrl()));
        portal.addChannel(id, name, playLink);
        return playLink;
    }
    void serveMedia()
    {
        // A failed ASSERT here returns only from this helper, and the calling test goes on
        // running.
        ASSERT_TRUE(TestMedia::variantsAvailable()) << TestMedia::errorText().toStdString();
        portal.serveMedia();
    }
    // Counts every play request the portal has seen during the whole test, not only the latest
    // ones.
    int playRequests() const { return int(portal.peer().requestsTo(FakeLivePortal::tvPlayPath()).size()); }
    bool firstFrame(YROiPhoneSportSecondVC* screen)
    {
        return waitFor([&] { return screen->fmVideoPlayer()->playerLayer()->framesRendered() > 0; });
    }

    QPointer<YROiPhoneSportSecondVC> guarded;
};

TEST_F(YROiPhoneSportSecondVCTest, EachHalfTunesItsChannelAndPlaysTheSecondVariant)
{
    serveMedia();
    // With three variants the screen plays variant 2 and offers 2, 3 and the play link as "高清",
    // "畅清" and "自适应".
    const QString playLink = addPlayableChannel("605", "CCTV-5", 3);
    YROiPhoneSportSecondVC* screen = openWithToken();
    EXPECT_EQ(findByName<Label>(screen, "titleLabel")->text(), QStringLiteral("体育"));
    EXPECT_EQ(half(screen, 0)->findChild<Label*>()->text(), QStringLiteral("中央5+－体育赛事"));
    EXPECT_EQ(half(screen, 1)->findChild<Label*>()->text(), QStringLiteral("中央5－体育"));
    EXPECT_FALSE(screen->episodePlayTypeBtn()->isVisible());

    tap(half(screen, 1));
    ASSERT_TRUE(firstFrame(screen)) << screen->fmVideoPlayer()->player()->errorText().toStdString();
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::tvPlayPath()),
              (QList<QJsonObject>{{{"token", "guest-token"}, {"id", "605"}, {"terminal_type", "1"}}}));
    EXPECT_EQ(screen->episodePlayLb()->text(), QStringLiteral("CCTV-5"));
    // The player fills the screen: no full-screen toggle on its bar.
    EXPECT_TRUE(screen->fmVideoPlayer()->fullScreenBtn()->isHidden());
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(variantUrl(2)));
    EXPECT_TRUE(waitFor([&] { return screen->fmVideoPlayer()->player()->videoSize() == TestMedia::variantSize(2); }));
    // The order is the variant playing, then the other variant, then the master link, which
    // matches the menu's rows.
    EXPECT_EQ(screen->selectUrlArr(), (QStringList{variantUrl(2), variantUrl(3), playLink}));
    EXPECT_TRUE(screen->episodePlayTypeBtn()->isVisible());
    EXPECT_EQ(screen->episodePlayTypeBtn()->title(), QStringLiteral("高清"));

    tap(screen->episodePlayTypeBtn());
    EXPECT_EQ(screen->episodePlayTypeArr(), (QStringList{"高清", "畅清", "自适应"}));
    screen->episodePlayTypeTableView()->layoutIfNeeded();
    // Row 1 is the second entry, variant 3, so both the title and the stream change to "畅清".
    tap(screen->episodePlayTypeTableView()->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
    EXPECT_EQ(screen->episodePlayTypeBtn()->title(), QStringLiteral("畅清"));
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(variantUrl(3)));
    EXPECT_TRUE(waitFor([&] { return screen->fmVideoPlayer()->player()->videoSize() == TestMedia::variantSize(3); }));
    // After a row is chosen one tap opens the menu again.
    tap(screen->episodePlayTypeBtn());
    EXPECT_TRUE(screen->blackView()->isVisible());
    EXPECT_EQ(screen->episodePlayTypeTableView()->indexPathForSelectedRow(), IndexPath::forRow(1, 0));

    // The player's back returns to the halves; the screen stays.
    tap(screen->playerBackButton());
    EXPECT_FALSE(screen->fmVideoPlayer()->isVisible());
    EXPECT_FALSE(screen->blackView()->isVisible());
    EXPECT_FALSE(screen->episodePlayTypeBtn()->isSelected());
    EXPECT_FALSE(guarded.isNull());

    // The other half sends the other channel.
    tap(half(screen, 0));
    ASSERT_TRUE(waitFor([&] { return playRequests() == 2; }));
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::tvPlayPath())[1].value("id"), QJsonValue("619"));
    // A new channel starts again at the first row and its title.
    EXPECT_EQ(screen->firstPath(), 0);
    EXPECT_EQ(screen->episodePlayTypeBtn()->title(), QStringLiteral("高清"));
}

TEST_F(YROiPhoneSportSecondVCTest, ATappedHalfRestsForFiveSecondsAlone)
{
    YROiPhoneSportSecondVC* screen = openWithToken();
    tap(half(screen, 0));
    // The second tap on the same half is ignored: only one request goes out, and the half stays
    // disabled.
    tap(half(screen, 0));
    ASSERT_TRUE(waitFor([&] { return playRequests() == 1; }));
    EXPECT_FALSE(half(screen, 0)->isEnabled());
    EXPECT_TRUE(half(screen, 1)->isEnabled());
    tap(half(screen, 1));
    ASSERT_TRUE(waitFor([&] { return playRequests() == 2; }));

    // The manual clock has not moved since either tap, so both pauses end together at 5000 ms:
    // 4999 is still too early and 1 more re-enables them.
    advance(4999);
    EXPECT_FALSE(half(screen, 0)->isEnabled());
    advance(1);
    EXPECT_TRUE(half(screen, 0)->isEnabled());
    EXPECT_TRUE(half(screen, 1)->isEnabled());
    tap(half(screen, 0));
    ASSERT_TRUE(waitFor([&] { return playRequests() == 3; }));
}

TEST_F(YROiPhoneSportSecondVCTest, WithoutNetworkTheHalfAnswersAtOnceWithAMessage)
{
    YROiPhoneSportSecondVC* screen = openWithToken();
    // With no network the tap is answered with a toast straight away and the half is not disabled.
    setSetting("NetworkType", "none");
    tap(half(screen, 1));
    EXPECT_TRUE(half(screen, 1)->isEnabled());
    ASSERT_NE(screen->findChild<Toast*>(), nullptr);
    EXPECT_EQ(screen->findChild<Toast*>()->text(), QStringLiteral("请检查网络情况"));
    // A predicate that is never true makes this a 200 ms real-time pause, so any stray request
    // would have arrived before the count.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(playRequests(), 0);
}

TEST_F(YROiPhoneSportSecondVCTest, BeforeTheTokenATapRequestsNothing)
{
    // Holding the login keeps the token from coming, so the tap lands before there is one.
    portal.peer().hold(FakeLivePortal::guestLoginPath());
    YROiPhoneSportSecondVC* screen = open();
    tap(half(screen, 0));
    // The half is disabled even though nothing was sent.
    EXPECT_FALSE(half(screen, 0)->isEnabled());
    ASSERT_TRUE(waitFor([&] { return portal.peer().heldCount(FakeLivePortal::guestLoginPath()) == 1; }));
    portal.peer().releaseHeld(FakeLivePortal::guestLoginPath());
    ASSERT_TRUE(waitFor([&] { return screen->tokenStr().has_value(); }));
    EXPECT_EQ(playRequests(), 0);
    // A failed login leaves no token and says nothing. Its request is answered at once, so that
    // its reply is handled before the checks (and nothing is left in flight when the test ends).
    portal.peer().stopHolding(FakeLivePortal::guestLoginPath());
    portal.peer().on(FakeLivePortal::guestLoginPath(), Reply::json(R"({"token":""})"));
    screen->getGuestTokenDataNetworkRequest();
    // Waits until the second login request has been seen and its reply handled.
    ASSERT_TRUE(PeerSettle::waitForRequests(portal.peer(), FakeLivePortal::guestLoginPath(), 2));
    // The token from the first login is still there after the empty one.
    EXPECT_EQ(screen->tokenStr(), QStringLiteral("guest-token"));
    EXPECT_EQ(screen->findChild<Toast*>(), nullptr);
}

TEST_F(YROiPhoneSportSecondVCTest, TheHalfTappedLastWins)
{
    serveMedia();
    addPlayableChannel("619", "CCTV-5+", 2);
    addPlayableChannel("605", "CCTV-5", 1);
    // Holding half 0's playlist keeps its tuning unfinished while half 1 tunes and plays.
    portal.peer().hold("/live/619.m3u8");
    YROiPhoneSportSecondVC* screen = openWithToken();
    tap(half(screen, 0));
    ASSERT_TRUE(waitFor([&] { return portal.peer().heldCount("/live/619.m3u8") == 1; }));
    tap(half(screen, 1));
    ASSERT_TRUE(firstFrame(screen));
    portal.peer().releaseHeld("/live/619.m3u8");
    // A 500 ms pause lets the released reply be handled; it must not replace CCTV-5's stream or
    // label.
    waitFor([] { return false; }, 500);
    EXPECT_EQ(screen->episodePlayLb()->text(), QStringLiteral("CCTV-5"));
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(variantUrl(1)));
    EXPECT_EQ(screen->selectUrlArr().first(), variantUrl(1));
    EXPECT_EQ(screen->episodePlayTypeArr(), QStringList());
}

TEST_F(YROiPhoneSportSecondVCTest, APlaylistWithoutVariantsPlaysThePlayLinkWithoutMenu)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    portal.serveMedia();
    // The play link is the plain live stream, not a master playlist, so there are no variants to
    // choose from.
    const QString playLink = portal.mediaUrl(TestMedia::livePath());
    portal.addChannel("619", "CCTV-5+", playLink);
    YROiPhoneSportSecondVC* screen = openWithToken();
    tap(half(screen, 0));
    ASSERT_TRUE(firstFrame(screen));
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(playLink));
    EXPECT_FALSE(screen->episodePlayTypeBtn()->isVisible());
    EXPECT_TRUE(screen->selectUrlArr().isEmpty());
    // With no list the menu has one row that takes no taps.
    tap(screen->episodePlayTypeBtn());
    EXPECT_EQ(screen->episodePlayTypeArr(), QStringList{"自适应"});
    EXPECT_FALSE(screen->episodePlayTypeTableView()->isUserInteractionEnabled());
}

TEST_F(YROiPhoneSportSecondVCTest, LeavingStopsEverythingAndTakesTheMaskAlong)
{
    serveMedia();
    addPlayableChannel("605", "CCTV-5", 1);
    // The playlist is held so that the screen is left while tuning is still going on.
    portal.peer().hold("/live/605.m3u8");
    YROiPhoneSportSecondVC* screen = openWithToken();
    tap(half(screen, 1));
    ASSERT_TRUE(waitFor([&] { return portal.peer().heldCount("/live/605.m3u8") == 1; }));
    ASSERT_EQ(window()->findChildren<JYMaskView*>().size(), 1);
    tap(screen->backButton());
    EXPECT_EQ(window()->findChildren<JYMaskView*>().size(), 0);
    portal.peer().releaseHeld("/live/605.m3u8");
    waitFor([] { return false; }, 300);
    // The screen may already be gone after 300 ms, so its player is checked only if it remains.
    if (guarded) {
        EXPECT_FALSE(screen->fmVideoPlayer()->player()->hasItem());
    }
    // The rest of the half's pause goes with the screen.
    advance(6000);
    EXPECT_TRUE(guarded.isNull());
}

TEST_F(YROiPhoneSportSecondVCTest, TheBackgroundFollowsTheScreenWidth)
{
    for (const char* size : {"480x320", "667x375"}) {
        setSetting("ScreenSize", size);
        auto* screen = new YROiPhoneSportSecondVC;
        screen->loadViewIfNeeded();
        auto* background = findByName<ImageView>(screen, "sportBackground");
        ASSERT_NE(background, nullptr);
        // The frame comes from the screen's own metrics for each size: 44 points down, with the
        // rest of the height below.
        EXPECT_EQ(background->frame(), QRectF(0, 44, screen->screenMetrics().newSCREENW, screen->screenMetrics().newSCREENH - 44));
        EXPECT_FALSE(background->image().isNull());
        // The screen was never presented, so it is deleted directly.
        delete screen;
    }
}

TEST(YROiPhoneSportSecondCellTest, HasItsThreeViews)
{
    // A cell built without data shows its placeholder texts.
    YROiPhoneSportSecondCell cell;
    EXPECT_EQ(cell.tvNameLb()->text(), QStringLiteral("浙江卫视"));
    EXPECT_EQ(cell.tvIfoLb()->text(), QStringLiteral("3月2日"));
    EXPECT_EQ(cell.iconImg()->frame(), QRectF(10, 5, 50, 50));
}

} // namespace
