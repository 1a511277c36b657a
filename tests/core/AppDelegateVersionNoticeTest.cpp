/*
 * Runs the app delegate's version check and launch notice against a scripted peer and checks the
 * alerts, overlays and user defaults that result. Each fixture starts from a logged-in launch
 * whose own requests are awaited and then cleared, so a test's waits see only what it sets off
 * itself. A test scripts replies with peer.on, calls a delegate request, waits for it, lets
 * replies settle, and then inspects the visible alerts. The defaults keys checkVersion,
 * currentVersion, oldTitle, oldImage and oneTimeText outlive each round, so loops reset them or
 * rely on them on purpose.
 */
#include "LaunchFixture.h"

#include "JYMaskView.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QXmlStreamReader>

namespace {

// A logged-in launch whose own version check and notice found nothing; the tests then run the
// requests again against scripted replies.
class AppDelegateAfterLaunchTest : public LaunchFixture
{
protected:
    // The order matters: login must be set before the launch, and both launch requests must finish
    // before peer.clearRequests. Otherwise a late startup request would be counted by a test's own
    // waitForRequests.
    void SetUp() override
    {
        LaunchFixture::SetUp();
        setLoggedIn(true);
        launchToRoot();
        waitForRequests(apiPath("/messageNotice"));
        waitForRequests(apiPath("/checkVersion"));
        peer.clearRequests();
    }
    // One shared store: whatever a case writes here is still there for the next case and the next
    // relaunch.
    static UserDefaults& defaults() { return UserDefaults::standard(); }
    // Deleting every visible alert lets the next case assert on an exact alert count.
    static void closeAlerts()
    {
        for (AlertView* alert : AlertView::visibleAlerts())
            delete alert;
    }
    static QList<AlertView*> alerts() { return AlertView::visibleAlerts(); }
};

// The version tests use the shared launch fixture as it is.
class AppDelegateVersionCheckTest : public AppDelegateAfterLaunchTest
{
};

// Leaves out versionName and versionDesc when they are null. For example, versionReply(1, "V",
// "D") gives {"status":0,"versionInfo":{"iosimposed":1,"versionName":"V","versionDesc":"D"}}.
QJsonObject versionReply(int imposed, const char* name = nullptr, const char* desc = nullptr)
{
    QJsonObject info{{"iosimposed", imposed}};
    if (name)
        info["versionName"] = name;
    if (desc)
        info["versionDesc"] = desc;
    return QJsonObject{{"status", 0}, {"versionInfo", info}};
}

// A store lookup reply with exactly one result, carrying only the given version.
Reply store(const char* version)
{
    return Reply::json(QJsonObject{{"resultCount", 1}, {"results", QJsonArray{QJsonObject{{"version", version}}}}});
}

// Table-driven: iosimposed 2 gives the two-button alert tagged 1003 whenever the store and local
// versions differ, even when the store's is lower. An iosimposed of 1 gives the one-button alert
// tagged 1005 unless the versions match. A stored checkVersion true, with currentVersion equal to
// the local version, holds back only the 1003 alert.
TEST_F(AppDelegateVersionCheckTest, Cases)
{
    struct Case
    {
        const char* name;
        Reply check;
        // When empty, the check reply must end the flow before any store lookup, and no /lookup
        // reply is scripted.
        std::optional<Reply> lookup;  // none: the store is not asked
        const char* local;
        // An empty optional here means the key is removed before the case runs, not set to false.
        std::optional<bool> checkVersionBefore;
        std::optional<QString> currentVersionBefore;
        int alertTag;                 // 0: none
        QString title;
        QString message;
        // Showing the 1003 alert records the local version here; the mandatory cases without a
        // prior value leave the key absent.
        std::optional<QString> currentVersionAfter;
        bool checkVersionAfter;
    } cases[] = {
        {"optional, same version", Reply::json(versionReply(2)), store("1.1.2"), "1.1.2", {}, {}, 0, {}, {}, {}, false},
        {"optional, new version", Reply::json(versionReply(2)), store("1.2.0"), "1.1.2", {}, {}, 1003,
         "新版本:1.2.0", "主人,发现有新版本啦，直播更流畅，大片更精彩！", QString("1.1.2"), false},
        {"optional, declined before", Reply::json(versionReply(2)), store("1.2.0"), "1.1.2", true, QString("1.1.2"), 0,
         {}, {}, QString("1.1.2"), true},
        {"optional, declined before an update of the program", Reply::json(versionReply(2)), store("1.2.0"), "1.1.2",
         true, QString("1.1.0"), 1003, "新版本:1.2.0", "主人,发现有新版本啦，直播更流畅，大片更精彩！", QString("1.1.2"),
         false},
        {"optional, lower store version", Reply::json(versionReply(2)), store("1.0.0"), "1.1.2", {}, {}, 1003,
         "新版本:1.0.0", "主人,发现有新版本啦，直播更流畅，大片更精彩！", QString("1.1.2"), false},
        {"mandatory", Reply::json(versionReply(1, "Yarro 2.0", "更快")), store("2.0"), "1.1.2", {}, {}, 1005,
         "Yarro 2.0", "更快", {}, false},
        {"mandatory, even when declined", Reply::json(versionReply(1, "V", "D")), store("2.0"), "1.1.2", true,
         QString("1.1.2"), 1005, "V", "D", QString("1.1.2"), true},
        {"mandatory, imposed as text", Reply::json(QJsonObject{{"status", "0"}, {"versionInfo", QJsonObject{{"iosimposed", "1"}}}}),
         store("2.0"), "1.1.2", {}, {}, 1005, {}, {}, {}, false},
        {"mandatory, same version", Reply::json(versionReply(1, "V", "D")), store("1.1.2"), "1.1.2", {}, {}, 0, {}, {},
         {}, false},
        {"store has no entry", Reply::json(versionReply(2)),
         Reply::json(QJsonObject{{"resultCount", 0}, {"results", QJsonArray{}}}), "1.1.2", {}, {}, 0, {}, {}, {}, false},
        {"store reply without results", Reply::json(versionReply(1)), Reply::json(QJsonObject{{"x", 1}}), "1.1.2", {},
         {}, 0, {}, {}, {}, false},
        {"store entry without a version", Reply::json(versionReply(2)),
         Reply::json(QJsonObject{{"results", QJsonArray{QJsonObject{{"v", 1}}}}}), "1.1.2", {}, {}, 0, {}, {}, {}, false},
        {"store page is HTML", Reply::json(versionReply(2)), Reply::html("<html/>"), "1.1.2", {}, {}, 0, {}, {}, {},
         false},
        {"store unreachable", Reply::json(versionReply(2)), Reply::dropped(), "1.1.2", {}, {}, 0, {}, {}, {}, false},
        {"other imposed value", Reply::json(versionReply(3)), std::nullopt, "1.1.2", {}, {}, 0, {}, {}, {}, false},
        {"no imposed value", Reply::json(QJsonObject{{"status", 0}}), std::nullopt, "1.1.2", {}, {}, 0, {}, {}, {}, false},
        {"status 1", Reply::json(QJsonObject{{"status", 1}, {"versionInfo", QJsonObject{{"iosimposed", 1}}}}),
         std::nullopt, "1.1.2", {}, {}, 0, {}, {}, {}, false},
        {"versionInfo not an object", Reply::json(QJsonObject{{"status", 0}, {"versionInfo", QJsonArray{1}}}),
         std::nullopt, "1.1.2", {}, {}, 0, {}, {}, {}, false},
    };
    // Each case resets requests, the local version and both defaults keys, because none of them
    // resets itself between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        setSetting("AppVersion", c.local);
        // Either writes the case's prior value or removes the key, so absence is also a tested
        // state.
        c.checkVersionBefore ? defaults().setBool("checkVersion", *c.checkVersionBefore) : defaults().remove("checkVersion");
        c.currentVersionBefore ? defaults().setString("currentVersion", *c.currentVersionBefore)
                               : defaults().remove("currentVersion");
        // Re-scripting per case replaces the previous reply. /lookup is scripted only when the
        // case expects the store to be asked.
        peer.on(apiPath("/checkVersion"), c.check);
        if (c.lookup)
            peer.on("/lookup", *c.lookup);

        delegate().checkVersionNetworkRequest();
        ASSERT_TRUE(waitForRequests(apiPath("/checkVersion")));
        EXPECT_EQ(requestsTo(apiPath("/checkVersion")).first().method, "GET");
        // The lookup must be a POST with an empty body, carrying the id in the query string.
        if (c.lookup) {
            ASSERT_TRUE(waitForRequests("/lookup"));
            const RecordedRequest lookup = requestsTo("/lookup").first();
            EXPECT_EQ(lookup.method, "POST");
            EXPECT_TRUE(lookup.body.isEmpty());
            EXPECT_EQ(lookup.query.queryItemValue("id"), "5839274016");
        }
        // Lets the lookup reply arrive and any alert get built before the counts are read.
        settle();
        // A dropped connection may be retried by the transport, so only a lower bound holds for
        // that case.
        if (c.lookup && c.lookup->kind == Reply::Drop) {
            EXPECT_GE(requestsTo("/lookup").size(), 1);  // the transport may send it once more
        } else {
            EXPECT_EQ(requestsTo("/lookup").size(), c.lookup ? 1 : 0);
        }

        const QList<AlertView*> shown = alerts();
        // No case may ever show more than one alert.
        ASSERT_EQ(shown.size(), c.alertTag ? 1 : 0);
        if (c.alertTag) {
            AlertView* alert = shown.first();
            EXPECT_EQ(alert->tag(), c.alertTag);
            EXPECT_EQ(alert->title(), c.title);
            EXPECT_EQ(alert->message(), c.message);
            // Tag 1003 offers a decline button and an upgrade button; the other tag has only the
            // upgrade button and no cancel index (-1), so it cannot be dismissed.
            if (c.alertTag == 1003) {
                EXPECT_EQ(alert->numberOfButtons(), 2);
                EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("以后再说"));
                EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("马上升级"));
            } else {
                EXPECT_EQ(alert->numberOfButtons(), 1);
                EXPECT_EQ(alert->cancelButtonIndex(), -1);
                EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("马上升级"));
            }
        }
        EXPECT_EQ(defaults().string("currentVersion"), c.currentVersionAfter);
        // checkVersion is only turned true by a prior decline; here it is expected to survive
        // exactly where it was set before.
        EXPECT_EQ(defaults().boolValue("checkVersion"), c.checkVersionAfter);
        closeAlerts();
    }
}

