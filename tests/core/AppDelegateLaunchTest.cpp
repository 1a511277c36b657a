/*
 * Tests the app delegate's launch as seen from outside: which root screen replaces the splash
 * after two seconds, and which follow-up requests reach the recorded peer for each account state.
 * It also checks the splash and logo layout for each screen width and the reachability alerts kept
 * on the manual clock. Further tests cover what each alert tag's buttons do, the logout when an
 * invitation code has expired, the sharing and analytics registration, incoming addresses,
 * orientations and activation. Tests move time with advance, wait on recorded requests, and end
 * each table row with quit so that the next row launches fresh.
 */
#include "LaunchFixture.h"

#include "AccountKeys.h"
#include "AppConfig.h"
#include "FormCode.h"
#include "LaunchLayout.h"
#include "RootScreens.h"
#include "TestWait.h"
#include "base/Resources.h"
#include "network/HostReachability.h"
#include "network/SocialShare.h"
#include "storage/Analytics.h"
#include "storage/UserDefaults.h"
#include "views/ImageView.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// An empty subclass, so these launch tests get their own suite name while keeping LaunchFixture's
// set-up and tear-down.
class AppDelegateLaunchTest : public LaunchFixture
{
};

TEST_F(AppDelegateLaunchTest, RootScreenAndFollowUpRequestsByAccountState)
{
    // Each row sets the login state and stored keep code before launch, then gives the expected
    // root objectName and whether checkVersion and messageNotice must follow. gainUserInfo holds
    // the expected deciphered body, or nullopt when no such request may be sent.
    struct Case
    {
        const char* name;
        bool loggedIn;
        std::optional<QString> keepCode;
        const char* root;
        bool versionAndNotice;
        std::optional<QString> gainUserInfo;  // deciphered parameter text
    } cases[] = {
        {"logged out", false, std::nullopt, "login", false, std::nullopt},
        {"logged in by SMS code", true, std::nullopt, "home", true, std::nullopt},
        {"logged in by invitation code", true, QString("AB12"), "home", true,
         QString("userId=u1;mobile=13800000000;invitationCode=AB12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared per row so that the counts checked after settle cover only this
        // row's launch.
        peer.clearRequests();
        setLoggedIn(c.loggedIn, c.keepCode);

        AppDelegate& app = launch();
        ASSERT_NE(app.window(), nullptr);
        EXPECT_TRUE(app.splashView());
        // 1999 ms and then 1 ms pin the switch to exactly 2000 ms after launch, not earlier.
        advance(1999);
        EXPECT_EQ(app.window()->rootViewController(), nullptr) << "no root before 2 s";
        advance(1);
        ViewController* root = app.window()->rootViewController();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->objectName(), c.root);
        EXPECT_FALSE(app.splashView()) << "the splash goes with the first screen";
        // The delegate keeps the home screen in iphoneRootVC and the login screen in loginRootVC,
        // and the shown root must be the one matching the login state.
        EXPECT_EQ(app.iphoneRootVC() == root, c.loggedIn);
        EXPECT_EQ(app.loginRootVC() == root, !c.loggedIn);

        if (c.versionAndNotice) {
            EXPECT_TRUE(waitForRequests(apiPath("/checkVersion")));
            EXPECT_TRUE(waitForRequests(apiPath("/messageNotice")));
        }
        // Only the invitation-code row expects gainUserInfo, so a login by SMS code alone must
        // send none.
        if (c.gainUserInfo) {
            ASSERT_TRUE(waitForRequests(apiPath("/gainUserInfo")));
            const RecordedRequest request = requestsTo(apiPath("/gainUserInfo")).first();
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(FormCode::field(request.body, "platform"), QString("ios"));
            // decipher turns the posted body back into text, here userId, mobile and
            // invitationCode joined by semicolons; platform is read as a separate plain field.
            EXPECT_EQ(FormCode::decipher(request.body), c.gainUserInfo);
        }
        // settle lets any late or repeated request arrive, so the counts below show each request
        // going out exactly once.
        settle();
        EXPECT_EQ(requestsTo(apiPath("/checkVersion")).size(), c.versionAndNotice ? 1 : 0);
        EXPECT_EQ(requestsTo(apiPath("/messageNotice")).size(), c.versionAndNotice ? 1 : 0);
        EXPECT_EQ(requestsTo(apiPath("/gainUserInfo")).size(), c.gainUserInfo ? 1 : 0);
        // quit tears the delegate down so the next row's launch starts from nothing.
        quit();
    }
}

TEST_F(AppDelegateLaunchTest, SplashAndLogosByWidthClass)
{
    // Centres in the landscape window: the portrait (H/2, W/2 + 5) turned is (W/2 + 5, H/2); the
    // second logo's (H/2 + dx, W/2 + dy) is (W/2 + dy, H/2 - dx), its width and height swapped.
    struct Case
    {
        // Screen is the ScreenSize setting and version the SystemVersion setting; W and H are the
        // expected landscape window size, then the splash image name, logo side, logo end scale,
        // and the second logo's size and centre.
        const char* screen;
        const char* version;
        double W, H;
        const char* image;
        double side, endScale;
        QSizeF logo2;
        QPointF logo2Center;
    } cases[] = {
        {"480x320", "9.0", 480, 320, "donghuax4s08.jpg", 181.5, 1.1, {109.82, 29.24}, {240 - 55, 160 - 40}},
        {"480x320", "7.1", 480, 320, "donghuax4s08.jpg", 181.5, 1.1, {109.82, 29.24}, {240 - 55, 160 - 40}},
        {"568x320", "9.0", 568, 320, "donghuax08.jpg", 164.56, 1.3, {109.82, 29.24}, {284 - 55, 160 - 40}},
        {"667x375", "9.0", 667, 375, "donghuax08.jpg", 193.6, 1.3, {112.7, 30.1}, {333.5 - 70, 187.5 - 45}},
        {"736x414", "9.0", 736, 414, "donghuax08.jpg", 217.8, 1.3, {128.8, 34.4}, {368 - 80, 207 - 50}},
    };
    // The two 480 rows differ only in system version and expect the same layout, so the version
    // does not choose the row. Width 480 alone takes the other image and the 1.1 end scale.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " on " + c.version);
        setSetting("ScreenSize", c.screen);
        setSetting("SystemVersion", c.version);
        AppDelegate& app = launch();
        // The sizes follow the ScreenSize setting with the width first, for example "667x375"
        // gives 667 by 375.
        EXPECT_EQ(app.newSCREENW(), c.W);
        EXPECT_EQ(app.newSCREENH(), c.H);

        ImageView* splash = app.splashView();
        ASSERT_TRUE(splash);
        EXPECT_EQ(splash->boundsSize(), QSizeF(c.W, c.H));
        EXPECT_EQ(splash->center(), QPointF(c.W / 2, c.H / 2));
        // The named picture, drawn at the size it is shown.
        EXPECT_FALSE(splash->image().isNull());
        // The image's device-independent size equals the window, so it is the named resource drawn
        // at the shown size, compared pixel for pixel.
        EXPECT_EQ(splash->image().deviceIndependentSize(), QSizeF(c.W, c.H));
        EXPECT_EQ(splash->image().toImage(), Resources::image(c.image, QSizeF(c.W, c.H)).toImage());
        // The splash starts shrunk to 0.8 and at 0.6 opacity; only the x scale is checked.
        EXPECT_DOUBLE_EQ(splash->scaleX(), 0.8);
        EXPECT_DOUBLE_EQ(splash->opacity(), 0.6);

        ImageView* logo = app.logoView();
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->boundsSize(), QSizeF(c.side, c.side));
        // For 667x375 the logo centre is (338.5, 187.5), five points right of the window centre.
        EXPECT_EQ(logo->center(), QPointF(c.W / 2 + 5, c.H / 2));
        EXPECT_DOUBLE_EQ(logo->scaleX(), 0.8);
        EXPECT_FALSE(app.logo2View()) << "the second logo comes after 0.5 s";

        // At 500 ms the second logo exists but is still fully transparent; it must reach opacity 1
        // by the two-second mark.
        advance(500);
        ImageView* logo2 = app.logo2View();
        ASSERT_TRUE(logo2);
        // The second logo's size comes from arithmetic, so width and height are compared with a
        // tolerance rather than exactly.
        EXPECT_NEAR(logo2->boundsSize().width(), c.logo2.width(), 1e-9);
        EXPECT_NEAR(logo2->boundsSize().height(), c.logo2.height(), 1e-9);
        // For the 667 row the centre is (333.5 - 70, 187.5 - 45) = (263.5, 142.5).
        EXPECT_EQ(logo2->center(), c.logo2Center);
        EXPECT_DOUBLE_EQ(logo2->opacity(), 0.0);

        // 500 + 1500 ms brings the clock to the 2000 ms at which the root appears.
        advance(1500);  // 2 s: the animations end as the first screen comes
        EXPECT_DOUBLE_EQ(logo->scaleX(), c.endScale);
        EXPECT_DOUBLE_EQ(logo2->opacity(), 1.0);
        EXPECT_FALSE(app.splashView());
        ASSERT_NE(app.window()->rootViewController(), nullptr);
        // The splash is removed, but the logo view stays visible under the root.
        EXPECT_TRUE(logo->isVisible()) << "the logos stay beneath the first screen";
        quit();
    }
}

