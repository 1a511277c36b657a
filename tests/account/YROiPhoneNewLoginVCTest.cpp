/*
 * Drives the SMS and invitation-code login screen through its fixture. Each test shows a fresh
 * screen as the window root and scripts the server's answer to a path with reply before the action
 * that sends it. It then taps and types as a user would and checks the requests sent, the stored
 * defaults, the toasts, the code button's countdown and which screen holds the window. Timers are
 * stepped with advance, so countdown titles can be checked second by second. requestCode is the
 * shared first step of most tests: a number is typed, a code is asked for, and the send request is
 * awaited.
 */
#include "AccountFixture.h"

#include "AccountKeys.h"
#include "HyperlinksButton.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "WebViewVC.h"
#include "YROiPhoneNewLoginVC.h"
#include "lists/ScrollView.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/OnScreenKeyboard.h"
#include "views/TextField.h"

#include <QTest>

namespace {

// A well-formed 11-digit mobile number; the request parameters and report bodies below expect
// exactly these digits.
const QString number = "13912345678";

// Holds the screen in a QPointer, which turns null once the screen is deleted; the home-screen
// check relies on that.
class YROiPhoneNewLoginVCTest : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // showRoot makes the new screen the window root, so each test starts on a screen no
        // earlier test touched.
        login = showRoot(new YROiPhoneNewLoginVC);
    }

    UserDefaults& defaults() { return UserDefaults::standard(); }
    // The countdown is read through the get-code button's current title, which tests compare with
    // its idle title and with its seconds-left form.
    QString codeTitle() const { return login->getYanzhengmaBtn()->currentTitle(); }

    // The number typed and a code asked for; the answer to it handled.
    void requestCode(const Reply& answer = AccountFixture::status(0))
    {
        // The answer is registered before the tap so that the request the tap sends finds it. The
        // default answer is a plain status 0.
        reply("/sendMessage", answer);
        type(login->phoneNoTF(), number);
        tap(login->getYanzhengmaBtn());
        // A failed ASSERT returns only from this helper, so the calling test carries on after a
        // failed wait.
        ASSERT_TRUE(waitForRequests("/sendMessage"));
    }

    QPointer<YROiPhoneNewLoginVC> login;
};

