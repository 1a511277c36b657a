/*
 * Tests drive a YROiPhoneWebVC presented over a fake peer. Each test scripts pages on the peer,
 * opens the controller on one, and then watches whether it dismisses itself, presents a movie
 * player, drops its loading view, or lets a request reach the peer. Pages built by goingTo
 * navigate by themselves after 50 ms, so each case chooses which address the web view tries to
 * leave for. An address the controller does not act on arrives at the peer as a request under /cb,
 * which is how a test tells an ignored address from a handled one. Cases that leave the controller
 * on screen dismiss it from root and flush events, so the next case starts with nothing presented.
 */
#include "YROiPhoneWebVC.h"

#include "PendulumView.h"
#include "TestWeb.h"
#include "TestWidgets.h"
#include "WebScreenFixture.h"
#include "media/MediaPlayer.h"
#include "media/MoviePlayerViewController.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "web/WebError.h"
#include "web/WebView.h"

#include <QPointer>

namespace {
// A page that goes to address by itself once it has loaded.
QByteArray goingTo(const QString& title, const QString& address)
{
    // Both placeholders are filled in one arg call, so a '%' inside the title cannot be read as
    // the second placeholder.
    return QString("<html><head><meta charset='utf-8'><title>%1</title></head><body>"
                   "<script>setTimeout(function () { location.href = '%2'; }, 50);</script>"
                   "</body></html>")
        .arg(title, address)
        .toUtf8();
}
}

class YROiPhoneWebVCTest : public WebScreenTest
{
protected:
    void SetUp() override
    {
        WebScreenTest::SetUp();
        // Set before any controller opens, so every player presented in these tests uses the null
        // output.
        MediaPlayer::setAudioOutput("null");
        // The call-back address on the peer: an address the page does not obey is fetched there.
        setSetting("GameCallbackUrl", peer.url("/cb"));
        // The playlist answer is held back for 20 s, so a player that asks for it stays waiting
        // and does not reach its end within a test; the end-of-playback test uses a 404 path
        // instead.
        peer.on("/video.m3u8", Reply::text("#EXTM3U\n", "application/vnd.apple.mpegurl").withDelay(20000));
    }

    // The address and type are set before present, so the controller already has both when it
    // appears; an empty type is the ordinary, non-game kind of page.
    YROiPhoneWebVC* open(const QString& address, const QString& webTpye = {})
    {
        auto* page = new YROiPhoneWebVC;
        page->setUrlString(address);
        page->setWebTpye(webTpye);
        return present(page);
    }

    // Whether the page went on to address and asked the peer for it.
    bool fetched(const QString& path) { return waitFor([&] { return !peer.requestsTo(path).isEmpty(); }); }
};