// Widths with no row of their own, both wider ones and 500, which lies between 480 and 568, get
// the 568 row's sizes. This is checked on LaunchLayout::forScreen directly, with no launch.
TEST_F(AppDelegateLaunchTest, WidthsNoRowNamesTakeTheLastRow)
{
    // The 568 row: side 164.56, end scale 1.3, second logo 29.24 x 109.82 at (H/2 + 40, W/2 - 55).
    for (const QSizeF screen : {QSizeF(568, 320), QSizeF(812, 375), QSizeF(1024, 768), QSizeF(500, 320)}) {
        const double W = screen.width();
        const double H = screen.height();
        SCOPED_TRACE(W);
        const LaunchLayout layout = LaunchLayout::forScreen(W, H);
        EXPECT_EQ(layout.splashImage, QStringLiteral("donghuax08.jpg"));
        // Only the splash frame and the centres follow W and H; the sizes and scale stay fixed,
        // even for 1024x768.
        EXPECT_EQ(layout.splashFrame, QRectF(0, 0, W, H));
        EXPECT_DOUBLE_EQ(layout.logoSide, 164.56);
        EXPECT_DOUBLE_EQ(layout.logoEndScale, 1.3);
        EXPECT_EQ(layout.logoCenter, QPointF(W / 2 + 5, H / 2));
        EXPECT_EQ(layout.logo2Size, QSizeF(109.82, 29.24));
        // For 812x375 this gives (351, 147.5).
        EXPECT_EQ(layout.logo2Center, QPointF(W / 2 - 55, H / 2 - 40));
    }
}