// Uses one scripted reply pair across three relaunches. Declining with button 0 stores
// checkVersion true and opens nothing, so the next launch is quiet. Changing AppVersion makes the
// stored currentVersion stale, and the alert returns. Accepting with button 1 opens the store page
// and clears checkVersion.
TEST_F(AppDelegateVersionCheckTest, DeclinedOptionalUpdateStaysQuietAtLaterLaunchesUntilTheProgramChanges)
{
    peer.on(apiPath("/checkVersion"), Reply::json(versionReply(2)));
    peer.on("/lookup", store("1.2.0"));
    // Both returns of a lambda must deduce the same type, hence the cast on the null result.
    auto optionalAlert = [] {
        for (AlertView* alert : AlertView::visibleAlerts())
            if (alert->tag() == AppDelegate::OptionalUpdateAlertTag)
                return alert;
        return static_cast<AlertView*>(nullptr);
    };
    // Each relaunch clears earlier requests so that both waits block on this launch's own check
    // and lookup.
    auto relaunch = [&] {
        peer.clearRequests();
        launchToRoot();
        waitForRequests(apiPath("/checkVersion"));
        waitForRequests("/lookup");
    };

    relaunch();
    ASSERT_NE(optionalAlert(), nullptr);
    optionalAlert()->clickButtonAtIndex(0);  // "以后再说"
    flushEvents();
    EXPECT_TRUE(defaults().boolValue("checkVersion"));
    EXPECT_TRUE(opened.isEmpty());

    relaunch();
    EXPECT_EQ(optionalAlert(), nullptr);

    // The stored currentVersion is still the old local version, which no longer matches, so the
    // earlier decline stops counting.
    setSetting("AppVersion", "1.1.3");  // the program was updated, the store still offers more
    relaunch();
    ASSERT_NE(optionalAlert(), nullptr);
    optionalAlert()->clickButtonAtIndex(1);  // "马上升级"
    flushEvents();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://store.example/us/app/id5839274016")});
    EXPECT_FALSE(defaults().boolValue("checkVersion"));
}