TEST_F(YROiPhoneNewLoginVCTest, SmsLoginFromCodeToHomeScreen)
{
    // The load key holds an ampersand, so the report bodies below show whether a value can split
    // into a new field.
    defaults().setString("LoadKey", "K&1");
    defaults().setString("Loadversion", "1.1.2");
    // An invitation code of an earlier login does not outlive this one.
    defaults().setString(AccountKeys::keepCode, "OLD");
    requestCode();
    // lastParams lists name=value pairs joined by semicolons. Type 01 is sent here, while the
    // reset screen sends 02.
    EXPECT_EQ(lastParams("/sendMessage"), QString("mobile=13912345678;type=01;itemName=yarro"));
    EXPECT_EQ(requestsTo("/sendMessage").last().form().queryItemValue("platform"), "ios");

    // The button keeps its own title for the first second, then counts down from 79.
    EXPECT_FALSE(login->getYanzhengmaBtn()->isEnabled());
    EXPECT_TRUE(login->getYanzhengmaBtn()->isSelected());
    EXPECT_EQ(codeTitle(), "获取验证码");
    // After one second the title reads 79 seconds. Another 78 seconds bring it to 1, and the next
    // second restores the idle title, 80 seconds after the tap.
    advance(1000);
    EXPECT_EQ(codeTitle(), "还有79秒");
    // While counting, the underline is grey (140,137,159); when idle it is blue (21,149,233). The
    // invitation link uses the same pair for selected and not selected.
    EXPECT_EQ(login->getYanzhengmaBtn()->lineColor(), QColor(140, 137, 159));
    advance(78000);
    EXPECT_EQ(codeTitle(), "还有1秒");
    advance(1000);
    EXPECT_EQ(codeTitle(), "获取验证码");
    EXPECT_TRUE(login->getYanzhengmaBtn()->isEnabled());
    EXPECT_FALSE(login->getYanzhengmaBtn()->isSelected());
    EXPECT_EQ(login->getYanzhengmaBtn()->lineColor(), QColor(21, 149, 233));
    // Five more idle seconds show that the countdown does not start again on its own.
    advance(5000);
    EXPECT_EQ(codeTitle(), "获取验证码");

    // The user id comes as a string here; the invitation test covers a numeric one.
    reply("/userLogin", status(0, {{"userId", "u-77"}}));
    type(login->yanZhengMaTF(), "4321");
    ASSERT_TRUE(login->loginBtn()->isEnabled());
    tap(login->loginBtn());
    ASSERT_TRUE(waitForRequests("/userLogin"));
    EXPECT_EQ(lastParams("/userLogin"), QString("code=4321;mobile=13912345678;loginType=recaptchaCode"));
    // Waiting for the login report lets the checks below see the state after a completed login.
    ASSERT_TRUE(waitForRequests("/yarroUserLoginServlet"));

    EXPECT_TRUE(defaults().boolValue(AccountKeys::YarroisLogin));
    EXPECT_EQ(defaults().object(AccountKeys::userId), QVariant(QString("u-77")));
    EXPECT_EQ(defaults().string(AccountKeys::phoneNo), number);
    // A successful SMS login drops the invitation code stored by an earlier login.
    EXPECT_FALSE(defaults().contains(AccountKeys::keepCode));

    // The two reports, plain bodies; a value cannot add a field.
    const auto loadReports = requestsTo("/yarroAppLoadServlet");
    // Exactly one of each report is sent per login.
    ASSERT_EQ(loadReports.size(), 1);
    // One decoding pass is applied to the body, and the key still reads K%261 afterwards, so the
    // ampersand of K&1 never stands bare in the body.
    EXPECT_EQ(QUrl::fromPercentEncoding(loadReports[0].body),
              "userid=u-77&phonenumber=13912345678&key=K%261&opertype=update");
    const auto loginReports = requestsTo("/yarroUserLoginServlet");
    ASSERT_EQ(loginReports.size(), 1);
    EXPECT_EQ(QUrl::fromPercentEncoding(loginReports[0].body),
              "userid=u-77&phonenumber=13912345678&usertype=1&versionid=1.1.2&key=K%261&nettype=01"
              "&channeltype=appStore");

    // The home screen took the window; the login screen is gone.
    ASSERT_TRUE(root());
    // The home screen is recognised by its object name.
    EXPECT_EQ(root()->objectName(), "home");
    // The login screen is gone only after pending events run, so they are flushed before the
    // pointer is checked.
    flushEvents();
    EXPECT_TRUE(login.isNull());
}

TEST_F(YROiPhoneNewLoginVCTest, InvitationLoginNeedsNoCodeRequest)
{
    defaults().setString(AccountKeys::keepCode, "OLD");
    reply("/userLogin", status(0, {{"userId", 12345}}));
    type(login->phoneNoTF(), number);
    // In SMS mode a number alone leaves login disabled. Switching to invitation mode enables it
    // before any code is typed.
    EXPECT_FALSE(login->loginBtn()->isEnabled());
    tap(login->yaoqingmaLoginBtn());
    EXPECT_TRUE(login->isYaoqingmaLogin());
    EXPECT_TRUE(login->loginBtn()->isEnabled());
    // Invitation mode hides the get-code button and changes the code field's placeholder.
    EXPECT_TRUE(login->getYanzhengmaBtn()->isHidden());
    EXPECT_EQ(login->yanZhengMaTF()->placeholderText(), "请输入邀请码");
    // The typed code contains the separators of the parameter list.
    type(login->yanZhengMaTF(), "ab;loginType=x");
    tap(login->loginBtn());
    ASSERT_TRUE(waitForRequests("/userLogin"));
    // The typed code cannot add or change a parameter.
    EXPECT_EQ(lastParams("/userLogin"), QString("code=ab%3BloginType%3Dx;mobile=13912345678;loginType=invitationCode"));
    // An invitation login never asks for an SMS code.
    EXPECT_TRUE(requestsTo("/sendMessage").isEmpty());
    // The report is awaited so that the stored values below belong to the finished login.
    waitForRequests("/yarroUserLoginServlet");
    // The code is stored as typed, unencoded, in place of OLD.
    EXPECT_EQ(defaults().string(AccountKeys::keepCode), QString("ab;loginType=x"));
    // A number id stays a number.
    EXPECT_EQ(defaults().object(AccountKeys::userId).toLongLong(), 12345);
    EXPECT_NE(defaults().object(AccountKeys::userId).typeId(), QMetaType::QString);
    EXPECT_EQ(root()->objectName(), "home");
}