// Reachability reports on the manual clock, and the alerts they leave.
class AppDelegateNetworkAlertTest : public LaunchFixture
{
protected:
    // Each test starts with the delegate launched to its root screen.
    void SetUp() override
    {
        LaunchFixture::SetUp();
        launchToRoot();
        settle();  // the launch's reports are answered before the clock moves on by minutes
    }
    // Sets a status on the delegate's reachability monitor so that the delegate reacts as if the
    // monitor had reported it.
    void report(int status) { delegate().hostReach()->setStatus(status); }
    // Only alerts with NetworkAlertTag count, so alerts raised for other reasons do not disturb
    // the tallies.
    QList<AlertView*> networkAlerts() const
    {
        QList<AlertView*> alerts;
        for (AlertView* alert : AlertView::visibleAlerts())
            if (alert->tag() == AppDelegate::NetworkAlertTag)
                alerts.append(alert);
        return alerts;
    }
};

// After launch the monitor watches the configured host, the first report was recorded as status 1,
// and as that is no loss no timer is armed.
TEST_F(AppDelegateNetworkAlertTest, FirstReportComesFromTheMonitor)
{
    EXPECT_EQ(delegate().hostReach()->hostName(), AppConfig::reachabilityHost());
    EXPECT_EQ(delegate().recondStatus(), 1);
    EXPECT_EQ(delegate().hostReachTimer(), nullptr);
}