// The notice state machine over a sequence of replies, each as at one launch.
class AppDelegateNoticeTest : public AppDelegateAfterLaunchTest
{
protected:
    // What one notice round left on screen: the title of a notice alert, if any, and whether the
    // image overlay exists.
    struct Shown
    {
        std::optional<QString> alertTitle;  // a text notice with this title (empty: no title)
        bool image = false;                 // an image notice
    };

    // One round as at one launch: it scripts the reply, requests the notice, and records what
    // appeared. It then removes alerts and the overlay via delAction so the next round starts with
    // an empty screen, while the defaults carry over.
    Shown run(const QJsonObject& reply)
    {
        peer.clearRequests();
        peer.on(apiPath("/messageNotice"), Reply::json(reply));
        delegate().noticeRequest();
        EXPECT_TRUE(waitForRequests(apiPath("/messageNotice")));
        Shown shown;
        for (AlertView* alert : alerts())
            if (alert->tag() == AppDelegate::NoticeAlertTag)
                shown.alertTitle = alert->title();
        // An image notice shows as the delegate's blackView overlay rather than as an alert.
        shown.image = delegate().blackView() != nullptr;
        closeAlerts();
        delegate().delAction();
        flushEvents();
        return shown;
    }
};

// alertType 0 is the text kind, with a fixed body unless one is given.
QJsonObject textNotice(const char* title, const char* text = "正文")
{
    return {{"status", 0}, {"alertImpose", 1}, {"alertType", 0}, {"alertViewTitle", title}, {"alertViewText", text}};
}

