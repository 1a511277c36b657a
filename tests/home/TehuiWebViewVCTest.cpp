/*
 * Tests TehuiWebViewVC screens, which open presents over the fixture's root after setting their
 * address. The first test checks that a landscape 568x320 setting shows the screen in portrait,
 * with its web view, bottom tab bar, three buttons and loader laid out, and that the window
 * returns to landscape once it is dismissed. The second runs the loader through a page that loads,
 * an address that fails and a page that never answers in time, which only a tap can clear.
 */
#include "TehuiWebViewVC.h"

#include "PendulumView.h"
#include "TestWeb.h"
#include "TestWidgets.h"
#include "WebScreenFixture.h"
#include "views/Button.h"
#include "views/View.h"
#include "web/WebView.h"
#include "window/Window.h"

#include <QPointer>

class TehuiWebViewVCTest : public WebScreenTest
{
protected:
    TehuiWebViewVC* open(const QString& address)
    {
        // The screen is never deleted here; it leaves through dismissViewController.
        auto* page = new TehuiWebViewVC;
        page->setUrlString(address);
        return present(page);
    }
};

TEST_F(TehuiWebViewVCTest, ThePageStandsWhileShown)
{
    // The window is landscape, yet while the screen is shown it is portrait, 320 by 568. The web
    // view ends 44 short of the bottom, the 40-high tab bar runs from 528 to 568, and its buttons
    // stand 100 apart.
    setSetting("ScreenSize", "568x320");
    auto* vc = open(peer.url("/a"));
    EXPECT_TRUE(window()->isPortrait());
    EXPECT_EQ(vc->supportedInterfaceOrientations(), unsigned(Orientation::Portrait));
    EXPECT_EQ(webViewOf(vc)->frame(), QRectF(0, 0, 320, 524));
    EXPECT_EQ(findByName<View>(vc, "webTabView")->frame(), QRectF(0, 528, 320, 40));
    EXPECT_EQ(findByName<Button>(vc, "backRootBtn")->x(), 40);
    EXPECT_EQ(findByName<Button>(vc, "iconBtn")->x(), 140);
    EXPECT_EQ(findByName<Button>(vc, "refreshBtn")->x(), 240);
    ASSERT_TRUE(vc->pendulumView());
    // The loader starts 20 below the top and reaches the web view's bottom: 20 + 504 = 524.
    EXPECT_EQ(vc->pendulumView()->frame(), QRectF(0, 20, 320, 504));
    EXPECT_EQ(vc->pendulumView()->vcType(), "web");

    vc->dismissViewController(false);
    flushEvents();
    EXPECT_FALSE(window()->isPortrait());
}

TEST_F(TehuiWebViewVCTest, TheLoaderGoesWhenThePageLoadsFailsOrIsTapped)
{
    // A peer created and destroyed inside this block leaves a port number with nothing serving it,
    // so the failing case's address cannot connect.
    quint16 closedPort = 0;
    {
        FakePeer gone;
        closedPort = gone.port();
    }
    peer.on("/a", Reply::html(page("A")));
    struct Case
    {
        const char* name;
        QString address;
        bool tapIt;
    };
    const QList<Case> cases{
        {"finished", peer.url("/a"), false},
        {"failed", QString("http://127.0.0.1:%1/x").arg(closedPort), false},
        {"tapped", peer.url("/never"), true},
    };
    // The 20-second delay is far longer than the wait, so /never keeps loading and only the tap
    // can remove the loader.
    peer.on("/never", Reply::html(page("late")).withDelay(20000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* vc = open(c.address);
        // QPointer goes null if the loader is deleted. The wait also accepts a loader that is only
        // detached from its parent.
        QPointer<PendulumView> pendulum = vc->pendulumView();
        ASSERT_TRUE(pendulum);
        EXPECT_TRUE(pendulum->isVisible());
        if (c.tapIt) {
            // Lets the load start. The loader must still be there before it is tapped, or the case
            // would prove nothing.
            flushWebEvents();
            ASSERT_TRUE(pendulum) << "still loading";
            tap(pendulum);
        }
        EXPECT_TRUE(waitFor([&] { return pendulum.isNull() || !pendulum->parentWidget(); }));
        // Whichever way the loader went, the screen no longer hands it out.
        EXPECT_EQ(vc->pendulumView(), nullptr);
        vc->dismissViewController(false);
        flushEvents();
    }
}