// Status 0 arms the ten-second timer; status 2 before it fires removes it, so status 2 counts as
// back just like 1.
TEST_F(AppDelegateNetworkAlertTest, LostAndBackWithinTenSecondsShowsNothing)
{
    report(0);
    EXPECT_NE(delegate().hostReachTimer(), nullptr);
    advance(9999);
    report(2);
    EXPECT_EQ(delegate().hostReachTimer(), nullptr);
    advance(60000);
    EXPECT_TRUE(networkAlerts().isEmpty());
}

// The alert appears exactly 10000 ms after the loss, with an empty title and a single button;
// clicking it removes the alert.
TEST_F(AppDelegateNetworkAlertTest, LostForLongerShowsOneAlert)
{
    report(0);
    advance(9999);
    EXPECT_TRUE(networkAlerts().isEmpty());
    advance(1);
    ASSERT_EQ(networkAlerts().size(), 1);
    AlertView* alert = networkAlerts().first();
    EXPECT_EQ(alert->title(), QString());
    EXPECT_EQ(alert->message(), QStringLiteral("网络异常,请检查设置..."));
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("好"));
    alert->clickButtonAtIndex(0);
    flushEvents();
    EXPECT_TRUE(networkAlerts().isEmpty());
}

// A loss while the timer runs keeps the same timer, so the alert time is counted from the first
// loss. Once the timer has fired, further losses arm nothing until a non-zero status is reported.
TEST_F(AppDelegateNetworkAlertTest, RepeatedLossesArmNoSecondTimerUntilTheNetworkCameBack)
{
    report(0);
    Timer* first = delegate().hostReachTimer();
    advance(5000);
    report(0);
    EXPECT_EQ(delegate().hostReachTimer(), first);
    advance(5000);
    EXPECT_EQ(networkAlerts().size(), 1) << "10 s after the first loss, not the second";
    report(0);
    advance(60000);
    EXPECT_EQ(networkAlerts().size(), 1) << "the fired timer blocks new ones";

    report(1);
    report(0);
    advance(10000);
    EXPECT_EQ(networkAlerts().size(), 2) << "after the network came back, a new loss arms a new timer";
}

// A return at 9999 ms cancels the timer, so the next loss starts a full new ten seconds: the alert
// comes 19999 ms after the first loss, not at 10000.
TEST_F(AppDelegateNetworkAlertTest, BackJustBeforeTheTimerFiresCancelsIt)
{
    report(0);
    advance(9999);
    report(1);
    report(0);
    advance(9999);
    EXPECT_TRUE(networkAlerts().isEmpty());
    advance(1);
    EXPECT_EQ(networkAlerts().size(), 1);
}

// The buttons of each alert tag.
class AppDelegateAlertButtonTest : public LaunchFixture
{
protected:
    // Builds an alert with the delegate as its handler, tags it, shows it and clicks the given
    // button. flushEvents lets the delegate's handler run before the caller checks its effects.
    void click(int tag, const QString& cancel, const QStringList& others, int index)
    {
        auto* alert = new AlertView(QString(), "m", &delegate(), cancel, others);
        alert->setTag(tag);
        alert->show();
        alert->clickButtonAtIndex(index);
        flushEvents();
    }
    // Reads the checkVersion flag that the update prompt's later button stores.
    bool checkVersion() const { return UserDefaults::standard().boolValue("checkVersion"); }
};