// alertType 1 is the image kind, carrying only the image address.
QJsonObject imageNotice(const char* url)
{
    return {{"status", 0}, {"alertImpose", 1}, {"alertType", 1}, {"alertImgUrl", url}};
}

// By the table, a notice shows once while it stays imposed. A withdrawal (alertImpose 0 or absent)
// makes the same title due again. Text and image are tracked separately, and a notice of the other
// kind also makes the same title or address due again. A missing alertType counts as text, string
// values count like numbers, and an unknown type shows nothing.
TEST_F(AppDelegateNoticeTest, EachNoticeOnceWhileTheServiceKeepsImposingIt)
{
    const QJsonObject withdrawn{{"status", 0}, {"alertImpose", 0}};
    // A status 1 reply carrying title T4; it must neither show nor be stored.
    QJsonObject failed = textNotice("T4");
    failed["status"] = 1;
    struct Step
    {
        const char* name;
        QJsonObject reply;
        std::optional<QString> alert;
        bool image;
    } steps[] = {
        {"new text notice", textNotice("T1"), QString("T1"), false},
        {"same again", textNotice("T1"), std::nullopt, false},
        {"and again", textNotice("T1"), std::nullopt, false},
        {"withdrawn once", withdrawn, std::nullopt, false},
        {"imposed again", textNotice("T1"), QString("T1"), false},
        {"image notice", imageNotice("http://127.0.0.1:1/a.png"), std::nullopt, true},
        {"same image", imageNotice("http://127.0.0.1:1/a.png"), std::nullopt, false},
        {"new image address", imageNotice("http://127.0.0.1:1/b.png"), std::nullopt, true},
        {"text after an image", textNotice("T1"), QString("T1"), false},
        {"image after a text", imageNotice("http://127.0.0.1:1/b.png"), std::nullopt, true},
        {"no type is a text notice with a new title",
         QJsonObject{{"status", 0}, {"alertImpose", 1}, {"alertViewTitle", "T2"}, {"alertViewText", "x"}}, QString("T2"),
         false},
        {"no alertImpose withdraws both", QJsonObject{{"status", 0}}, std::nullopt, false},
        {"imposed as text", QJsonObject{{"status", "0"}, {"alertImpose", "1"}, {"alertViewTitle", "T2"}}, QString("T2"),
         false},
        {"other type shows nothing", QJsonObject{{"status", 0}, {"alertImpose", 1}, {"alertType", 2}, {"alertViewTitle", "T3"}},
         std::nullopt, false},
        {"status 1", failed, std::nullopt, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const Shown shown = run(s.reply);
        EXPECT_EQ(shown.alertTitle, s.alert);
        EXPECT_EQ(shown.image, s.image);
    }
    // T4 from the failed reply never replaced T2, and the last withdrawal left both stored values
    // in place.
    EXPECT_EQ(defaults().string("oldTitle"), QString("T2"));
    EXPECT_EQ(defaults().string("oldImage"), QString("http://127.0.0.1:1/b.png"));
}

// Each kind is checked three ways. The stored value is cut to noticeKeepLength and loses the
// characters XML cannot hold. The flushed file stays small and parses without error. After a
// reload, the stored short form still marks the same huge notice as already shown.
TEST_F(AppDelegateNoticeTest, WhatANoticeStoresIsShortAndKeepsTheFileWellFormed)
{
    // A huge title with characters XML cannot hold, and an address as long.
    const QString title = QStringLiteral("维护\u0001通知\uFFFF") + QString(1024 * 1024, u'x');
    // 64 Ki characters of 'a' followed by a control character, so both the length limit and
    // character removal apply to the address too.
    const QString address = "http://127.0.0.1:1/" + QString(64 * 1024, u'a') + "\u0002.png";
    QJsonObject text = textNotice("");
    text["alertViewTitle"] = title;
    QJsonObject image = imageNotice("");
    image["alertImgUrl"] = address;

    for (const QJsonObject& reply : {text, image}) {
        // Compares whole JSON objects to learn which of the two replies this pass is using.
        const bool isText = reply == text;
        SCOPED_TRACE(isText ? "text notice" : "image notice");
        const Shown first = run(reply);
        EXPECT_EQ(first.alertTitle, isText ? std::optional<QString>(title) : std::nullopt);
        EXPECT_EQ(first.image, !isText);

        // An absent key reads as an empty string, which fails the prefix check below.
        const QString kept = defaults().string(isText ? "oldTitle" : "oldImage").value_or(QString());
        EXPECT_LE(kept.size(), AppDelegate::noticeKeepLength);
        // The expected prefix is the title's opening text with the control character between its
        // parts removed.
        EXPECT_TRUE(kept.startsWith(isText ? QStringLiteral("维护通知") : QStringLiteral("http://127.0.0.1:1/aaa")));
        // Flushes so that the file on disk holds what the store kept before it is measured and
        // parsed.
        ASSERT_TRUE(defaults().flush());
        QFile file(defaults().filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_LT(file.size(), 16 * 1024);
        QXmlStreamReader xml(&file);
        // Reads through the whole document so that a malformed element anywhere sets hasError.
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

        // The same notice after a restart is the one already shown.
        UserDefaults::reload();
        // A reload replaces the in-memory store with what was read back from the file.
        const Shown again = run(reply);
        EXPECT_FALSE(again.alertTitle);
        EXPECT_FALSE(again.image);
    }
}

// The text alert carries the reply's title and text, a single button, and tag 1002. Pressing the
// button removes the alert and sets oneTimeText true.
TEST_F(AppDelegateNoticeTest, TextNoticeAlert)
{
    peer.on(apiPath("/messageNotice"), Reply::json(textNotice("停机维护", "今晚 0 点")));
    delegate().noticeRequest();
    ASSERT_TRUE(waitForRequests(apiPath("/messageNotice")));
    ASSERT_EQ(alerts().size(), 1);
    AlertView* alert = alerts().first();
    EXPECT_EQ(alert->tag(), 1002);
    EXPECT_EQ(alert->title(), QStringLiteral("停机维护"));
    EXPECT_EQ(alert->message(), QStringLiteral("今晚 0 点"));
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("知道啦"));
    alert->clickButtonAtIndex(0);
    flushEvents();
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_TRUE(defaults().boolValue("oneTimeText"));
}

// A notice whose title and text carry a right-to-left override ("gnp.exe" would draw as
// "exe.png") shows them as they read without it.
TEST_F(AppDelegateNoticeTest, ANoticeShowsItsTitleAndTextAsTheyReadWithoutDirectionControls)
{
    // Byte escapes hold the override character that the comment above describes, placed in the
    // title and in the text.
    peer.on(apiPath("/messageNotice"),
            Reply::json(textNotice("\xE2\x80\xAEgnp.exe", "\xE5\x90\x8D\xE7\xA7\xB0 \xE2\x80\xAEgnp.exe")));
    delegate().noticeRequest();
    ASSERT_TRUE(waitForRequests(apiPath("/messageNotice")));
    ASSERT_EQ(alerts().size(), 1);
    const struct
    {
        const char* label;
        QString reads;
        QString turned;
    } parts[] = {
        {"alertTitle", QStringLiteral("gnp.exe"), QStringLiteral("exe.png")},
        {"alertMessage", QStringLiteral("名称 gnp.exe"), QStringLiteral("名称 exe.png")},
    };
    // Each label's rendering must match the plain reading and differ from the reversed one. In
    // other words, the override was dropped, not applied.
    for (const auto& part : parts) {
        SCOPED_TRACE(part.label);
        auto* label = alerts().first()->findChild<Label*>(part.label);
        ASSERT_NE(label, nullptr);
        // Captured before setText, so that it records what the notice itself drew.
        const QImage shown = label->grab().toImage();
        label->setText(part.reads);
        EXPECT_EQ(shown, label->grab().toImage());
        label->setText(part.turned);
        EXPECT_NE(shown, label->grab().toImage());
    }
}

// A real 40 by 30 PNG is served from the peer. The overlay appears at once with no image, and the
// picture arrives asynchronously at its own size. Addresses that are not http, or empty, leave the
// image empty, while the overlay and its close button still appear.
TEST_F(AppDelegateNoticeTest, ImageComesFromTheNoticeAddress)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    peer.on("/notice.png", Reply::text(png, "image/png"));

    delegate().addNoticeImg(peer.url("/notice.png"));
    auto* image = findByName<ImageView>(delegate().blackView(), "noticeImage");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->image().isNull()) << "no placeholder";
    ASSERT_TRUE(waitUntil([image] { return !image->image().isNull(); }));
    EXPECT_EQ(image->image().size(), QSize(40, 30));
    // Removes this overlay so the loop below finds only the one it creates.
    delegate().delAction();

    for (const char* address : {"file:///etc/hostname", "", "javascript:x"}) {
        delegate().addNoticeImg(address);
        auto* empty = findByName<ImageView>(delegate().blackView(), "noticeImage");
        ASSERT_NE(empty, nullptr);
        // Gives any load the address might start time to finish before the image is checked again.
        settle();
        EXPECT_TRUE(empty->image().isNull()) << address;
        EXPECT_NE(findByName<Button>(delegate().blackView(), "noticeClose"), nullptr) << "the overlay still closes";
        delegate().delAction();
        flushEvents();
    }
}

