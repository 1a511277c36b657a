#include "AccountFixture.h"

#include "JYMaskView.h"
#include "SharePanels.h"
#include "lists/ScrollView.h"
#include "views/Button.h"
#include "network/SocialShare.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QJsonArray>
#include <QStringList>

#include <memory>
#include <optional>

namespace {

// The sharing panels on a plain screen as the window's root, their messages collected.
class SharePanelsTest : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        logIn();
        reply("/cancelInvitationCode", status(0));
        start();
    }

    // New panels on a new screen, nothing asked or told yet.
    void start()
    {
        sharing.reset();
        screen = showRoot(new ViewController);
        peer.clearRequests();
        messages.clear();
        sharing = std::make_unique<SharePanels>();
        sharing->build(new ScrollView(screen), new ScrollView(screen), ScreenMetrics{667, 375});
        QObject::connect(sharing.get(), &SharePanels::message, [this](const QString& text) { messages.append(text); });
    }

    void TearDown() override
    {
        sharing.reset();
        AccountFixture::TearDown();
    }

    void holdCode(const QString& code)
    {
        reply("/gainInvitationCode", status(0, {{"invitationCode", code}}));
        const int before = int(requestsTo("/gainInvitationCode").size());
        sharing->getInvitationCodeNetworkRequest();
        ASSERT_TRUE(waitForRequests("/gainInvitationCode", before + 1));
        ASSERT_EQ(sharing->shareCodeText(), code);
    }

    ViewController* screen = nullptr;
    std::unique_ptr<SharePanels> sharing;
    QStringList messages;
};

// A failed share takes back the code held only when that share carried it and no earlier share
// has delivered it; every outcome is told.
TEST_F(SharePanelsTest, AFailedShareTakesBackOnlyTheHeldCodeItCarried)
{
    const QString delivered = "分享内容已复制，粘贴发给好友即可";
    const QString failed = "分享失败";
    struct Result
    {
        int code;
        std::optional<QString> carried;
    };
    struct Case
    {
        const char* name;
        QList<Result> results;
        bool takenBack;
        QStringList told;
    };
    const Case cases[] = {
        {"the held code's share fails", {{SocialShare::Failed, "NEW"}}, true, {failed}},
        {"an older code's share fails", {{SocialShare::Failed, "OLD"}}, false, {failed}},
        {"the application's share fails", {{SocialShare::Failed, std::nullopt}}, false, {failed}},
        {"a share of no code fails", {{SocialShare::Failed, QString()}}, false, {failed}},
        {"the held code was delivered before",
         {{SocialShare::Success, "NEW"}, {SocialShare::Failed, "NEW"}},
         false,
         {delivered, failed}},
        {"another code was delivered before",
         {{SocialShare::Success, "OLD"}, {SocialShare::Failed, "NEW"}},
         true,
         {delivered, failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        holdCode("NEW");
        for (const Result& r : c.results)
            sharing->didFinishShare(r.code, "qq", r.carried);
        settle();
        EXPECT_EQ(messages, c.told);
        if (c.takenBack) {
            ASSERT_TRUE(waitForRequests("/cancelInvitationCode"));
            EXPECT_EQ(lastParams("/cancelInvitationCode"), QString("userId=u1;mobile=13800000000;invitationCode=NEW"));
            EXPECT_EQ(sharing->shareCodeText(), "");
        } else {
            EXPECT_TRUE(requestsTo("/cancelInvitationCode").isEmpty());
            EXPECT_EQ(sharing->shareCodeText(), "NEW");
        }
    }
}

// A code reply counts only with a code in it: a success without one shows no pop-up and holds
// nothing a share could pass on.
TEST_F(SharePanelsTest, ASuccessWithoutACodeIsARefusal)
{
    const struct Case
    {
        const char* name;
        QJsonObject more;
    } cases[] = {
        {"no code", {}},
        {"an empty code", {{"invitationCode", ""}}},
        {"a blank code", {{"invitationCode", "  "}}},
        {"a null code", {{"invitationCode", QJsonValue::Null}}},
        {"a list for a code", {{"invitationCode", QJsonArray{"AB12"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        reply("/gainInvitationCode", status(0, c.more));
        sharing->getInvitationCodeNetworkRequest();
        ASSERT_TRUE(waitForRequests("/gainInvitationCode"));
        settle();
        EXPECT_FALSE(sharing->blackView());
        EXPECT_TRUE(window()->canvas()->findChildren<JYMaskView*>().isEmpty());
        EXPECT_EQ(sharing->shareCodeText(), "");
        EXPECT_TRUE(sharing->shareCodeButton()->isEnabled());
        EXPECT_TRUE(messages.isEmpty());
    }
}

// A delivered share counts as a code's success only once a code pop-up has been built; the
// pop-up lies in the window of the panels.
TEST_F(SharePanelsTest, ASuccessCountsForTheCodeOnlyAfterAPopup)
{
    sharing->didFinishShare(SocialShare::Success, "wxsession", std::nullopt);
    EXPECT_FALSE(sharing->shareCode());
    EXPECT_FALSE(sharing->shareSuccessCode());
    holdCode("NEW");
    ASSERT_TRUE(sharing->blackView());
    EXPECT_EQ(sharing->blackView()->parentWidget(), window()->canvas());
    EXPECT_TRUE(sharing->shareCode());
    EXPECT_FALSE(sharing->shareSuccessCode());
    sharing->didFinishShare(SocialShare::Success, "wxsession", std::nullopt);
    EXPECT_TRUE(sharing->shareSuccessCode());
}
}
