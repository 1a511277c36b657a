/*
 * Prepares each test's launch environment and undoes it in TearDown. SetUp reloads settings,
 * points the API and the store lookup at the fake peer, installs placeholder root screens and an
 * opener that records addresses. launch() replaces any running delegate and waits for its first
 * frame. The request helpers forward to PeerSettle and FakePeer, and paths() hides the sentinel
 * requests that settling adds.
 */
#include "LaunchFixture.h"

#include "AccountKeys.h"
#include "PeerSettle.h"
#include "RootScreens.h"
#include "TestWait.h"
#include "network/SocialShare.h"
#include "network/UrlOpener.h"
#include "storage/Analytics.h"
#include "storage/UserDefaults.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QJsonObject>

void LaunchFixture::SetUp()
{
    YarroTest::SetUp();
    UserDefaults::reload();
    setSetting("ApiBaseUrl", peer.url("/yarrovideo/1.1.2"));
    setSetting("StoreLookupUrl", peer.url("/lookup?id=5839274016"));
    setSetting("StorePageUrl", "https://store.example/us/app/id5839274016");
    setSetting("ReachabilityStatus", "1");
    peer.on("/sentinel", Reply::json(QJsonObject{{"ok", 1}}));
    RootScreens::homeScreenMaker() = [] {
        auto* screen = new ViewController;
        screen->setObjectName("home");
        return screen;
    };
    RootScreens::loginScreenMaker() = [] {
        auto* screen = new ViewController;
        screen->setObjectName("login");
        return screen;
    };
    // Each address handed to the opener is appended to opened and reported as handled by returning
    // true.
    UrlOpener::setHandler([this](const QUrl& url) {
        opened.append(url);
        return true;
    });
    SocialShare::shared().reset();
    Analytics::stop();
}

void LaunchFixture::TearDown()
{
    // Requests still in flight keep timeouts on this test's clock: let them finish first.
    settle();
    // The delegate is destroyed before the screen makers and the opener handler are cleared, so
    // none of them is reset while it lives.
    quit();
    RootScreens::homeScreenMaker() = nullptr;
    RootScreens::loginScreenMaker() = nullptr;
    UrlOpener::setHandler(nullptr);
    SocialShare::shared().reset();
    Analytics::stop();
    YarroTest::TearDown();
}

AppDelegate& LaunchFixture::launch()
{
    // Quitting first keeps at most one delegate alive, as a restart would.
    quit();
    m_delegate = std::make_unique<AppDelegate>();
    m_delegate->application();
    // Launched: the window's first picture is up and what waited for it has run.
    EXPECT_TRUE(waitUntil([this] { return m_delegate->window()->hasShownFirstFrame(); }));
    flushEvents();
    return *m_delegate;
}

AppDelegate& LaunchFixture::launchToRoot()
{
    launch();
    advance(2000);
    return *m_delegate;
}

void LaunchFixture::quit()
{
    // With no delegate there is nothing to destroy or flush, so calling quit() twice does no harm.
    if (!m_delegate)
        return;
    m_delegate.reset();
    // Handles the events the destroyed delegate left queued before the test goes on.
    flushEvents();
}

bool LaunchFixture::waitForRequests(const QString& path, int count)
{
    return PeerSettle::waitForRequests(peer, path, count);
}

void LaunchFixture::settle()
{
    PeerSettle::settle(peer);
}

QList<RecordedRequest> LaunchFixture::requestsTo(const QString& path) const
{
    return peer.requestsTo(path);
}

QStringList LaunchFixture::paths() const
{
    QStringList result;
    // Requests to /sentinel come from settle(), not from the program, so they are skipped; the
    // rest keep the peer's order.
    for (const RecordedRequest& request : peer.requests())
        if (request.path != "/sentinel")
            result.append(request.path);
    return result;
}

void LaunchFixture::setLoggedIn(bool loggedIn, const std::optional<QString>& keepCode)
{
    UserDefaults& d = UserDefaults::standard();
    d.setBool(AccountKeys::YarroisLogin, loggedIn);
    // Account details are written only when logging in; logging out leaves userId and phoneNo as
    // they were.
    if (loggedIn) {
        d.setString(AccountKeys::userId, "u1");
        d.setString(AccountKeys::phoneNo, "13800000000");
    }
    // nullopt removes keepCode rather than storing some value.
    if (keepCode)
        d.setString(AccountKeys::keepCode, *keepCode);
    else
        d.remove(AccountKeys::keepCode);
}