// After T1 and a withdrawal, an imposed notice without a title shows an alert with an empty title
// and removes oldTitle altogether.
TEST_F(AppDelegateNoticeTest, TextNoticeWithoutTitleForgetsTheOldTitle)
{
    run(textNotice("T1"));
    const Shown shown = run(QJsonObject{{"status", 0}, {"alertImpose", 0}});
    EXPECT_FALSE(shown.alertTitle);
    const Shown untitled = run(QJsonObject{{"status", 0}, {"alertImpose", 1}, {"alertViewText", "x"}});
    // An empty QString means an untitled alert was shown, unlike nullopt, which means none was
    // shown.
    EXPECT_EQ(untitled.alertTitle, QString());
    EXPECT_FALSE(defaults().contains("oldTitle"));
}

// The overlay covers the whole screen on the window canvas, above the root screen. The image is
// 270 by 202.5, centred 20 points below the screen centre, with a 30 by 30 close button at its
// top-right corner. Tapping the close button destroys the overlay and keeps the home controller as
// root.
TEST_F(AppDelegateNoticeTest, ImageOverlayLayoutAndClose)
{
    const double W = delegate().newSCREENW();
    const double H = delegate().newSCREENH();
    delegate().addNoticeImg("http://127.0.0.1:1/a.png");
    QPointer<JYMaskView> mask = delegate().blackView();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->parentWidget(), delegate().window()->canvas());
    EXPECT_EQ(mask->frame(), QRectF(0, 0, W, H));
    EXPECT_EQ(mask->maskColor(), QColor(39, 37, 54, 179));
    // A point near the top-left corner lies outside the image, so only the mask can be the topmost
    // widget there.
    QWidget* top = delegate().window()->childAt(QPoint(5, 5));
    EXPECT_EQ(top, mask.data()) << "the overlay lies above the root screen";

    auto* image = findByName<ImageView>(mask, "noticeImage");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->boundsSize(), QSizeF(270, 202.5));
    EXPECT_EQ(image->center(), QPointF(W / 2, H / 2 + 20));
    auto* close = findByName<Button>(mask, "noticeClose");
    ASSERT_NE(close, nullptr);
    const QRectF imageFrame = image->frame();
    // The button's left edge sits on the image's right edge, and its bottom on the image's top.
    // For an image frame with right x and top y, the button is (x, y - 30, 30, 30).
    EXPECT_EQ(close->geometry(), QRectF(imageFrame.right(), imageFrame.top() - 30, 30, 30).toRect());
    EXPECT_FALSE(close->image().isNull());

    tap(close);
    flushEvents();
    // The QPointer turns null once the overlay is deleted.
    EXPECT_FALSE(mask);
    EXPECT_EQ(delegate().blackView(), nullptr);
    EXPECT_EQ(delegate().window()->rootViewController()->objectName(), "home");
}

