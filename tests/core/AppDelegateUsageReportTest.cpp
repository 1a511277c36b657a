/*
 * Tests the usage reports the delegate posts. The install report goes out on each launch until a
 * reply yields a valid key, and both the key and the flag that ends the reports must be stored
 * together. isInstallKey decides which replies count as a key. Once a key is stored, a start-up
 * report is sent instead, with every value form-escaped so that stored text cannot add or change
 * fields. The time-used report follows each resign-active, and a 300-second timer makes the next
 * return send another start-up report.
 */
#include "LaunchFixture.h"

#include "AccountKeys.h"
#include "NetWorkTest.h"
#include "TestWait.h"
#include "WriteFailure.h"
#include "storage/PropertyList.h"
#include "storage/UserDefaults.h"
#include "window/Window.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

class AppDelegateUsageReportTest : public LaunchFixture
{
protected:
    // Request paths of the four report endpoints, compared against what the recorded peer
    // received.
    const QString install = apiPath("/yarroAppLoadServlet");
    const QString startUp = apiPath("/yarroStartUpServlet");
    const QString serverTime = apiPath("/yarroServerTimeServlet");
    const QString timeUsed = apiPath("/timeusedV3");

    // Bodies are compared as UTF-8 text, exactly as sent.
    static QString body(const RecordedRequest& request) { return QString::fromUtf8(request.body); }
    static UserDefaults& defaults() { return UserDefaults::standard(); }
    // The expected install body: user id, phone number and terminal type are empty, terminalid is
    // the device UUID, and installtype is "1" on the first report and "0" on later ones.
    QString installBody(const char* type) const
    {
        return QString("userid=&phonenumber=&loadtype=appStore&loadversion=1.1.2&installtype=%1&terminalid=%2"
                       "&terminaltype=&operationos=ios&opertype=insert")
            .arg(QString::fromLatin1(type), NetWorkTest::GetDeviceUUID());
    }
};

// The rows run as successive launches over the same defaults, so each row sees what the previous
// rows stored. The flag firstDownLoadV1.2.0 is set whenever a report goes out, while
// firstDownLoadV1.0.0 is set only together with a stored key.
TEST_F(AppDelegateUsageReportTest, InstallReportAcrossLaunchesUntilAKeyArrives)
{
    struct Launch
    {
        const char* name;
        Reply reply;
        std::optional<QString> sent;  // the install body, or none sent
        std::optional<QString> keyAfter;
        bool startUpSent;
    };
    // An HTML error page with status 500 must not be taken as a key.
    Reply errorPage = Reply::html("<html>error</html>");
    errorPage.status = 500;
    const QString first = installBody("1");
    // From the second report on, "&key=" is appended, still empty because no key has been stored
    // yet.
    const QString later = installBody("0") + "&key=";
    Launch launches[] = {
        {"first launch, no network", Reply::dropped(), first, std::nullopt, false},
        {"empty reply", Reply::empty(200), later, std::nullopt, false},
        {"error page with status 500", errorPage, later, std::nullopt, false},
        {"not found", Reply::ofStatus(404), later, std::nullopt, false},
        {"the key", Reply::text("K-42"), later, QString("K-42"), false},
        {"key stored: no install report", Reply::text("other"), std::nullopt, QString("K-42"), true},
    };
    for (const Launch& l : launches) {
        SCOPED_TRACE(l.name);
        peer.clearRequests();
        peer.on(install, l.reply);
        launch();
        if (l.sent) {
            ASSERT_TRUE(waitForRequests(install));
            const RecordedRequest request = requestsTo(install).first();
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(body(request), *l.sent);
            EXPECT_TRUE(defaults().boolValue("firstDownLoadV1.2.0"));
        }
        if (l.startUpSent) {
            EXPECT_TRUE(waitForRequests(startUp));
        }
        settle();
        // (A dropped connection may make the transport send the request once more.)
        if (l.reply.kind == Reply::Drop) {
            EXPECT_GE(requestsTo(install).size(), 1);
        } else {
            EXPECT_EQ(requestsTo(install).size(), l.sent ? 1 : 0);
        }
        EXPECT_EQ(requestsTo(startUp).size(), l.startUpSent ? 1 : 0);
        // Loadversion is stored on every launch, with or without a key.
        EXPECT_EQ(defaults().string("LoadKey"), l.keyAfter);
        EXPECT_EQ(defaults().boolValue("firstDownLoadV1.0.0"), l.keyAfter.has_value());
        EXPECT_EQ(defaults().string("Loadversion"), QString("1.1.2"));
        quit();
    }
}

