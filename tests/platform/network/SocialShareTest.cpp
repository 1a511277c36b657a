/*
 * Tests the shared SocialShare object: which callback URL schemes it claims once services are
 * registered, whether a share puts its text on a clipboard and reports a code, and what reaches
 * the caller once its screen object is gone. Each test starts from a reset shared object and a
 * UrlOpener handler that records URLs instead of opening them, so a test can check that a share
 * opens nothing. Results reach the callback only on a later event-loop turn, which the tests drive
 * with advance(0).
 */
#include "network/SocialShare.h"

#include "YarroTest.h"
#include "network/UrlOpener.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

#include <gtest/gtest.h>

namespace {

class SocialShareTest : public YarroTest
{
protected:
    // The reset comes first so no registration or clipboard from an earlier test leaks in. The
    // handler returns openerAccepts, so a test can choose whether opening succeeds.
    void SetUp() override
    {
        YarroTest::SetUp();
        share().reset();
        UrlOpener::setHandler([this](const QUrl& url) {
            opened.append(url);
            return openerAccepts;
        });
    }
    // The handler captures this, so it is removed before the fixture goes away; otherwise a later
    // openURL would call into a destroyed test.
    void TearDown() override
    {
        UrlOpener::setHandler(nullptr);
        share().reset();
        YarroTest::TearDown();
    }
    static SocialShare& share() { return SocialShare::shared(); }
    // The ids given here are what the expected callback schemes and claimed URLs are built from.
    void registerAll()
    {
        share().registerService(SocialShare::Service::WeChat, {"wx38b5c28c8f9a5083", "secret", "http://p/Index.action"});
        share().registerService(SocialShare::Service::QQ, {"3948170526", "key", "http://p/Index.action"});
        share().registerService(SocialShare::Service::Weibo, {"5067312894", "secret", "http://s/sina2/callback"});
    }

    // Every URL passed to UrlOpener during a test, in order.
    QList<QUrl> opened;
    bool openerAccepts = true;
};

TEST_F(SocialShareTest, CallBackSchemesOfTheRegisteredServices)
{
    EXPECT_TRUE(share().callbackSchemes().isEmpty());
    // QQ contributes two schemes, one from its decimal id and one from its hex form, while WeChat
    // and Weibo each give one.
    registerAll();
    // 3948170526 is EB544D1E in hex.
    EXPECT_EQ(share().callbackSchemes(),
              (QStringList{"wx38b5c28c8f9a5083", "tencent3948170526", "QQEB544D1E", "wb5067312894"}));
}

TEST_F(SocialShareTest, UrlHandlerAnswersByScheme)
{
    struct Case
    {
        const char* url;
        bool ours;
    } cases[] = {
        {"wx38b5c28c8f9a5083://platformId=wechat", true},
        {"WX5E1A7B9C04D2F36E://oauth?code=1", true},
        {"tencent3948170526://qzapp/mqzone/0?generalpastboard=1", true},
        {"QQEB544D1E://response_from_qq?source=qq", true},
        {"wb5067312894://response?id=1", true},
        {"wx0000000000000000://platformId=wechat", false},
        {"https://example.com/wx38b5c28c8f9a5083", false},
        {"file:///etc/passwd", false},
        {"", false},
        {"no scheme at all", false},
    };
    // Before registration every case is refused, even those later claimed, so the answer rests on
    // registration and not on the scheme's shape.
    for (const Case& c : cases)
        EXPECT_FALSE(share().handleOpenURL(QUrl(c.url))) << "before registration: " << c.url;
    registerAll();
    // Matching ignores case, as the upper-case WeChat case shows. A registered id in an https
    // path, an unregistered wx id, a file URL, an empty string and text without a scheme are all
    // refused.
    for (const Case& c : cases)
        EXPECT_EQ(share().handleOpenURL(QUrl(c.url)), c.ours) << c.url;
}

TEST_F(SocialShareTest, ShareCopiesTheContentToTheClipboardAndReportsTheOutcome)
{
    registerAll();
    struct Case
    {
        const char* name;
        SocialShare::Target target;
        const char* link;
        int code;
        QString clipboard; // what the clipboard holds after the share
    } cases[] = {
        {"WeChat friends", SocialShare::Target::WeChatSession, "http://p/Index.action", 200,
         "标题\n正文\nhttp://p/Index.action"},
        {"Qzone over https", SocialShare::Target::Qzone, "https://p/x", 200, "标题\n正文\nhttps://p/x"},
        {"not a web link", SocialShare::Target::QQ, "javascript:alert(1)", 510, "before"},
        {"a file", SocialShare::Target::Weibo, "file:///etc/passwd", 510, "before"},
        {"no link", SocialShare::Target::WeChatTimeline, "", 510, "before"},
    };
    // The clipboard is primed with "before" each pass, so a refused share shows as an unchanged
    // clipboard. Only http and https links are shared; javascript, file and empty links give 510.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText("before");
        QObject screen;
        int code = 0;
        share().share(c.target, {"标题", "正文", QUrl(c.link), {}}, &screen, [&](int responseCode) { code = responseCode; });
        // code stays 0 because the callback never runs inside share() itself. 200 goes with the
        // text landing on the clipboard, 510 with it left as it was.
        EXPECT_EQ(code, 0) << "reported on a later turn";
        advance(0);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
    }
    EXPECT_TRUE(opened.isEmpty()) << "a share opens nothing";
}