// Only tag 1003 has two buttons: index 0 stores checkVersion and index 1 opens the store page. Tag
// 1005's single button also opens the store page, and the other tags' buttons change nothing here;
// every click leaves the home screen as root.
TEST_F(AppDelegateAlertButtonTest, EachTagsButtons)
{
    setLoggedIn(true);
    launchToRoot();
    const QUrl storePage("https://store.example/us/app/id5839274016");
    struct Case
    {
        int tag;
        int index;
        bool opensStore;
        bool setsCheckVersion;
    } cases[] = {
        {1001, 0, false, false},
        {1002, 0, false, false},
        {1003, 1, true, false},   // "马上升级"
        {1003, 0, false, true},   // "以后再说"
        {1005, 0, true, false},
        {1006, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " button " << c.index);
        // The recorded opened addresses and the checkVersion flag are reset per row, so each row
        // sees only its own click's effects.
        opened.clear();
        UserDefaults::standard().remove("checkVersion");
        // For tag 1003 the cancel title is button 0 and the other title is button 1; every other
        // tag gets a single cancel button.
        click(c.tag, c.tag == 1003 ? "以后再说" : "好", c.tag == 1003 ? QStringList{"马上升级"} : QStringList{},
              c.index);
        EXPECT_EQ(opened, c.opensStore ? QList<QUrl>{storePage} : QList<QUrl>{});
        EXPECT_EQ(checkVersion(), c.setsCheckVersion);
        EXPECT_EQ(delegate().window()->rootViewController()->objectName(), "home");
    }
}

// A gainUserInfo reply with status 0 and expired 1 must raise the expired-code alert. A screen is
// presented over home first, to show that the logout removes the whole stack of screens.
TEST_F(AppDelegateAlertButtonTest, ExpiredInvitationCodeLogsOutAndTearsDownEveryScreen)
{
    setLoggedIn(true, QString("AB12"));
    UserDefaults::standard().setValue(AccountKeys::userInfo, QVariantMap{{"nickName", "x"}});
    peer.on(apiPath("/gainUserInfo"), Reply::json(QJsonObject{{"status", 0}, {"userInfo", QJsonObject{{"expired", 1}}}}));
    launchToRoot();
    QPointer<ViewController> home = delegate().window()->rootViewController();
    ASSERT_TRUE(home);
    auto* detail = new ViewController;
    home->presentViewController(detail, false);
    QPointer<ViewController> presented = detail;
    flushEvents();

    // The alert follows the gainUserInfo reply asynchronously, so the test waits until one with
    // ExpiredCodeAlertTag is visible.
    ASSERT_TRUE(waitUntil([] {
        for (AlertView* alert : AlertView::visibleAlerts())
            if (alert->tag() == AppDelegate::ExpiredCodeAlertTag)
                return true;
        return false;
    }));
    AlertView* alert = nullptr;
    for (AlertView* a : AlertView::visibleAlerts())
        if (a->tag() == AppDelegate::ExpiredCodeAlertTag)
            alert = a;
    EXPECT_EQ(alert->message(), QStringLiteral("尊敬的用户，您的邀请码已经失效，即将退出登录，谢谢！"));
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("好"));
    // The oneTimeText flag is stored when this alert is shown, before any click.
    EXPECT_TRUE(UserDefaults::standard().boolValue("oneTimeText"));

    alert->clickButtonAtIndex(0);
    flushEvents();
    UserDefaults& d = UserDefaults::standard();
    // The login flag stays stored but false, while the user id, phone number, user info and keep
    // code are removed entirely.
    EXPECT_TRUE(d.contains(AccountKeys::YarroisLogin));
    EXPECT_FALSE(d.boolValue(AccountKeys::YarroisLogin));
    for (const char* key : {AccountKeys::userId, AccountKeys::phoneNo, AccountKeys::userInfo, AccountKeys::keepCode})
        EXPECT_FALSE(d.contains(key)) << key;
    ViewController* root = delegate().window()->rootViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), "login");
    EXPECT_EQ(delegate().loginRootVC(), root);
    // QPointer turns null once its screen is deleted, so these checks prove both screens were
    // destroyed, not merely hidden.
    EXPECT_FALSE(home) << "the old home screen is gone";
    EXPECT_FALSE(presented) << "and so is every screen presented over it";
    EXPECT_EQ(delegate().window()->topViewController(), root);
}

