#pragma once

#include "YRORootVC.h"
#include "enrollIfoDelegate.h"
#include "loginIfoDelegate.h"

#include <QJsonValue>
#include <QPointer>

#include <memory>
#include <optional>

class Button;
class CodeCountdown;
class FormKeyboard;
class HyperlinksButton;
class ScrollView;
class TapGestureRecognizer;
class TextField;

// The login screen: a mobile number with either a one-time SMS code (requested here, with an
// 80-second countdown before the next request) or an invitation code. A successful login stores
// the account record, sends the two login reports and makes the home screen the window's root;
// this screen then goes with everything it started.
class YROiPhoneNewLoginVC : public YRORootVC, public enrollIfoDelegate
{
    Q_OBJECT
public:
    explicit YROiPhoneNewLoginVC(QWidget* parent = nullptr);
    ~YROiPhoneNewLoginVC() override;

    // A presenter to be told of a login (not owned; never called).
    loginIfoDelegate* delegate() const { return m_delegate; }
    void setDelegate(loginIfoDelegate* delegate) { m_delegate = delegate; }

    // The registration screen's report; nothing to do here.
    void enrollIfo() override {}

    ScrollView* bottomScrollView() const { return m_bottomScrollView; }
    TextField* phoneNoTF() const { return m_phoneNoTF; }
    TextField* yanZhengMaTF() const { return m_yanZhengMaTF; }
    HyperlinksButton* getYanzhengmaBtn() const { return m_getYanzhengmaBtn; }
    HyperlinksButton* yaoqingmaLoginBtn() const { return m_yaoqingmaLoginBtn; }
    Button* loginBtn() const { return m_loginBtn; }
    Button* xieyiBtn() const { return m_xieyiBtn; }

    // Absent until the field is first edited.
    std::optional<QString> phoneNoInputText() const { return m_phoneNoInputText; }
    std::optional<QString> yanZhengMaInputText() const { return m_yanZhengMaInputText; }
    std::optional<QString> phoneNoKeepText() const { return m_phoneNoKeepText; }
    bool iswWhiteNumber() const { return m_iswWhiteNumber; }
    bool isYaoqingmaLogin() const { return m_isYaoqingmaLogin; }
    // Seconds left of the countdown.
    unsigned count() const;

    // --- actions ---
    void loginGetYanzhengmaAction();
    void yaoqingmaLoginAction();
    void newloginAction();
    void xieyiBtnAction();
    void tapView();
    void textFieldEditChanged(TextField* sender);
    void stopTimer();

    // --- requests ---
    void getCodeNetworkRequestWithMobile(const QString& mobile);
    void loginNetworkRequestWithMobile(const QString& mobile, const QString& code, const QString& accountType);
    void appDataAnalysisUserid(const QString& userid, const QString& phonenumber, const QString& usertype);

    static constexpr unsigned countdownSeconds = 80;

protected:
    void viewDidLoad() override;
    ToastForm toastForm() const override { return ToastForm::D; }

private:
    void initBaseViewUI();
    void initTopViewUI();
    void initBottomViewUI();
    void loginReply(const QJsonValue& reply, const QString& mobile, const QString& code, const QString& type);
    void showHomeScreen();

    loginIfoDelegate* m_delegate = nullptr;
    ScrollView* m_bottomScrollView = nullptr;
    TextField* m_phoneNoTF = nullptr;
    TextField* m_yanZhengMaTF = nullptr;
    HyperlinksButton* m_getYanzhengmaBtn = nullptr;
    HyperlinksButton* m_yaoqingmaLoginBtn = nullptr;
    Button* m_loginBtn = nullptr;
    Button* m_xieyiBtn = nullptr;
    CodeCountdown* m_countdown = nullptr;
    std::unique_ptr<FormKeyboard> m_keyboard;
    std::optional<QString> m_phoneNoInputText;
    std::optional<QString> m_yanZhengMaInputText;
    std::optional<QString> m_phoneNoKeepText;
    bool m_iswWhiteNumber = false;
    bool m_isYaoqingmaLogin = false;
};