TEST_F(YROiPhoneNewLoginVCTest, ACodeTooLongToEncipherIsRefusedBeforeAnythingIsSent)
{
    reply("/userLogin", status(0, {{"userId", "u-1"}}));
    type(login->phoneNoTF(), number);
    tap(login->yaoqingmaLoginBtn());
    // A 1100-character code is refused on the screen itself with a too-long toast.
    type(login->yanZhengMaTF(), QString(1100, QChar(u'9')));
    tap(login->loginBtn());
    EXPECT_EQ(lastToast(login), "输入内容过长，请修改后重试");
    // settle lets queued work run, so an empty request list means nothing was sent rather than
    // nothing sent yet.
    settle();
    EXPECT_TRUE(requestsTo("/userLogin").isEmpty());
    EXPECT_FALSE(defaults().contains(AccountKeys::keepCode));
    // The screen stays the root, and no code is stored on refusal.
    EXPECT_EQ(root(), login.data());

    // A code of a sane length goes.
    retype(login->yanZhengMaTF(), "Q7");
    tap(login->loginBtn());
    ASSERT_TRUE(waitForRequests("/userLogin"));
    EXPECT_EQ(lastParams("/userLogin"), QString("code=Q7;mobile=13912345678;loginType=invitationCode"));
}

TEST_F(YROiPhoneNewLoginVCTest, AFailedLoginShowsWhyAndStoresNothing)
{
    // Each case pairs one server answer to the login with the toast it should produce.
    struct Case
    {
        const char* name;
        Reply answer;
        QString toast;
    };
    const Case cases[] = {
        {"refused with a message", status(1, {{"message", "验证码错误"}}), "验证码错误"},
        {"refused without a message", status(3), "登录失败"},
        {"empty reply", Reply::json(QJsonObject()), "登录失败"},
        {"not JSON", Reply::html("<html>busy</html>"), "登录失败"},
        {"no answer at all", Reply::dropped(), "登录失败"},
        // A success that names no user would sign in as nobody.
        {"success without a user id", Reply::json(R"({"status":"0","message":"登录成功"})"), "登录失败"},
        {"success with a null user id", Reply::json(R"({"status":"0","userId":null})"), "登录失败"},
        {"success with an empty user id", status(0, {{"userId", ""}}), "登录失败"},
        {"success with a list for a user id", Reply::json(R"({"status":"0","userId":["u1"]})"), "登录失败"},
        {"success with an object for a user id", Reply::json(R"({"status":0,"userId":{"id":"u1"}})"), "登录失败"},
        {"success with a boolean user id", Reply::json(R"({"status":0,"userId":true})"), "登录失败"},
    };
    // Each case opens a new screen and clears the recorded requests, so requests from one case
    // cannot satisfy the checks of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login = showRoot(new YROiPhoneNewLoginVC);
        peer.clearRequests();
        requestCode();
        // Three seconds in, 80 − 3 = 77 seconds are left, which shows the countdown was running
        // when the login failed.
        advance(3000);
        ASSERT_EQ(codeTitle(), "还有77秒");
        reply("/userLogin", c.answer);
        type(login->yanZhengMaTF(), "1111");
        tap(login->loginBtn());
        // The failure is handled after the reply arrives, so the test waits until any toast
        // appears.
        ASSERT_TRUE(waitUntil([&] { return !toasts(login).isEmpty(); }));
        EXPECT_EQ(lastToast(login), c.toast);
        // No failure leaves a logged-in flag, a user id or a number in the defaults.
        EXPECT_FALSE(defaults().boolValue(AccountKeys::YarroisLogin));
        EXPECT_FALSE(defaults().contains(AccountKeys::userId));
        EXPECT_FALSE(defaults().contains(AccountKeys::phoneNo));
        EXPECT_EQ(root(), login.data());
        settle();
        EXPECT_TRUE(requestsTo("/yarroUserLoginServlet").isEmpty()) << "no login is reported";
        // The countdown stopped with the login.
        EXPECT_EQ(codeTitle(), "获取验证码");
        EXPECT_TRUE(login->getYanzhengmaBtn()->isEnabled());
    }
}