// Each case restarts logged in with a code and with oldTitle T9 not yet shown. It delays one of
// the two replies by 300 ms, so the other arrives first. The expected tags list the visible alerts
// in order.
TEST_F(AppDelegateNoticeTest, WhetherAnExpiredCodeHoldsBackATextNoticeDependsOnWhichReplyComesFirst)
{
    // A notice imposed again after a withdrawal, with its title unchanged: it is due to be shown.
    // The expired-code reply marks the text notice as shown, so when it arrives first the notice
    // stays back.
    struct Case
    {
        const char* name;
        int noticeDelayMs;
        int refreshDelayMs;
        QList<int> tags;
    } cases[] = {
        {"refresh first", 300, 0, {AppDelegate::ExpiredCodeAlertTag}},
        {"notice first", 0, 300, {AppDelegate::NoticeAlertTag, AppDelegate::ExpiredCodeAlertTag}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLoggedIn(true, QString("AB12"));
        defaults().setString("oldTitle", "T9");
        defaults().setBool("oneTimeText", false);
        peer.on(apiPath("/gainUserInfo"),
                Reply::json(QJsonObject{{"status", 0}, {"userInfo", QJsonObject{{"expired", 1}}}}).withDelay(c.refreshDelayMs));
        peer.on(apiPath("/messageNotice"), Reply::json(textNotice("T9")).withDelay(c.noticeDelayMs));
        peer.clearRequests();
        launchToRoot();
        waitForRequests(apiPath("/gainUserInfo"));
        waitForRequests(apiPath("/messageNotice"));
        // A condition that never holds turns this into a plain 500 ms wait, longer than either 300
        // ms delay.
        waitUntil([] { return false; }, 500);
        settle();
        QList<int> tags;
        for (AlertView* alert : alerts())
            tags.append(alert->tag());
        EXPECT_EQ(tags, c.tags);
        closeAlerts();
        // Ends this launch so the next case can launch again from scratch.
        quit();
    }
}

} // namespace
