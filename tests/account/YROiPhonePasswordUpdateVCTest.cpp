/*
 * Tests the password-reset screen. SetUp scripts a code send whose reply carries the code 8080 and
 * a reset that succeeds, then opens the screen as root. requestCode retypes the shared number,
 * taps get-code and waits for one more send request than before, so a test can call it repeatedly.
 * confirm types whichever of the code and the two passwords it is given and taps the button named
 * confirmButton. Tests check what stops a reset locally, what a reset request carries, and where
 * the form scrolls for an on-screen keyboard.
 */
#include "AccountFixture.h"

#include "AccountKeys.h"
#include "HyperlinksButton.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "YROiPhonePasswordUpdateVC.h"
#include "lists/ScrollView.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/OnScreenKeyboard.h"
#include "views/TextField.h"
#include "window/ModalPopup.h"

#include <QTest>

namespace {

const QString phone = "13912345678";

class YROiPhonePasswordUpdateVCTest : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // Typed codes are checked against the code in this reply: 8080 passes and 8081 is refused.
        reply("/sendMessage", status(0, {{"code", "8080"}}));
        reply("/resetPassword", status(0, {{"message", "密码已修改"}}));
        open();
    }
    void open()
    {
        // Replaces the root with a fresh screen, so each looped case starts with empty fields.
        screen = showRoot(new YROiPhonePasswordUpdateVC);
    }
    void requestCode()
    {
        // Counting first makes the wait look for one more request: with two earlier sends it waits
        // for the third.
        const int before = int(requestsTo("/sendMessage").size());
        // Retyping leaves a single copy of the number when requestCode runs again on the same
        // screen.
        retype(screen->phoneNoTF(), phone);
        tap(screen->getYanzhengmaBtn());
        ASSERT_TRUE(waitForRequests("/sendMessage", before + 1));
    }
    void confirm(const std::optional<QString>& code, const std::optional<QString>& first,
                 const std::optional<QString>& second)
    {
        if (code)
            type(screen->yanzhengmaTF(), *code);
        if (first)
            type(screen->newsPasswordTF(), *first);
        if (second)
            type(screen->againPasswordTF(), *second);
        tap(screen->findChild<Button*>("confirmButton"));
    }
    QString codeTitle() const { return screen->getYanzhengmaBtn()->currentTitle(); }

    QPointer<YROiPhonePasswordUpdateVC> screen;
};

TEST_F(YROiPhonePasswordUpdateVCTest, AResetWithTheRightCode)
{
    // Logged in with this same number, so the reset names u-5.
    logIn("u-5", phone);
    requestCode();
    EXPECT_EQ(lastParams("/sendMessage"), QString("mobile=13912345678;type=02;itemName=yarro"));
    // This screen counts from 90: one second in, the title reads 89.
    advance(1000);
    EXPECT_EQ(codeTitle(), "还有89秒");
    EXPECT_TRUE(screen->newsPasswordTF()->isSecureTextEntry());
    EXPECT_TRUE(screen->againPasswordTF()->isSecureTextEntry());
    // The new password contains ; and =, and the request below expects both percent-encoded.
    confirm(QString("8080"), QString("n3w;pass=x"), QString("n3w;pass=x"));
    // The popup shows as soon as confirm is tapped, and the countdown has already stopped.
    EXPECT_TRUE(ModalPopup::shared()->isPresenting());
    EXPECT_EQ(codeTitle(), "获取验证码");
    ASSERT_TRUE(waitForRequests("/resetPassword"));
    EXPECT_EQ(lastParams("/resetPassword"),
              QString("mobile=13912345678;code=8080;newPassword=n3w%3Bpass%3Dx;userId=u-5"));
    EXPECT_EQ(lastToast(screen), "密码已修改");
    advance(ModalPopup::fadeMs);
    EXPECT_FALSE(ModalPopup::shared()->isPresenting());
    EXPECT_EQ(root(), screen.data());
    // Neither the new password nor the code appears in the log.
    const QString logged = log->text();
    EXPECT_FALSE(logged.contains("n3w"));
    EXPECT_FALSE(logged.contains("8080"));
}