// An HTML or XHTML media type rejects the text outright; any other label still has its content
// checked. A trailing line end is allowed, the length limit is inclusive, and empty, blank,
// missing, markup, JSON (even cut short) and control characters are rejected.
TEST_F(AppDelegateUsageReportTest, OnlyAShortPlainTextCanBeTheKey)
{
    struct Case
    {
        const char* name;
        std::optional<QString> text;
        QByteArray mediaType;
        bool key;
    } cases[] = {
        {"plain key", QString("K-42"), "text/plain", true},
        {"no media type", QString("K-42"), "", true},
        {"other media type", QString("K-42"), "application/octet-stream", true},
        {"with a line end", QString("K-42\r\n"), "text/plain", true},
        {"at the length limit", QString(AppDelegate::installKeyMaxLength, u'k'), "text/plain", true},
        {"past it", QString(AppDelegate::installKeyMaxLength + 1, u'k'), "text/plain", false},
        {"empty", QString(""), "text/plain", false},
        {"blank", QString(" \n"), "text/plain", false},
        {"none", std::nullopt, "", false},
        {"labelled HTML", QString("K-42"), "text/html", false},
        {"labelled XHTML", QString("K-42"), "application/xhtml+xml", false},
        {"a page without a label", QString("\n<!DOCTYPE html><html></html>"), "", false},
        {"JSON object", QString(R"({"key":"K-42"})"), "application/json", false},
        {"JSON cut short", QString(R"({"key":"K-4)"), "text/plain", false},
        {"JSON list", QString("[1]"), "", false},
        {"control character", QString("K\u0001-42"), "text/plain", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppDelegate::isInstallKey(c.text, c.mediaType), c.key) << c.name;
}

// Each reply runs two launches with the defaults reloaded between them, so any key must have been
// stored, not only held in memory.
TEST_F(AppDelegateUsageReportTest, NoKeyFromAHugeReplyAPageOrJsonCutShort)
{
    struct Case
    {
        const char* name;
        Reply reply;
    } cases[] = {
        {"50 MB of text", Reply::text(QByteArray(50 * 1024 * 1024, 'k'))},
        {"HTML page", Reply::html("<html><body>维护中</body></html>")},
        {"JSON cut short", Reply::json(QByteArray(R"({"status":0,"key":"K-4)"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"firstDownLoadV1.0.0", "firstDownLoadV1.2.0", "LoadKey"})
            defaults().remove(key);
        peer.on(install, c.reply);
        for (int n = 1; n <= 2; ++n) {
            peer.clearRequests();
            launch();
            ASSERT_TRUE(waitForRequests(install)) << "launch " << n;
            settle();
            EXPECT_FALSE(defaults().contains("LoadKey")) << "launch " << n;
            EXPECT_FALSE(defaults().boolValue("firstDownLoadV1.0.0")) << "launch " << n;
            quit();
            UserDefaults::reload();
        }
        // The last recorded request is from the second launch. Its installtype of "0" shows that
        // the report flag survived the reload even though no key was accepted.
        EXPECT_EQ(body(requestsTo(install).first()), installBody("0") + "&key=");
    }
}

TEST_F(AppDelegateUsageReportTest, TheFlagThatEndsTheInstallReportsIsNeverStoredWithoutTheKey)
{
    const QString key = "K-" + QString(60, u'7');
    // The reply is held back so the disk limit can be set before the key arrives.
    peer.on(install, Reply::held(key.toUtf8(), "text/plain"));
    launch();
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(install).isEmpty(); }));

    // The disk fills up between a file that gains the flag alone and one that gains the key too.
    const QString file = defaults().filePath();
    // Flushes first so the file holds the current defaults, which are then measured with the flag
    // added.
    ASSERT_TRUE(defaults().flush());
    std::optional<QVariant> stored = PropertyList::readFile(file);
    ASSERT_TRUE(stored);
    QVariantMap withFlag = stored->toMap();
    withFlag.insert("firstDownLoadV1.0.0", true);
    const qsizetype flagOnly = PropertyList::toXml(withFlag).size();
    bool handled = false;
    {
        // The write limit is set to exactly the size of the file with the flag alone, so the file
        // with both the flag and the key cannot be written; the limit lasts until the end of the
        // block.
        WriteFailure full(WriteFailure::DiskFull, rlim_t(flagOnly));
        // Releases the key's bytes, letting the reply complete while the limit is in force.
        peer.trickle(key.size());
        handled = waitUntil([&] { return defaults().contains("LoadKey"); });
        defaults().flush();
    }
    ASSERT_TRUE(handled);
    quit();

    // As after a restart: the report goes out again until both are stored.
    UserDefaults::reload();
    // After the reload, the flag and the key are either both stored or both absent; the test
    // expects both to be absent.
    EXPECT_EQ(defaults().boolValue("firstDownLoadV1.0.0"), defaults().contains("LoadKey"));
    EXPECT_FALSE(defaults().boolValue("firstDownLoadV1.0.0"));
    peer.clearRequests();
    peer.on(install, Reply::text(key.toUtf8()));
    launch();
    ASSERT_TRUE(waitForRequests(install));
    settle();
    // The report goes out again as a later install report, and this time the key and the flag are
    // both stored.
    EXPECT_EQ(body(requestsTo(install).first()), installBody("0") + "&key=");
    UserDefaults::reload();
    EXPECT_TRUE(defaults().boolValue("firstDownLoadV1.0.0"));
    EXPECT_EQ(defaults().string("LoadKey"), key);
}

// The start-up body uses phonenum, not the install report's phonenumber, takes versionid from the
// stored Loadversion, and sends empty values when logged out.
TEST_F(AppDelegateUsageReportTest, StartUpReportBodies)
{
    struct Case
    {
        const char* name;
        std::optional<QString> userId, phoneNo;
        QString expected;
    } cases[] = {
        {"logged out", std::nullopt, std::nullopt, "userid=&phonenum=&versionid=1.0.9&key=K-42&channeltype=appStore"},
        {"logged in", QString("u1"), QString("13800000000"),
         "userid=u1&phonenum=13800000000&versionid=1.0.9&key=K-42&channeltype=appStore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        defaults().setBool("firstDownLoadV1.0.0", true);
        defaults().setString("LoadKey", "K-42");
        defaults().setString("Loadversion", "1.0.9");  // the version of the launch that got the key
        c.userId ? defaults().setString(AccountKeys::userId, *c.userId) : defaults().remove(AccountKeys::userId);
        c.phoneNo ? defaults().setString(AccountKeys::phoneNo, *c.phoneNo) : defaults().remove(AccountKeys::phoneNo);
        launch();
        ASSERT_TRUE(waitForRequests(startUp));
        EXPECT_EQ(requestsTo(startUp).size(), 1);
        EXPECT_EQ(body(requestsTo(startUp).first()), c.expected);
        EXPECT_TRUE(requestsTo(install).isEmpty());
        quit();
    }
}

// Even with the flag set, an empty stored key sends neither report.
TEST_F(AppDelegateUsageReportTest, AnEmptyStoredKeySendsNoStartUpReport)
{
    defaults().setBool("firstDownLoadV1.0.0", true);
    defaults().setString("LoadKey", "");
    launch();
    settle();
    EXPECT_TRUE(requestsTo(startUp).isEmpty());
    EXPECT_TRUE(requestsTo(install).isEmpty());
}

// Stored values containing "&", "=", "+" and "%" must leave the field names and their order
// unchanged. reportValue keeps digits, dashes, colons and blanks unchanged.
TEST_F(AppDelegateUsageReportTest, ValuesCannotAddOrChangeFields)
{
    defaults().setBool("firstDownLoadV1.0.0", true);
    defaults().setString("LoadKey", "k&userid=admin");
    defaults().setString("Loadversion", "1.1.2");
    defaults().setString(AccountKeys::userId, "a+b=c%d e");
    defaults().setString(AccountKeys::phoneNo, "好");
    launch();
    ASSERT_TRUE(waitForRequests(startUp));
    const RecordedRequest request = requestsTo(startUp).first();
    const QUrlQuery form = request.form();
    QStringList names;
    for (const auto& [name, value] : form.queryItems())
        names.append(name);
    EXPECT_EQ(names, (QStringList{"userid", "phonenum", "versionid", "key", "channeltype"}));
    // After the back end's one form decoding, each value is the stored one with "%", "&", "=" and
    // "+" still escaped once.
    EXPECT_EQ(form.queryItemValue("userid", QUrl::FullyDecoded), "a%2Bb%3Dc%25d e");
    EXPECT_EQ(form.queryItemValue("phonenum", QUrl::FullyDecoded), "好");
    EXPECT_EQ(form.queryItemValue("key", QUrl::FullyDecoded), "k%26userid%3Dadmin");
    EXPECT_EQ(AppDelegate::reportValue("13800000000"), "13800000000");
    EXPECT_EQ(AppDelegate::reportValue("2016-06-03 19:30:00"), "2016-06-03 19:30:00");
}

// The time-used report: each resign-active asks for the service time and reports with it.
class AppDelegateTimeUsedTest : public AppDelegateUsageReportTest
{
protected:
    // Each test starts logged in, with a key and its flag stored, on the root screen. Requests are
    // cleared so that the test sees only what it causes itself.
    void SetUp() override
    {
        AppDelegateUsageReportTest::SetUp();
        defaults().setBool("firstDownLoadV1.0.0", true);
        defaults().setString("LoadKey", "K-42");
        defaults().setString("Loadversion", "1.1.2");
        setLoggedIn(true);
        launchToRoot();
        settle();
        peer.clearRequests();
    }
    // Hiding the window is how the tests make the app resign active, and showing it is how they
    // make it active again.
    void resignActive() { delegate().window()->hide(); }
    void becomeActive() { delegate().window()->show(); }
};

// A report follows only status 0, given as a number or as text, together with a starttime given as
// text or as a number. Any other status, an empty object, an HTML page or no answer sends no
// time-used report.
TEST_F(AppDelegateTimeUsedTest, ReportFollowsTheServiceTime)
{
    struct Case
    {
        const char* name;
        Reply reply;
        std::optional<QString> expected;
    } cases[] = {
        {"time as text", Reply::json(QJsonObject{{"status", 0}, {"starttime", "2016-06-03 19:30:00"}}),
         QString("userid=u1&phonenumber=13800000000&starttime=2016-06-03 19:30:00&channeltype=appStore"
                 "&versionid=1.1.2&key=K-42")},
        {"status as text, time as number", Reply::json(QJsonObject{{"status", "0"}, {"starttime", 1465000000}}),
         QString("userid=u1&phonenumber=13800000000&starttime=1465000000&channeltype=appStore&versionid=1.1.2&key=K-42")},
        {"status 1", Reply::json(QJsonObject{{"status", 1}, {"starttime", "x"}}), std::nullopt},
        {"empty object", Reply::json(QJsonObject{}), std::nullopt},
        {"HTML page", Reply::html("<html/>"), std::nullopt},
        {"no answer", Reply::dropped(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        peer.on(serverTime, c.reply);
        resignActive();
        ASSERT_TRUE(waitForRequests(serverTime));
        EXPECT_EQ(requestsTo(serverTime).first().method, "GET");
        if (c.expected) {
            ASSERT_TRUE(waitForRequests(timeUsed));
        }
        settle();
        ASSERT_EQ(requestsTo(timeUsed).size(), c.expected ? 1 : 0);
        if (c.expected) {
            // The client sends the blank as %20.
            EXPECT_EQ(body(requestsTo(timeUsed).first()), QString(*c.expected).replace(" ", "%20"));
        }
        // Returning to active before the next row makes each hide a fresh resign.
        becomeActive();
        flushEvents();
    }
}

TEST_F(AppDelegateTimeUsedTest, TheServiceTimeCannotAddOrChangeFields)
{
    // A service time carrying "&", "=", "+" and "%" must arrive as one escaped starttime value,
    // and the stored key must stay unchanged.
    peer.on(serverTime, Reply::json(QJsonObject{{"status", 0}, {"starttime", "19:30&key=forged+1%&x="}}));
    resignActive();
    ASSERT_TRUE(waitForRequests(timeUsed));
    const QUrlQuery form = requestsTo(timeUsed).first().form();
    QStringList names;
    for (const auto& [name, value] : form.queryItems())
        names.append(name);
    EXPECT_EQ(names, (QStringList{"userid", "phonenumber", "starttime", "channeltype", "versionid", "key"}));
    EXPECT_EQ(form.queryItemValue("starttime", QUrl::FullyDecoded), "19:30%26key%3Dforged%2B1%25%26x%3D");
    EXPECT_EQ(form.queryItemValue("key", QUrl::FullyDecoded), "K-42");
}

// Each resign starts its own 300-second timer, and becoming active does not cancel it. When a
// timer fires, isOpen is set, and the next return clears it and sends exactly one start-up report.
TEST_F(AppDelegateTimeUsedTest, ThreeHundredSecondTimerMakesTheNextReturnSendAStartUpReport)
{
    resignActive();           // t = 0: first timer
    advance(50000);
    becomeActive();           // t = 50: no timer fired yet
    advance(50000);
    resignActive();           // t = 100: second timer; the first keeps its time
    advance(50000);
    becomeActive();           // t = 150
    settle();
    EXPECT_TRUE(requestsTo(startUp).isEmpty());
    EXPECT_FALSE(delegate().isOpen());

    advance(149999);
    EXPECT_FALSE(delegate().isOpen());
    advance(1);               // t = 300: the first timer fires while active
    EXPECT_TRUE(delegate().isOpen());

    resignActive();
    becomeActive();           // one start-up report, flag cleared first
    ASSERT_TRUE(waitForRequests(startUp));
    EXPECT_FALSE(delegate().isOpen());
    resignActive();
    becomeActive();
    settle();
    EXPECT_EQ(requestsTo(startUp).size(), 1);
    EXPECT_EQ(body(requestsTo(startUp).first()),
              "userid=u1&phonenum=13800000000&versionid=1.1.2&key=K-42&channeltype=appStore");

    advance(100000);          // t = 400: the second timer
    EXPECT_TRUE(delegate().isOpen());
    // Four resigns so far, at t = 0, 100 and twice after 300, and each asked once for the service
    // time.
    EXPECT_EQ(requestsTo(serverTime).size(), 4);
}

// Moving focus to another window and back, while the window stays shown, must neither ask for the
// time nor start the timer.
TEST_F(AppDelegateTimeUsedTest, FocusAloneIsNoLifecycleEvent)
{
    QWidget other;
    other.show();
    other.activateWindow();
    delegate().window()->activateWindow();
    flushEvents();
    settle();
    EXPECT_TRUE(requestsTo(serverTime).isEmpty());
    EXPECT_EQ(delegate().analysisTimer(), nullptr);
}

// Minimising counts as resigning: the service time is requested and the timer is armed.
TEST_F(AppDelegateTimeUsedTest, MinimisingIsResigningActive)
{
    delegate().window()->showMinimized();
    flushEvents();
    EXPECT_TRUE(waitForRequests(serverTime));
    EXPECT_NE(delegate().analysisTimer(), nullptr);
}

} // namespace
