/*
 * Tests an HTMLWebVC screen: a web view above a 40-high bar that holds back, logo and refresh
 * buttons. Each test opens the screen through the fixture, with a start address usually served by
 * the local fake server `peer`, then drives it with taps and waits. The tests cover the bar layout
 * per screen size, the logo animation during loads, back, refresh and closing, portal-page address
 * matching, refusal of non-web addresses, and a memory warning.
 */
#include "HTMLWebVC.h"

#include "TestWait.h"
#include "TestWeb.h"
#include "TestWidgets.h"
#include "WebScreenFixture.h"
#include "base/Resources.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/View.h"
#include "web/WebView.h"

#include <QPointer>
#include <QSet>

namespace {
// A page that is one big link, so a tap anywhere follows it.
QString linkBody(const QString& href)
{
    // The address goes into the attribute unescaped through arg, so it must not contain a single
    // quote.
    return QString("<a href='%1' style='display:block;width:100%;height:100vh;background:#eee'>go</a>").arg(href);
}

bool sameImage(const QPixmap& a, const QPixmap& b)
{
    // A null first pixmap never matches, so a cleared icon cannot pass for a resource image; the
    // pixels are compared as QImage.
    return !a.isNull() && a.toImage() == b.toImage();
}
}

class HTMLWebVCTest : public WebScreenTest
{
protected:
    // Sets the start address before presenting and returns the presented screen, so tests can find
    // its children by name.
    HTMLWebVC* open(const QString& address)
    {
        auto* page = new HTMLWebVC;
        page->setUrlString(address);
        return present(page);
    }
};

TEST_F(HTMLWebVCTest, TheBarButtonsSitByTheScreenWidth)
{
    // Each row gives a "WxH" size and the expected x of each bar button, checked to within 0.5.
    struct Case
    {
        QString size;
        double back;
        double logo;
        double refresh;
    };
    for (const Case& c : {Case{"568x320", 164, 264, 364}, Case{"667x375", 199.56, 313.5, 427.44},
                          Case{"480x320", 132.39, 220, 307.61}}) {
        SCOPED_TRACE(c.size.toStdString());
        setSetting("ScreenSize", c.size);
        // For "667x375", W is 667 and H is 375, so the web view should be (0, 0, 667, 335) and the
        // bar should start at y 335.
        const double W = c.size.section('x', 0, 0).toDouble();
        const double H = c.size.section('x', 1, 1).toDouble();
        auto* vc = open(peer.url("/a"));
        EXPECT_EQ(webViewOf(vc)->frame(), QRectF(0, 0, W, H - 40));
        auto* bar = findByName<View>(vc, "webTabView");
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->frame(), QRectF(0, H - 40, W, 40));
        EXPECT_EQ(bar->backgroundColor(), QColor(247, 247, 247));
        EXPECT_NEAR(findByName<Button>(vc, "backRootBtn")->x(), c.back, 0.5);
        EXPECT_NEAR(findByName<Button>(vc, "iconBtn")->x(), c.logo, 0.5);
        EXPECT_NEAR(findByName<Button>(vc, "refreshBtn")->x(), c.refresh, 0.5);
        // Dismissing without animation and flushing events leaves nothing presented before the
        // next size is opened.
        vc->dismissViewController(false);
        flushEvents();
    }
}

// The logo animates while a page loads; a finished load stops it, puts the logo back and
// leaves the web cache settings in the user defaults.
TEST_F(HTMLWebVCTest, AFinishedLoadStopsTheLogo)
{
    // The reply is held 1500 ms so the logo can be caught animating before the load finishes.
    peer.on("/slow", Reply::html(page("Slow")).withDelay(1500));
    auto* vc = open(peer.url("/slow"));
    auto* logo = findByName<ImageView>(vc, "logoImg");
    auto* icon = findByName<Button>(vc, "iconBtn");
    // The icon names before and after the load differ in one character, and each is expected
    // exactly as written.
    EXPECT_TRUE(sameImage(icon->image(), Resources::image("icon_plazo")));
    EXPECT_EQ(logo->animationImages().size(), 7);
    EXPECT_EQ(logo->animationDuration(), 1500);

    ASSERT_TRUE(waitFor([&] { return logo->isAnimating(); }));
    // While the logo turns, the button's own image is cleared and no cache setting has been
    // written yet.
    EXPECT_TRUE(icon->image().isNull());
    EXPECT_FALSE(UserDefaults::standard().contains("WebKitCacheModelPreferenceKey"));

    ASSERT_TRUE(waitForPage(vc, peer.url("/slow")));
    EXPECT_FALSE(logo->isAnimating());
    EXPECT_TRUE(sameImage(icon->image(), Resources::image("icon-plazo")));
    // The defaults are reloaded before reading, so the checks see the stored values afresh.
    UserDefaults::reload();
    UserDefaults& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.object("WebKitCacheModelPreferenceKey"), QVariant(qint64(0)));
    EXPECT_EQ(defaults.object("WebKitDiskImageCacheEnabled"), QVariant(false));
    EXPECT_EQ(defaults.object("WebKitOfflineWebApplicationCacheEnabled"), QVariant(false));
}