TEST_F(YROiPhonePasswordUpdateVCTest, WhatKeepsAResetFromBeingSent)
{
    struct Case
    {
        const char* name;
        std::optional<QString> code;
        std::optional<QString> first;
        std::optional<QString> second;
        QString toast;
    };
    // A missing code counts as a wrong code, and a missing password as a mismatch. Seven
    // characters is one short of the eight-character minimum.
    const Case cases[] = {
        {"wrong code", QString("8081"), QString("password1"), QString("password1"), "验证码错误，请重新获取!"},
        {"no code typed", std::nullopt, QString("password1"), QString("password1"), "验证码错误，请重新获取!"},
        {"passwords differ", QString("8080"), QString("password1"), QString("password2"), "两次输入密码不一样，请重新输入!"},
        {"second never typed", QString("8080"), QString("password1"), std::nullopt, "两次输入密码不一样，请重新输入!"},
        {"neither typed", QString("8080"), std::nullopt, std::nullopt, "两次输入密码不一样，请重新输入!"},
        {"seven characters", QString("8080"), QString("1234567"), QString("1234567"), "密码长度不少于8位，请重新输入!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        requestCode();
        confirm(c.code, c.first, c.second);
        EXPECT_EQ(lastToast(screen), c.toast);
        // Every refusal also ends the countdown.
        EXPECT_EQ(codeTitle(), "获取验证码");
    }
    settle();
    EXPECT_TRUE(requestsTo("/resetPassword").isEmpty());
}

TEST_F(YROiPhonePasswordUpdateVCTest, NoCodeAfterNinetySecondsAndNoUserUnlessTheNumberIsTheirs)
{
    requestCode();
    // After 89 + 1 = 90 seconds the code has expired, and even the right one is refused.
    advance(89000);
    EXPECT_EQ(codeTitle(), "还有1秒");
    advance(1000);
    EXPECT_EQ(codeTitle(), "获取验证码");
    confirm(QString("8080"), QString("password1"), QString("password1"));
    EXPECT_EQ(lastToast(screen), "验证码错误，请重新获取!");

    // A new code, and a user who is not logged in.
    requestCode();
    // The fields keep what the previous confirm typed, so nothing is typed again.
    confirm(std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitForRequests("/resetPassword"));
    EXPECT_EQ(lastParams("/resetPassword"), QString("mobile=13912345678;code=8080;newPassword=password1;userId="));

    // A user logged in with another number is not named in a reset of this one.
    logIn("u-5", "13800000000");
    requestCode();
    confirm(std::nullopt, std::nullopt, std::nullopt);
    // The second reset request overall.
    ASSERT_TRUE(waitForRequests("/resetPassword", 2));
    EXPECT_EQ(lastParams("/resetPassword"), QString("mobile=13912345678;code=8080;newPassword=password1;userId="));
}

TEST_F(YROiPhonePasswordUpdateVCTest, EnterInTheLastFieldResets)
{
    requestCode();
    type(screen->yanzhengmaTF(), "8080");
    type(screen->newsPasswordTF(), "pass1234");
    screen->newsPasswordTF()->becomeFirstResponder();
    // Tab moves focus from the new password to the confirmation field.
    QTest::keyClick(screen->newsPasswordTF(), Qt::Key_Tab);
    ASSERT_TRUE(screen->againPasswordTF()->isFirstResponder());
    type(screen->againPasswordTF(), "pass1234");
    // Return in the last field submits, as the confirm button does.
    QTest::keyClick(screen->againPasswordTF(), Qt::Key_Return);
    ASSERT_TRUE(waitForRequests("/resetPassword"));
    EXPECT_EQ(lastParams("/resetPassword"), QString("mobile=13912345678;code=8080;newPassword=pass1234;userId="));
}

TEST_F(YROiPhonePasswordUpdateVCTest, ATapEndsEditingWhereTheFormIs)
{
    OnScreenKeyboard::shared().setStated(true);
    screen->newsPasswordTF()->becomeFirstResponder();
    advance(600);
    // With the keyboard showing, focus scrolls the form to 125 for the new password and to 180 for
    // the confirmation.
    EXPECT_EQ(screen->bottomScrollView()->contentOffset(), QPointF(0, 125));
    QTest::keyClick(screen->newsPasswordTF(), Qt::Key_Return);
    EXPECT_TRUE(screen->againPasswordTF()->isFirstResponder());
    advance(600);
    EXPECT_EQ(screen->bottomScrollView()->contentOffset(), QPointF(0, 180));
    // The tap ends editing but leaves the form at 180; only the keyboard going away brings it
    // back.
    tap(screen, QPoint(20, 360));
    advance(600);
    EXPECT_FALSE(screen->againPasswordTF()->isFirstResponder());
    EXPECT_EQ(screen->bottomScrollView()->contentOffset(), QPointF(0, 180));
    EXPECT_EQ(screen->bottomScrollView()->contentSize().height(), 332);
    // The keyboard going takes the form back to the top.
    OnScreenKeyboard::shared().setStated(false);
    advance(600);
    EXPECT_EQ(screen->bottomScrollView()->contentOffset(), QPointF(0, 0));
}
}