// Only status 0 with a userInfo object holding expired 1 logs out. Other statuses, a non-object
// userInfo, an HTML page or a dropped connection must leave login and the home screen untouched.
TEST_F(AppDelegateAlertButtonTest, CodeStillValidOrFailedRefreshChangesNothing)
{
    struct Case
    {
        const char* name;
        Reply reply;
    } cases[] = {
        {"expired 0", Reply::json(QJsonObject{{"status", 0}, {"userInfo", QJsonObject{{"expired", 0}}}})},
        {"status 1", Reply::json(QJsonObject{{"status", 1}, {"userInfo", QJsonObject{{"expired", 1}}}})},
        {"userInfo not an object", Reply::json(QJsonObject{{"status", 0}, {"userInfo", "expired"}})},
        {"HTML page", Reply::html("<html>oops</html>")},
        {"no answer", Reply::dropped()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLoggedIn(true, QString("AB12"));
        peer.on(apiPath("/gainUserInfo"), c.reply);
        peer.clearRequests();
        launchToRoot();
        ASSERT_TRUE(waitForRequests(apiPath("/gainUserInfo")));
        EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
        EXPECT_TRUE(UserDefaults::standard().boolValue(AccountKeys::YarroisLogin));
        EXPECT_EQ(delegate().window()->rootViewController()->objectName(), "home");
        quit();
    }
}

// Checks the built-in credentials registered at launch for the three sharing services. Analytics
// is started with the same app key as sharing.
TEST_F(AppDelegateLaunchTest, SharingAndAnalyticsRegistration)
{
    launch();
    SocialShare& share = SocialShare::shared();
    EXPECT_EQ(share.appKey(), "e82e6ace006063d90a829bfc");
    const auto weChat = share.account(SocialShare::Service::WeChat);
    ASSERT_TRUE(weChat);
    EXPECT_EQ(weChat->appId, "wx5e1a7b9c04d2f36e");
    EXPECT_EQ(weChat->appSecret, "7c4669f56310baa55e888da5685b6bf1");
    EXPECT_EQ(weChat->url, "http://127.0.0.1/Index.action");
    const auto qq = share.account(SocialShare::Service::QQ);
    ASSERT_TRUE(qq);
    EXPECT_EQ(qq->appId, "3948170526");
    EXPECT_EQ(qq->appSecret, "Hn0XkNm7RaQ7xRaL");
    EXPECT_EQ(qq->url, "http://127.0.0.1/Index.action");
    const auto weibo = share.account(SocialShare::Service::Weibo);
    ASSERT_TRUE(weibo);
    EXPECT_EQ(weibo->appId, "5067312894");
    EXPECT_EQ(weibo->appSecret, "d238a2ad3d890b1a5d6b1b02e9160d45");
    // The Weibo callback address differs from the portal address used by the other two services.
    EXPECT_EQ(weibo->url, "http://127.0.0.1/sina2/callback");

    EXPECT_TRUE(Analytics::isStarted());
    EXPECT_EQ(Analytics::appKey(), "e82e6ace006063d90a829bfc");
}

TEST_F(AppDelegateLaunchTest, DiskNetworkAndReportsWaitForTheFirstPicture)
{
    // The delegate is built and started directly rather than through launch(), so its state can be
    // checked before the first frame is shown.
    AppDelegate app;
    app.application();
    // The splash is up and the sharing services answer addresses at once...
    ASSERT_TRUE(app.splashView());
    EXPECT_TRUE(SocialShare::shared().account(SocialShare::Service::WeChat));
    // ...but nothing that needs the disk, the network or the system's services has started.
    EXPECT_FALSE(app.hostReach());
    EXPECT_FALSE(Analytics::isStarted());
    // No Loadversion stored means the install report has not yet been prepared.
    EXPECT_FALSE(UserDefaults::standard().contains("Loadversion")) << "the install report was prepared";
    ASSERT_TRUE(waitUntil([&] { return app.window()->hasShownFirstFrame(); }));
    flushEvents();
    // Once the window has shown its first frame, reachability, analytics and the install report
    // all start.
    EXPECT_TRUE(app.hostReach());
    EXPECT_TRUE(Analytics::isStarted());
    EXPECT_TRUE(waitForRequests(apiPath("/yarroAppLoadServlet")));
}

// The ShareAppKey setting replaces the key for both sharing and analytics, and SharePortalUrl
// replaces the portal address that QQ uses.
TEST_F(AppDelegateLaunchTest, SettingsReplaceTheBuiltInCredentials)
{
    setSetting("ShareAppKey", "k2");
    setSetting("WeChatAppSecret", "s2");
    setSetting("SharePortalUrl", "http://portal.example/Index.action");
    launch();
    EXPECT_EQ(SocialShare::shared().appKey(), "k2");
    EXPECT_EQ(SocialShare::shared().account(SocialShare::Service::WeChat)->appSecret, "s2");
    EXPECT_EQ(SocialShare::shared().account(SocialShare::Service::QQ)->url, "http://portal.example/Index.action");
    EXPECT_EQ(Analytics::appKey(), "k2");
}

// Only addresses whose scheme matches a registered service account are handled. An unknown scheme
// of the same form, a web address and an empty URL all return false.
TEST_F(AppDelegateLaunchTest, IncomingAddressesAreAnsweredByTheSharingComponent)
{
    AppDelegate& app = launch();
    EXPECT_TRUE(app.applicationOpenURL(QUrl("wx5e1a7b9c04d2f36e://platformId=wechat")));
    EXPECT_TRUE(app.applicationOpenURL(QUrl("tencent3948170526://qzapp/mqzone/0")));
    EXPECT_TRUE(app.applicationOpenURL(QUrl("wb5067312894://response?id=1")));
    EXPECT_FALSE(app.applicationOpenURL(QUrl("https://example.com/")));
    EXPECT_FALSE(app.applicationOpenURL(QUrl("wx000000://x")));
    EXPECT_FALSE(app.applicationOpenURL(QUrl()));
}

TEST_F(AppDelegateLaunchTest, OrientationsOfTheWindow)
{
    AppDelegate& app = launch();
    EXPECT_EQ(app.applicationSupportedInterfaceOrientationsForWindow(app.window()), 26u);
}

// Launch itself counts as one activation; hiding and showing the window adds exactly one more.
TEST_F(AppDelegateLaunchTest, BecomingActiveIsToldToTheSharingComponent)
{
    AppDelegate& app = launch();
    const int atLaunch = SocialShare::shared().becameActiveCount();
    EXPECT_EQ(atLaunch, 1);
    app.window()->hide();
    app.window()->show();
    flushEvents();
    EXPECT_EQ(SocialShare::shared().becameActiveCount(), 2);
}

} // namespace