TEST_F(HTMLWebVCTest, AFailedLoadLeavesTheLogoTurning)
{
    // The FakePeer lives only inside this block, to obtain a port, so by the time of the load
    // nothing is listening there and the load fails.
    quint16 closedPort = 0;
    {
        FakePeer gone;
        closedPort = gone.port();
    }
    auto* vc = open(QString("http://127.0.0.1:%1/x").arg(closedPort));
    auto* logo = findByName<ImageView>(vc, "logoImg");
    ASSERT_TRUE(waitFor([&] { return logo->isAnimating(); }));
    ASSERT_TRUE(waitFor([&] { return !webViewOf(vc)->isLoading(); }));
    // Pending web events are flushed after loading stops, so the check runs after any failure
    // handling.
    flushWebEvents();
    EXPECT_TRUE(logo->isAnimating());
}

TEST_F(HTMLWebVCTest, BackGoesBackThenClosesAndRefreshLoadsTheStartAddress)
{
    peer.on("/a", Reply::html(page("A", linkBody("/b"))));
    peer.on("/b", Reply::html(page("B", linkBody("/a"))));
    QPointer<HTMLWebVC> vc = open(peer.url("/a"));
    ASSERT_TRUE(waitForPage(vc, peer.url("/a")));
    WebView* web = webViewOf(vc);
    ASSERT_TRUE(clickUntilLeaving(web));
    ASSERT_TRUE(waitForPage(vc, peer.url("/b")));

    // Refresh: the start address, not the page shown.
    const qsizetype visitsOfA = peer.requestsTo("/a").size();
    tap(findByName<Button>(vc, "refreshBtn"));
    ASSERT_TRUE(waitForPage(vc, peer.url("/a")));
    EXPECT_EQ(peer.requestsTo("/a").size(), visitsOfA + 1);

    // Back: the page before, then, on the first page, away.
    ASSERT_TRUE(web->canGoBack());
    // After the refresh the history is /a, /b, /a, so two backs step to /b and then to the first
    // /a.
    tap(findByName<Button>(vc, "backRootBtn"));
    ASSERT_TRUE(waitForPage(vc, peer.url("/b")));
    tap(findByName<Button>(vc, "backRootBtn"));
    ASSERT_TRUE(waitForPage(vc, peer.url("/a")));
    ASSERT_FALSE(web->canGoBack());
    // With no history left the screen is still presented; only the next back dismisses it.
    EXPECT_EQ(root->presentedViewController(), vc.data());
    tap(findByName<Button>(vc, "backRootBtn"));
    EXPECT_TRUE(finishDismissal(vc));
}

TEST_F(HTMLWebVCTest, TheLogoClosesThePage)
{
    QPointer<HTMLWebVC> vc = open(peer.url("/a"));
    tap(findByName<Button>(vc, "iconBtn"));
    EXPECT_TRUE(finishDismissal(vc));
}

TEST_F(HTMLWebVCTest, ThePortalsOwnPagesAreKnownOnBothAddresses)
{
    // The two settings give the portal two host forms, one with and one without a trailing slash.
    setSetting("PortalBaseUrl", "http://wap.portal.example");
    setSetting("PortalDomainUrl", "http://portal.example/");
    // The rows show the rules: http only, host case-insensitive and exact (no suffix), no explicit
    // port, the page at the root path, a name prefix such as Login.actionX still counts, a query
    // is ignored, and ProductTopic is not watched.
    const QList<QPair<QString, bool>> table{
        {"http://wap.portal.example/Index.action", true},
        {"http://wap.portal.example/MyZone.action?x=1", true},
        {"http://portal.example/Login.action", true},
        {"http://portal.example/Login.actionX", true},
        {"http://PORTAL.example/Index.action", true},
        {"http://portal.example/ProductTopic.action", false},
        {"http://portal.example:8080/Login.action", false},
        {"https://portal.example/Login.action", false},
        {"http://other.example/Login.action", false},
        {"http://portal.example/sub/Login.action", false},
        {"http://portal.example.evil/Login.action", false},
    };
    for (const auto& [address, watched] : table)
        EXPECT_EQ(PortalWebPageVC::isWatchedPortalPage(QUrl(address)), watched) << address.toStdString();
}

// Going to the portal's login page stops what was loading, and the login page still opens.
TEST_F(HTMLWebVCTest, ThePortalsLoginPageStillOpens)
{
    // With the portal base set to the peer, /Login.action served there counts as a portal page.
    setSetting("PortalBaseUrl", peer.url());
    peer.on("/a", Reply::html(page("A", linkBody("/Login.action")
                                            + "<img src='/slow.png'>")));
    // The image is held 20 s, so /a is still loading when the link is followed.
    peer.on("/slow.png", Reply::text("x", "image/png").withDelay(20000));
    peer.on("/Login.action", Reply::html(page("Login")));
    auto* vc = open(peer.url("/a"));
    ASSERT_TRUE(waitFor([&] { return webViewOf(vc)->title() == "A"; }));
    ASSERT_TRUE(clickUntilLeaving(webViewOf(vc)));
    ASSERT_TRUE(waitForPage(vc, peer.url("/Login.action")));
    EXPECT_EQ(webViewOf(vc)->title(), "Login");
}