// A clipboard of another program's: it keeps what it is given, or what it makes of it.
class OtherClipboard : public SocialShare::Clipboard
{
public:
    // keeps receives the offered text and what is already held, and its result becomes the held
    // text. This lets a case model a clipboard that takes, refuses, clears or trims.
    explicit OtherClipboard(std::function<QString(const QString& given, const QString& held)> keeps)
        : m_keeps(std::move(keeps))
    {
    }
    void setText(const QString& text) override { held = m_keeps(text, held); }
    QString text() const override { return held; }

    // Starts as "before" so a refusal leaves a value distinct from the share text.
    QString held = "before";

private:
    std::function<QString(const QString&, const QString&)> m_keeps;
};

TEST_F(SocialShareTest, AShareIsDeliveredOnlyWhenTheClipboardHoldsItsText)
{
    registerAll();
    struct Case
    {
        const char* name;
        std::function<QString(const QString& given, const QString& held)> keeps;
        int code;
    } cases[] = {
        {"takes it", [](const QString& given, const QString&) { return given; }, 200},
        {"refuses it", [](const QString&, const QString& held) { return held; }, 510},
        {"empties itself", [](const QString&, const QString&) { return QString(); }, 510},
        {"keeps the first line", [](const QString& given, const QString&) { return given.section('\n', 0, 0); }, 510},
    };
    // A share counts as delivered only if reading the clipboard back gives the exact text set. A
    // partial copy such as just the first line still gives 510.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtherClipboard clipboard(c.keeps);
        share().setClipboard(&clipboard);
        QObject screen;
        int code = 0;
        share().share(SocialShare::Target::QQ, {"标题", "正文", QUrl("http://p/"), {}}, &screen,
                      [&](int responseCode) { code = responseCode; });
        advance(0);
        EXPECT_EQ(code, c.code);
        // Cleared before the loop's clipboard is destroyed, so the shared object is left holding
        // no pointer to it.
        share().setClipboard(nullptr);
    }
}

TEST_F(SocialShareTest, TheClipboardTextSaysEachThingOnce)
{
    const QUrl link("http://p/shtml/index.jsp");
    struct Case
    {
        const char* name;
        SocialShare::Content content;
        QString text;
    } cases[] = {
        {"title, text and link", {"T", "X", link, {}}, "T\nX\nhttp://p/shtml/index.jsp"},
        {"a title that holds the text", {"T,X", "X", link, {}}, "T,X\nhttp://p/shtml/index.jsp"},
        {"a text that holds the link", {"", "T,X >> http://p/shtml/index.jsp", link, {}},
         "T,X >> http://p/shtml/index.jsp"},
        {"blank parts", {"  ", "X\n", link, {}}, "X\nhttp://p/shtml/index.jsp"},
    };
    // clipboardText joins title, text and link with newlines but drops any part already held in an
    // earlier one. It also drops blank parts and trims them, so "  " vanishes and "X\n" becomes
    // "X".
    for (const Case& c : cases)
        EXPECT_EQ(SocialShare::clipboardText(c.content), c.text) << c.name;
}

TEST_F(SocialShareTest, ShareToAnUnregisteredServiceFailsAndAGoneScreenHearsNothing)
{
    QGuiApplication::clipboard()->setText("before");
    int code = 0;
    {
        QObject screen;
        share().share(SocialShare::Target::WeChatSession, {"t", "x", QUrl("http://p/"), {}}, &screen,
                      [&](int responseCode) { code = responseCode; });
        // Without registration the share fails with 510 and leaves the clipboard untouched, even
        // though the screen is still alive when the report arrives.
        advance(0);
    }
    EXPECT_EQ(code, 510);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    registerAll();
    code = 0;
    auto* screen = new QObject;
    share().share(SocialShare::Target::WeChatSession, {"t", "x", QUrl("http://p/"), {}}, screen,
                  [&](int responseCode) { code = responseCode; });
    // Deleting the screen before the deferred report runs means the callback is never called, so
    // code stays 0.
    delete screen;
    advance(0);
    EXPECT_EQ(code, 0);
}

TEST_F(SocialShareTest, BecameActiveIsCounted)
{
    share().applicationDidBecomeActive();
    share().applicationDidBecomeActive();
    EXPECT_EQ(share().becameActiveCount(), 2);
}

TEST_F(SocialShareTest, OpenerRefusesEmptyAddressesAndTakesAHandler)
{
    // An empty URL and a relative one are refused without reaching the handler. An absolute URL is
    // passed to the handler, and its answer is returned.
    EXPECT_FALSE(UrlOpener::openURL(QUrl()));
    EXPECT_FALSE(UrlOpener::openURL(QUrl("relative/path")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(UrlOpener::openURL(QUrl("https://store.example/us/app/id1")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://store.example/us/app/id1")});
}

} // namespace
