/*
 * Exercises the registration screen against the recorded back end. Asking for a code checks the
 * number locally, then calls /sendMessage and /checkUser and starts an 80-second countdown;
 * registering checks the member status, code, number and password before calling /register. Each
 * test presents the screen over a plain root with a counting delegate, so a success shows both in
 * the delegate call and in the screen closing. Timers move only through advance(), which keeps the
 * countdown exact.
 */
#include "AccountFixture.h"

#include "HyperlinksButton.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "YROiPhoneEnrollVC.h"
#include "enrollIfoDelegate.h"
#include "views/Button.h"
#include "views/TextField.h"
#include "window/ModalPopup.h"

#include <QTest>

namespace {

const QString own = "13012345678";  // a number of the maker's own operator

// Counts how often the screen reports a finished registration.
struct Told : enrollIfoDelegate
{
    int calls = 0;
    void enrollIfo() override { ++calls; }
};

class YROiPhoneEnrollVCTest : public AccountFixture
{
protected:
    // The code request answers with code 6543 and the member check with status 0, which the tests
    // treat as not yet a member.
    void SetUp() override
    {
        AccountFixture::SetUp();
        reply("/sendMessage", status(0, {{"code", "6543"}}));
        reply("/checkUser", status(0));
        auto* base = showRoot(new ViewController);
        enroll = new YROiPhoneEnrollVC;
        enroll->setDelegate(&told);
        base->presentViewController(enroll, false);
        flushEvents();
    }

    // Both waits start from the /checkUser count taken before the tap, so each expects one more
    // request than that count.
    void requestCode(const QString& number = own)
    {
        const int before = int(requestsTo("/checkUser").size());
        retype(enroll->phoneNoTF(), number);
        tap(enroll->getYanzhengmaBtn());
        ASSERT_TRUE(waitForRequests("/sendMessage", before + 1));
        ASSERT_TRUE(waitForRequests("/checkUser", before + 1));
    }
    QString codeTitle() const { return enroll->getYanzhengmaBtn()->currentTitle(); }
    // The password is left out when none is given, to reach the missing-password check.
    void registerWith(const QString& code, const std::optional<QString>& password = QString("pw12345678"))
    {
        if (password)
            type(enroll->passwordTF(), *password);
        type(enroll->yanzhengmaTF(), code);
        tap(enroll->findChild<Button*>("enrollButton"));
    }