TEST_F(YROiPhoneNewLoginVCTest, ChecksBeforeAnythingIsSent)
{
    struct Case
    {
        const char* name;
        std::optional<QString> number;
        bool getCode;  // press the get-code link, else the login button (in invitation mode)
        std::optional<QString> code;
        QString toast;
    };
    // A bad number draws different toasts from get-code and from login. The never-typed and
    // deleted cases share a toast.
    const Case cases[] = {
        {"get code, number never typed", std::nullopt, true, std::nullopt, "请输入手机号"},
        {"get code, number deleted", QString(""), true, std::nullopt, "请输入手机号"},
        {"get code, not a mobile number", QString("12345"), true, std::nullopt, "手机号错误"},
        {"get code, 12 digits", QString("139123456789"), true, std::nullopt, "手机号错误"},
        // 170 is a newer prefix that no check of these screens takes.
        {"get code, a 170 number", QString("17012345678"), true, std::nullopt, "手机号错误"},
        {"login, not a mobile number", QString("1391234567"), false, QString("x"), "手机号不正确"},
        {"login, a 170 number", QString("17012345678"), false, QString("x"), "手机号不正确"},
        {"login, number never typed", std::nullopt, false, QString("x"), "手机号不正确"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login = showRoot(new YROiPhoneNewLoginVC);
        // Typing "1" first makes even the empty-string case an edit that is then deleted, unlike
        // the never-typed cases.
        if (c.number) {
            type(login->phoneNoTF(), "1");
            retype(login->phoneNoTF(), *c.number);
            ASSERT_EQ(login->phoneNoInputText(), c.number);
        }
        if (c.getCode) {
            tap(login->getYanzhengmaBtn());
            // A refused get-code leaves the button enabled and idle, with no countdown started.
            EXPECT_TRUE(login->getYanzhengmaBtn()->isEnabled());
            EXPECT_EQ(codeTitle(), "获取验证码");
        } else {
            tap(login->yaoqingmaLoginBtn());
            type(login->yanZhengMaTF(), *c.code);
            tap(login->loginBtn());
        }
        EXPECT_EQ(lastToast(login), c.toast);
    }
    // One settle after all cases is enough to show that none of them sent a request.
    settle();
    EXPECT_TRUE(peer.requestsTo(api("/sendMessage")).isEmpty());
    EXPECT_TRUE(peer.requestsTo(api("/userLogin")).isEmpty());
}

TEST_F(YROiPhoneNewLoginVCTest, CodeRepliesThatStopTheCountdown)
{
    struct Case
    {
        const char* name;
        Reply answer;
        QString toast;
    };
    // Each of these answers ends the countdown. An empty message falls back to the generic failure
    // toast, as an unreadable reply does.
    const Case cases[] = {
        {"refused with a message", status(2, {{"message", "发送太频繁"}}), "发送太频繁"},
        {"refused, empty message", status(2, {{"message", ""}}), "获取验证码失败"},
        {"empty reply", Reply::json(QJsonObject()), "获取验证码失败"},
        {"not JSON", Reply::text("oops"), "获取验证码失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login = showRoot(new YROiPhoneNewLoginVC);
        peer.clearRequests();
        requestCode(c.answer);
        EXPECT_EQ(lastToast(login), c.toast);
        // One second later the title is still idle, so no countdown is left running.
        advance(1000);
        EXPECT_EQ(codeTitle(), "获取验证码");
        EXPECT_TRUE(login->getYanzhengmaBtn()->isEnabled());
    }
}

TEST_F(YROiPhoneNewLoginVCTest, AWhiteNumberIsAskedForItsInvitationCode)
{
    // A success that carries the whitenumber account type still starts the countdown, but flags
    // the account and shows the server's message.
    requestCode(status(0, {{"accountType", "whitenumber"}, {"message", "请使用邀请码登录"}}));
    EXPECT_TRUE(login->iswWhiteNumber());
    EXPECT_EQ(lastToast(login), "请使用邀请码登录");
    advance(2000);
    // Two seconds in: 80 − 2 = 78.
    EXPECT_EQ(codeTitle(), "还有78秒");
    // The mode is not switched; only the flag changes what a login asks for.
    EXPECT_FALSE(login->isYaoqingmaLogin());
    // No code typed yet: the invitation code is asked for.
    tap(login->loginBtn());
    EXPECT_EQ(lastToast(login), "请输入邀请码");
    // The refused login leaves the countdown running.
    EXPECT_EQ(codeTitle(), "还有78秒");
}

TEST_F(YROiPhoneNewLoginVCTest, ACodeForAnotherNumberIsRefused)
{
    requestCode();
    // The number is changed after the code was sent to the first one; login then refuses and stops
    // the countdown.
    retype(login->phoneNoTF(), "13912345679");
    type(login->yanZhengMaTF(), "5555");
    tap(login->loginBtn());
    EXPECT_EQ(lastToast(login), "手机号错误，请重新输入!");
    settle();
    EXPECT_TRUE(requestsTo("/userLogin").isEmpty());
    EXPECT_EQ(codeTitle(), "获取验证码");
}

TEST_F(YROiPhoneNewLoginVCTest, SwitchingModes)
{
    requestCode();
    advance(1000);
    // In SMS mode, typing a code after a code request enables login.
    type(login->yanZhengMaTF(), "777");
    ASSERT_TRUE(login->loginBtn()->isEnabled());

    // Entering invitation mode clears the typed code both from the field and from the screen's own
    // copy of the input.
    tap(login->yaoqingmaLoginBtn());
    EXPECT_TRUE(login->yaoqingmaLoginBtn()->isSelected());
    EXPECT_EQ(login->yaoqingmaLoginBtn()->lineColor(), QColor(140, 137, 159));
    // Invitation codes use the default keyboard; SMS codes use the phone pad.
    EXPECT_EQ(login->yanZhengMaTF()->keyboardType(), TextField::KeyboardType::Default);
    EXPECT_EQ(login->yanZhengMaTF()->text(), "");
    EXPECT_EQ(login->yanZhengMaInputText(), QString(""));

    tap(login->yaoqingmaLoginBtn());
    EXPECT_FALSE(login->isYaoqingmaLogin());
    EXPECT_FALSE(login->getYanzhengmaBtn()->isHidden());
    EXPECT_EQ(login->yanZhengMaTF()->placeholderText(), "请输入验证码");
    EXPECT_EQ(login->yanZhengMaTF()->keyboardType(), TextField::KeyboardType::PhonePad);
    EXPECT_EQ(login->yaoqingmaLoginBtn()->lineColor(), QColor(21, 149, 233));
    // Back in SMS mode the login button rests, though the countdown runs on.
    EXPECT_FALSE(login->loginBtn()->isEnabled());
    EXPECT_FALSE(login->loginBtn()->isSelected());
    // The title still reads 79 after the round trip, so switching modes neither resets nor pauses
    // the countdown.
    EXPECT_EQ(codeTitle(), "还有79秒");
    advance(1000);
    EXPECT_EQ(codeTitle(), "还有78秒");

    // The emptied code goes out as it is.
    tap(login->yaoqingmaLoginBtn());
    reply("/userLogin", status(1, {{"message", "邀请码无效"}}));
    tap(login->loginBtn());
    ASSERT_TRUE(waitForRequests("/userLogin"));
    // An empty code is still sent, as code= with no local check.
    EXPECT_EQ(lastParams("/userLogin"), QString("code=;mobile=13912345678;loginType=invitationCode"));
    EXPECT_EQ(lastToast(login), "邀请码无效");
}

TEST_F(YROiPhoneNewLoginVCTest, TheFormFollowsAnOnScreenKeyboard)
{
    ScrollView* form = login->bottomScrollView();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->contentSize().height(), form->boundsSize().height() + 1);
    // Marks an on-screen keyboard as showing, so that focusing a field scrolls the form.
    OnScreenKeyboard::shared().setStated(true);
    login->phoneNoTF()->becomeFirstResponder();
    // After 600 ms each focus has moved the form to its own offset: 5 for the number field and 60
    // for the code field.
    advance(600);
    EXPECT_EQ(form->contentOffset(), QPointF(0, 5));
    // Return in the number field moves focus to the code field. Return in the code field ends
    // editing, and the form goes back to the top.
    QTest::keyClick(login->phoneNoTF(), Qt::Key_Return);
    EXPECT_TRUE(login->yanZhengMaTF()->isFirstResponder());
    advance(600);
    EXPECT_EQ(form->contentOffset(), QPointF(0, 60));
    QTest::keyClick(login->yanZhengMaTF(), Qt::Key_Return);
    EXPECT_FALSE(login->yanZhengMaTF()->isFirstResponder());
    advance(600);
    EXPECT_EQ(form->contentOffset(), QPointF(0, 0));

    // A tap on the background ends editing; a tap on a field does not.
    login->yanZhengMaTF()->becomeFirstResponder();
    advance(600);
    // The point (20, 300) lies on the background, not on a field.
    tap(login, QPoint(20, 300));
    EXPECT_FALSE(login->yanZhengMaTF()->isFirstResponder());
    advance(600);
    EXPECT_EQ(form->contentOffset(), QPointF(0, 0));
}

TEST_F(YROiPhoneNewLoginVCTest, TypedOnADesktopTheFormStaysAndEnterLogsIn)
{
    ScrollView* form = login->bottomScrollView();
    // The login button's centre in the screen's coordinates; it is checked again after each focus
    // to show that nothing moved.
    const QPoint loginCentre = frameIn(login->loginBtn(), login).center();
    // Clicking into either field leaves the form where it is: the login button is still under a
    // click aimed at it.
    for (TextField* field : {login->phoneNoTF(), login->yanZhengMaTF()}) {
        tap(field);
        ASSERT_TRUE(field->isFirstResponder()) << field->objectName().toStdString();
        advance(600);
        EXPECT_EQ(form->contentOffset(), QPointF(0, 0));
        EXPECT_EQ(login->childAt(loginCentre), login->loginBtn());
    }
    // Tab goes round to the number; Return from the number on to the code.
    QTest::keyClick(login->yanZhengMaTF(), Qt::Key_Tab);
    ASSERT_TRUE(login->phoneNoTF()->isFirstResponder());
    type(login->phoneNoTF(), number);
    QTest::keyClick(login->phoneNoTF(), Qt::Key_Return);
    ASSERT_TRUE(login->yanZhengMaTF()->isFirstResponder());
    // No code asked for yet: the login button rests, and Enter only ends editing.
    QTest::keyClick(login->yanZhengMaTF(), Qt::Key_Return);
    EXPECT_FALSE(login->yanZhengMaTF()->isFirstResponder());
    settle();
    EXPECT_TRUE(requestsTo("/userLogin").isEmpty());
    EXPECT_TRUE(toasts(login).isEmpty());

    // With an invitation code, Enter in the code field logs in as the button does.
    tap(login->yaoqingmaLoginBtn());
    reply("/userLogin", status(1, {{"message", "邀请码无效"}}));
    tap(login->yanZhengMaTF());
    type(login->yanZhengMaTF(), "INV-1");
    // Key_Enter, the keypad key, is used here, where Return was used above.
    QTest::keyClick(login->yanZhengMaTF(), Qt::Key_Enter);
    ASSERT_TRUE(waitForRequests("/userLogin"));
    EXPECT_EQ(lastParams("/userLogin"), QString("code=INV-1;mobile=13912345678;loginType=invitationCode"));
    EXPECT_EQ(lastToast(login), "邀请码无效");
    // After the failed login, editing has ended and the form is back at the top.
    EXPECT_FALSE(login->yanZhengMaTF()->isFirstResponder());
    advance(600);
    EXPECT_EQ(form->contentOffset(), QPointF(0, 0));
}

TEST_F(YROiPhoneNewLoginVCTest, CodesNeverReachTheLog)
{
    // The server's answers carry codes too, and these must not reach the log either.
    requestCode(status(0, {{"code", "987654"}, {"accountType", "normal"}}));
    reply("/userLogin", status(0, {{"userId", "u-9"}, {"invitationCode", "SECRET-INV"}}));
    type(login->yanZhengMaTF(), "246810");
    tap(login->loginBtn());
    ASSERT_TRUE(waitForRequests("/yarroUserLoginServlet"));
    const QString logged = log->text();
    // The login line is present, so the absence checks read a log that recorded this flow.
    EXPECT_TRUE(logged.contains("----登录："));
    for (const char* secret : {"987654", "246810", "SECRET-INV"})
        EXPECT_FALSE(logged.contains(secret)) << secret;
}

TEST_F(YROiPhoneNewLoginVCTest, TheAgreementOpensOverTheLogin)
{
    tap(login->xieyiBtn());
    // 400 ms lets the presentation finish.
    advance(400);
    ASSERT_TRUE(login->presentedViewController());
    EXPECT_TRUE(qobject_cast<WebViewVC*>(login->presentedViewController()));
}

// The agreement link and its lead-in show whole on every screen width, whatever the font, clear of
// the link to the invitation-code login beside them.
TEST_F(YROiPhoneNewLoginVCTest, TheAgreementLinkShowsWhole)
{
    // Each call of the lambda shows a new screen for one combination of screen and font.
    forEachScreenAndFont([this] {
        auto* form = showRoot(new YROiPhoneNewLoginVC);
        expectAgreementShowsWhole(form, "登录既视为同意");
        // The link's left edge stays at 182 for every width and font.
        EXPECT_EQ(form->xieyiBtn()->geometry().left(), 182);
        EXPECT_LE(form->xieyiBtn()->geometry().right(), form->yaoqingmaLoginBtn()->geometry().left());
    });
}
}