// A frame going to one of the portal's own pages stops what the page was loading.
TEST_F(HTMLWebVCTest, AFrameGoingToThePortalsPagesStopsTheLoad)
{
    setSetting("PortalBaseUrl", peer.url());
    // A 120 s hold outlasts the 15 s wait, so only a stopped load can end the loading state in
    // time.
    peer.on("/slow.png", Reply::text("x", "image/png").withDelay(120000));
    peer.on("/Login.action", Reply::html(page("Login")));
    peer.on("/Other.action", Reply::html(page("Other")));
    // Only the Login frame targets a watched portal page, so only it should stop the load.
    for (const auto& [framed, stops] : {std::pair{"/Login.action", true}, std::pair{"/Other.action", false}}) {
        SCOPED_TRACE(framed);
        peer.on("/a", Reply::html(page("A", QString("<img src='/slow.png'><iframe src='%1'></iframe>").arg(framed))));
        auto* vc = open(peer.url("/a"));
        WebView* web = webViewOf(vc);
        ASSERT_TRUE(waitFor([&] { return !peer.requestsTo("/slow.png").isEmpty() && web->title() == "A"; }));
        if (stops) {
            EXPECT_TRUE(waitUntil([&] { return !web->isLoading(); }, 15000)) << "the picture comes after 120 s";
        } else {
            flushWebEvents(2000);
            EXPECT_TRUE(web->isLoading());
        }
        vc->dismissViewController(false);
        flushEvents();
        // Clearing requests keeps the next case's wait for /slow.png from being met by this case's
        // request.
        peer.clearRequests();
    }
}

TEST_F(HTMLWebVCTest, AStartAddressOutsideTheWebLoadsNothing)
{
    // A file address, a script address, a custom scheme and an empty string: none may load or
    // start the logo.
    for (const QString& address : {QString("file:///etc/hostname"), QString("javascript:alert(1)"),
                                   QString("yarroapp://x"), QString()}) {
        SCOPED_TRACE(address.toStdString());
        auto* vc = open(address);
        flushWebEvents();
        EXPECT_TRUE(webViewOf(vc)->url().isEmpty());
        EXPECT_FALSE(findByName<ImageView>(vc, "logoImg")->isAnimating());
        vc->dismissViewController(false);
        flushEvents();
    }
}

// A page that tries to open a file or a custom-scheme address stays where it is, and goes on
// to the next web address it asks for.
TEST_F(HTMLWebVCTest, APageCannotGoToAFileOrACustomScheme)
{
    // The script tries a file address at 50 ms, a custom scheme at 300 ms and a web address at 600
    // ms.
    peer.on("/a", Reply::html(page("A", "<script>"
                                        "setTimeout(function () { location.href = 'file:///etc/hostname'; }, 50);"
                                        "setTimeout(function () { location.href = 'yarroapp://x'; }, 300);"
                                        "setTimeout(function () { location.href = '/done'; }, 600);"
                                        "</script>")));
    peer.on("/done", Reply::html(page("Done")));
    auto* vc = open(peer.url("/a"));
    WebView* web = webViewOf(vc);
    QSet<QString> shown;
    ASSERT_TRUE(waitFor([&] {
        // Each poll records the scheme of the address shown, so any moment spent on a file or
        // custom-scheme address would be caught.
        shown << web->url().scheme();
        return web->url() == QUrl(peer.url("/done")) && !web->isLoading() && web->title() == "Done";
    }));
    // The empty scheme of the blank address before the first load is dropped, leaving only http if
    // nothing else was ever shown.
    shown.remove(QString());
    EXPECT_EQ(shown, QSet<QString>{"http"});
}

TEST_F(HTMLWebVCTest, AMemoryWarningLeavesThePageOnScreen)
{
    peer.on("/a", Reply::html(page("A", linkBody("/b"))));
    auto* vc = open(peer.url("/a"));
    ASSERT_TRUE(waitForPage(vc, peer.url("/a")));
    WebView* web = webViewOf(vc);
    vc->didReceiveMemoryWarning();
    flushEvents();
    // The same web view object must survive the warning, still visible and on the same address.
    EXPECT_EQ(webViewOf(vc), web);
    EXPECT_TRUE(web->isVisible());
    EXPECT_EQ(web->url(), QUrl(peer.url("/a")));
    tap(findByName<Button>(vc, "refreshBtn"));
    // Two requests to /a, the first load and the refresh, show the view still works after the
    // warning.
    EXPECT_TRUE(waitFor([&] { return peer.requestsTo("/a").size() == 2; }));
}