    Told told;
    QPointer<YROiPhoneEnrollVC> enroll;
};

TEST_F(YROiPhoneEnrollVCTest, OnlyTheOwnOperatorsNumbersGetACode)
{
    struct Case
    {
        std::optional<QString> number;
        QString toast;
    };
    const Case cases[] = {
        {std::nullopt, "请输入手机号"},
        {QString("123"), "手机号错误"},
        {QString("17012345678"), "手机号错误"}, // a newer prefix the general check does not take
        {QString("13912345678"), "sorry,目前仅支持Ferova手机号.."},
    };
    // Each refused number leaves the button enabled and sends nothing, as settle() and the empty
    // request list below confirm.
    for (const Case& c : cases) {
        if (c.number)
            retype(enroll->phoneNoTF(), *c.number);
        tap(enroll->getYanzhengmaBtn());
        EXPECT_EQ(lastToast(enroll), c.toast);
        EXPECT_TRUE(enroll->getYanzhengmaBtn()->isEnabled());
    }
    settle();
    EXPECT_TRUE(requestsTo("/sendMessage").isEmpty());

    retype(enroll->phoneNoTF(), own);
    tap(enroll->getYanzhengmaBtn());
    ASSERT_TRUE(waitForRequests("/checkUser"));
    EXPECT_EQ(lastParams("/sendMessage"), QString("mobile=13012345678;type=00;itemName=yarro"));
    EXPECT_EQ(lastParams("/checkUser"), QString("mobile=13012345678"));
    advance(1000);
    // One second after the request the title shows 79, so the countdown runs from 80 seconds, with
    // the button greyed and disabled.
    EXPECT_EQ(codeTitle(), "还有79秒");
    EXPECT_EQ(enroll->getYanzhengmaBtn()->currentTitleColor(), QColor(140, 137, 159));
    EXPECT_FALSE(enroll->getYanzhengmaBtn()->isEnabled());
}

TEST_F(YROiPhoneEnrollVCTest, RegisteringWithTheRightCode)
{
    requestCode();
    EXPECT_TRUE(enroll->holdsCode());
    EXPECT_TRUE(enroll->passwordTF()->isSecureTextEntry());
    reply("/register", status(0, {{"message", "注册成功!"}}));
    // The ; and = in the password are percent-encoded as %3B and %3D, so it cannot add a field
    // such as code.
    registerWith("6543", QString("pa;code=1"));
    EXPECT_TRUE(ModalPopup::shared()->isPresenting());
    ASSERT_TRUE(waitForRequests("/register"));
    EXPECT_EQ(lastParams("/register"),
              QString("userChannel=00;mobile=13012345678;userPassword=pa%3Bcode%3D1;code=6543"));
    EXPECT_EQ(told.calls, 1);
    advance(ModalPopup::fadeMs + 400);
    // A success closes the screen once the pop-up has faded plus 400 ms, which the guarded pointer
    // shows by going null.
    EXPECT_TRUE(enroll.isNull());
    EXPECT_FALSE(ModalPopup::shared()->isPresenting());
    // Neither the code nor the password reached the log.
    const QString logged = log->text();
    EXPECT_FALSE(logged.contains("6543"));
    EXPECT_FALSE(logged.contains("pa;code"));
}

TEST_F(YROiPhoneEnrollVCTest, EnterInTheLastFieldRegisters)
{
    requestCode();
    reply("/register", status(0, {{"message", "注册成功!"}}));
    enroll->passwordTF()->becomeFirstResponder();
    type(enroll->passwordTF(), "pw12345678");
    QTest::keyClick(enroll->passwordTF(), Qt::Key_Tab);
    ASSERT_TRUE(enroll->yanzhengmaTF()->isFirstResponder());
    type(enroll->yanzhengmaTF(), "6543");
    QTest::keyClick(enroll->yanzhengmaTF(), Qt::Key_Return);
    ASSERT_TRUE(waitForRequests("/register"));
    EXPECT_EQ(lastParams("/register"), QString("userChannel=00;mobile=13012345678;userPassword=pw12345678;code=6543"));
}

TEST_F(YROiPhoneEnrollVCTest, WhatKeepsARegistrationFromBeingSent)
{
    struct Case
    {
        const char* name;
        int checkStatus;
        std::optional<QString> code;
        std::optional<QString> password;
        QString changedNumber;
        QString toast;
    };
    const Case cases[] = {
        {"already a member", 1, QString("6543"), QString("pw"), "", "您已经是Yarro的会员!"},
        {"code never typed", 0, std::nullopt, QString("pw"), "", "请获取验证码"},
        {"wrong code", 0, QString("6544"), QString("pw"), "", "验证码错误，请重新获取!"},
        {"another number", 0, QString("6543"), QString("pw"), "13012345679", "验证码错误，请重新获取!"},
        {"no password", 0, QString("6543"), std::nullopt, "", "请设置初始密码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new screen with no delegate, so no code or countdown carries
        // over from the previous case.
        root()->dismissViewController(false);
        flushEvents();
        enroll = new YROiPhoneEnrollVC;
        root()->presentViewController(enroll, false);
        flushEvents();
        // Status 1 from the member check means the number already belongs to a member.
        reply("/checkUser", status(c.checkStatus));
        requestCode();
        if (!c.changedNumber.isEmpty())
            retype(enroll->phoneNoTF(), c.changedNumber);
        if (c.password)
            type(enroll->passwordTF(), *c.password);
        if (c.code)
            type(enroll->yanzhengmaTF(), *c.code);
        tap(enroll->findChild<Button*>("enrollButton"));
        EXPECT_EQ(lastToast(enroll), c.toast);
    }
    settle();
    EXPECT_TRUE(requestsTo("/register").isEmpty());
}

TEST_F(YROiPhoneEnrollVCTest, TheCodeExpiresWithTheCountdown)
{
    requestCode();
    // At 79 seconds one second is left and the code still holds; the last second resets the title
    // and drops the code.
    advance(79000);
    EXPECT_EQ(codeTitle(), "还有1秒");
    EXPECT_TRUE(enroll->holdsCode());
    advance(1000);
    EXPECT_EQ(codeTitle(), "获取验证码");
    EXPECT_FALSE(enroll->holdsCode());
    registerWith("6543");
    EXPECT_EQ(lastToast(enroll), "验证码错误，请重新获取!");
}

TEST_F(YROiPhoneEnrollVCTest, AFailedRegistrationKeepsTheScreen)
{
    requestCode();
    reply("/register", status(5, {{"message", "该号码不可注册"}}));
    registerWith("6543");
    ASSERT_TRUE(waitForRequests("/register"));
    EXPECT_EQ(lastToast(enroll), "该号码不可注册");
    EXPECT_EQ(told.calls, 0);
    advance(ModalPopup::fadeMs + 400);
    EXPECT_FALSE(enroll.isNull());
    EXPECT_FALSE(ModalPopup::shared()->isPresenting());
}

TEST_F(YROiPhoneEnrollVCTest, AFailedCodeRequestStopsTheCountdown)
{
    // A refused code request shows the back end's message and stops the countdown at once, leaving
    // no code held.
    reply("/sendMessage", status(1, {{"message", "今日次数已用完"}}));
    requestCode();
    EXPECT_EQ(lastToast(enroll), "今日次数已用完");
    EXPECT_EQ(codeTitle(), "获取验证码");
    EXPECT_TRUE(enroll->getYanzhengmaBtn()->isEnabled());
    EXPECT_FALSE(enroll->holdsCode());
}

// The agreement link and its lead-in show whole on every screen width, whatever the font.
TEST_F(YROiPhoneEnrollVCTest, TheAgreementLinkShowsWhole)
{
    forEachScreenAndFont([this] {
        auto* form = showRoot(new YROiPhoneEnrollVC);
        expectAgreementShowsWhole(form, "注册即视为同意");
        // The link's left edge stays at 177 on every screen and font.
        EXPECT_EQ(form->findChild<Button*>("xieyiBtn")->geometry().left(), 177);
    });
}
}