TEST_F(YROiPhoneWebVCTest, TheBackAddressClosesThePageOnlyWhenItIsExact)
{
    struct Case
    {
        const char* name;
        QString target;
        QString webTpye;
        bool closes;
    };
    // Only the bare back address closes the page. A query string turns it into a plain navigation
    // that the peer records. With type "game", even the exact address is let through to the peer.
    const QList<Case> cases{
        {"exact", peer.url("/cb/back"), {}, true},
        {"longer", peer.url("/cb/back?x=1"), {}, false},
        {"game pages ignore it", peer.url("/cb/back"), "game", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        peer.on("/g", Reply::html(goingTo("G", c.target)));
        // QPointer lets the wait below treat a controller that is already deleted as closed.
        QPointer<YROiPhoneWebVC> vc = open(peer.url("/g"), c.webTpye);
        if (c.closes) {
            ASSERT_TRUE(waitFor([&] { return !vc || vc->isBeingDismissed(); }));
            EXPECT_TRUE(finishDismissal(vc));
            // Gives any stray navigation time to reach the peer before checking that the back
            // address was never requested.
            flushWebEvents();
            EXPECT_TRUE(peer.requestsTo("/cb/back").isEmpty()) << "the call-back address is never fetched";
        } else {
            EXPECT_TRUE(fetched("/cb/back"));
            EXPECT_FALSE(vc->isBeingDismissed());
            root->dismissViewController(false);
            flushEvents();
        }
    }
}

TEST_F(YROiPhoneWebVCTest, ThePlayAddressPlaysTheLastAddressInTheMoviePlayer)
{
    struct Case
    {
        const char* name;
        QString target;
        QString played; // empty: no player
    };
    const QString video = peer.url("/video.m3u8");
    // For the first case, the target is split at its last "&&", so the address between the two
    // "&&" is skipped and only the playlist URL is played. With no "&&", the whole play address is
    // handed to the player. A file: address yields no player at all.
    const QList<Case> cases{
        {"after the last &&", peer.url("/cb/play&&http://a.example/x&&") + video, video},
        {"without &&, the whole address", peer.url("/cb/play"), peer.url("/cb/play")},
        {"not a web address", peer.url("/cb/play&&file:///etc/hostname"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        peer.on("/g", Reply::html(goingTo("G", c.target)));
        auto* vc = open(peer.url("/g"));
        ASSERT_TRUE(waitForPage(vc, peer.url("/g")));
        if (c.played.isEmpty()) {
            // No player is expected, so there is nothing to wait for; a fixed 1000 ms flush gives
            // one the chance to appear.
            flushWebEvents(1000);
            EXPECT_EQ(vc->presentedViewController(), nullptr);
        } else {
            ASSERT_TRUE(waitFor([&] { return vc->player() != nullptr; }));
            EXPECT_EQ(vc->presentedViewController(), vc->player());
            EXPECT_EQ(vc->player()->contentUrl(), QUrl(c.played));
            EXPECT_TRUE(vc->player()->shouldAutoplay());
        }
        // The play address never replaces the loaded page: the web view is still on /g.
        EXPECT_EQ(webViewOf(vc)->url(), QUrl(peer.url("/g"))) << "the game stays on screen";
        EXPECT_FALSE(vc->isBeingDismissed());
        root->dismissViewController(false);
        flushEvents();
    }
}

TEST_F(YROiPhoneWebVCTest, TheEndOfPlaybackClosesThePlayerAndLeavesTheGame)
{
    // The stream answers 404, so playback ends at once and the player should dismiss itself.
    peer.on("/broken.m3u8", Reply::ofStatus(404));
    peer.on("/g", Reply::html(goingTo("G", peer.url("/cb/play&&") + peer.url("/broken.m3u8"))));
    auto* vc = open(peer.url("/g"));
    ASSERT_TRUE(waitFor([&] { return vc->player() != nullptr; }));
    QPointer<MoviePlayerViewController> player = vc->player();
    ASSERT_TRUE(waitFor([&] { return !player || player->isBeingDismissed(); }));
    // Advancing by the transition time completes the player's dismissal, after which it is deleted
    // and the game controller is root's presented one again.
    advance(ViewController::transitionMs);
    flushEvents();
    EXPECT_TRUE(player.isNull());
    EXPECT_EQ(root->presentedViewController(), vc);
    EXPECT_FALSE(vc->isBeingDismissed());
}

// Frames of the game and pages of other sites cannot use the call-back addresses.
TEST_F(YROiPhoneWebVCTest, OnlyThePageOfTheGamesOwnOriginIsObeyed)
{
    // A second FakePeer listens on its own port, so its page has a different origin from the game
    // page on peer.
    FakePeer other;
    other.on("/ad", Reply::html(goingTo("Ad", peer.url("/cb/back"))));
    struct Case
    {
        const char* name;
        QByteArray page;
    };
    const QList<Case> cases{
        {"a frame", page("G", "<iframe src='/frame'></iframe>")},
        {"another site", goingTo("G", other.url("/ad"))},
    };
    // The frame comes from the game's own peer, so only its being a frame, not its origin, keeps
    // it from being obeyed.
    peer.on("/frame", Reply::html(goingTo("F", peer.url("/cb/back"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        peer.on("/g", Reply::html(c.page));
        auto* vc = open(peer.url("/g"));
        EXPECT_TRUE(fetched("/cb/back"));
        EXPECT_FALSE(vc->isBeingDismissed());
        root->dismissViewController(false);
        flushEvents();
    }
}

TEST_F(YROiPhoneWebVCTest, TheLoaderGoesWhenThePageLoadsAndTheCacheKeysAreWritten)
{
    peer.on("/g", Reply::html(page("G")));
    auto* vc = open(peer.url("/g"));
    // The loader exists as soon as the controller is presented, before the page has loaded.
    QPointer<PendulumView> pendulum = vc->pendulumView();
    ASSERT_TRUE(pendulum);
    EXPECT_EQ(pendulum->vcType(), "");
    // The web view fills a 667 by 375 frame from the origin.
    EXPECT_EQ(webViewOf(vc)->frame(), QRectF(0, 0, 667, 375));
    // The cache keys are absent before the page has loaded.
    EXPECT_FALSE(UserDefaults::standard().contains("WebKitCacheModelPreferenceKey"));
    ASSERT_TRUE(waitForPage(vc, peer.url("/g")));
    EXPECT_TRUE(waitFor([&] { return pendulum.isNull() || !pendulum->parentWidget(); }));
    // The defaults are reloaded before the three keys are read, so the check sees the values as
    // stored after the load.
    UserDefaults::reload();
    EXPECT_EQ(UserDefaults::standard().object("WebKitCacheModelPreferenceKey"), QVariant(qint64(0)));
    EXPECT_EQ(UserDefaults::standard().object("WebKitDiskImageCacheEnabled"), QVariant(false));
    EXPECT_EQ(UserDefaults::standard().object("WebKitOfflineWebApplicationCacheEnabled"), QVariant(false));
}

TEST_F(YROiPhoneWebVCTest, OnlyAMissingConnectionClosesAFailedPage)
{
    // /never is held back for 20 s, so no real load finishes or fails while the error is injected
    // by hand.
    peer.on("/never", Reply::html(page("late")).withDelay(20000));
    for (int code : {int(WebError::CannotConnectToHost), int(WebError::NotConnectedToInternet)}) {
        SCOPED_TRACE(code);
        QPointer<YROiPhoneWebVC> vc = open(peer.url("/never"));
        ASSERT_TRUE(vc->pendulumView());
        WebError error;
        error.code = code;
        // The failure is delivered straight to the delegate method with a hand-set code. Both
        // codes remove the loader, but only NotConnectedToInternet dismisses the page.
        vc->didFailLoadWithError(webViewOf(vc), error);
        flushEvents();
        EXPECT_EQ(vc->pendulumView(), nullptr);
        if (code == WebError::NotConnectedToInternet) {
            EXPECT_TRUE(finishDismissal(vc));
        } else {
            EXPECT_FALSE(vc->isBeingDismissed());
            root->dismissViewController(false);
            flushEvents();
        }
    }
}

TEST_F(YROiPhoneWebVCTest, TheCloseButtonAndATapOnTheLoader)
{
    peer.on("/never", Reply::html(page("late")).withDelay(20000));
    QPointer<YROiPhoneWebVC> vc = open(peer.url("/never"));
    QPointer<PendulumView> pendulum = vc->pendulumView();
    ASSERT_TRUE(pendulum);
    // A tap on the loader removes it while the page is still loading; the close button stays
    // visible and closes the page.
    tap(pendulum);
    EXPECT_TRUE(waitFor([&] { return pendulum.isNull() || !pendulum->parentWidget(); }));
    ASSERT_TRUE(vc->closeButton());
    EXPECT_TRUE(vc->closeButton()->isVisible());
    tap(vc->closeButton());
    EXPECT_TRUE(finishDismissal(vc));
}