namespace {

TEST_F(AppDelegateLaunchTest, ScreenshotsOfTheSplashAndTheFirstScreen)
{
    // Swaps in a login screen painted one known colour, so the root's pixels can be checked
    // exactly.
    RootScreens::loginScreenMaker() = [] {
        auto* screen = new ViewController;
        screen->setObjectName("login");
        screen->setAttribute(Qt::WA_StyledBackground, true);
        screen->setStyleSheet("#login { background: rgb(39, 37, 54); }");
        return screen;
    };
    AppDelegate& app = launch();
    advance(1999);
    // The grab at 1999 ms still shows the splash; it is saved next to the binary so it can be
    // inspected.
    const QImage splash = app.window()->grab().toImage();
    splash.save(QCoreApplication::applicationDirPath() + "/launch-splash.png");
    const QColor corner = splash.pixelColor(3, 3);
    EXPECT_NE(corner, QColor(Qt::black)) << "the splash covers the window";
    EXPECT_GT(corner.blue(), corner.red()) << "the splash's deep blue";
    // The logo's disc, warm orange to pink, sits at the centre.
    const QPoint mark(int(app.newSCREENW() / 2 + 5), int(app.newSCREENH() / 2));
    EXPECT_GT(splash.pixelColor(mark).red(), 200);

    advance(1);
    const QImage root = app.window()->grab().toImage();
    root.save(QCoreApplication::applicationDirPath() + "/launch-root.png");
    EXPECT_EQ(root.pixelColor(3, 3), QColor(39, 37, 54));
    // Both the corner and the logo point show the root's colour, so the opaque root hides the
    // logos that remain under it.
    EXPECT_EQ(root.pixelColor(mark), QColor(39, 37, 54)) << "the logos stay beneath the first screen";
}

} // namespace
