/*
 * Phone-number login screen: a number row with a get-code button, a code row that can switch to an
 * invitation code, an agreement link and a login button, all inside a scrolling form. The two
 * fields copy their text into optional members on every edit, and the actions read those copies,
 * not the fields. Asking for a code starts a countdown on the button, and the number it was sent
 * to is kept so that a later SMS login with any other number is refused. A successful login stores
 * the account in UserDefaults, reports the user to two servlets and hands the window to the home
 * screen.
 */
#include "YROiPhoneNewLoginVC.h"

#include "AccountKeys.h"
#include "AccountRequest.h"
#include "AppDelegate.h"
#include "CodeCountdown.h"
#include "FormKeyboard.h"
#include "FormScreenParts.h"
#include "HyperlinksButton.h"
#include "Json.h"
#include "NetWorkRequest.h"
#include "NetWorkTest.h"
#include "RootScreens.h"
#include "WebViewVC.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "lists/ScrollView.h"
#include "mobileNum__judge.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/TapGestureRecognizer.h"
#include "views/TextField.h"
#include "views/View.h"
#include "window/Window.h"

namespace {
// The link colour is used for the invitation-login title and underline; the greyed colour is used
// for selected states and for the underline while invitation mode is on.
const QColor linkColor(21, 149, 233);
const QColor greyedColor(140, 137, 159);
// The system's light grey and orange, and its light text colour (white at 60 %).
const QColor systemLightGray(170, 170, 170);
const QColor systemOrange(255, 149, 0);
const QColor lightTextColor(255, 255, 255, 153);

// These are the loginType values sent to /userLogin, and invitationType also decides whether the
// code is stored as keepCode.
const QString invitationType = QStringLiteral("invitationCode");
const QString smsType = QStringLiteral("recaptchaCode");

// A row's icon and the thin divider right of it.
void addRowIcon(QWidget* row, const QString& image)
{
    // The icon covers x 10 to 32 and the divider sits at 37; fields begin at 47, which leaves 10
    // points on each side of the divider.
    auto* icon = new ImageView(QRectF(10, 9, 22, 22), row);
    icon->setImage(Resources::image(image));
    auto* divider = new View(QRectF(37, 9, 0.75, 22), row);
    divider->setBackgroundColor(FormScreenParts::rowBorderColor());
}
}

YROiPhoneNewLoginVC::YROiPhoneNewLoginVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("YROiPhoneNewLoginVC");
}

YROiPhoneNewLoginVC::~YROiPhoneNewLoginVC() = default;

void YROiPhoneNewLoginVC::viewDidLoad()
{
    // The base setup runs before this screen adds its own views.
    YRORootVC::viewDidLoad();
    initBaseViewUI();
}

void YROiPhoneNewLoginVC::initBaseViewUI()
{
    // The fields are created inside initBottomViewUI, so the connect loop has to come after it;
    // run earlier, it would connect null senders.
    initTopViewUI();
    initBottomViewUI();
    for (TextField* field : {m_phoneNoTF, m_yanZhengMaTF})
        connect(field, &TextField::editingChanged, this, [this, field] { textFieldEditChanged(field); });
    // A tap anywhere on the screen ends editing and dismisses the keyboard.
    new TapGestureRecognizer(this, [this] { tapView(); });
}

void YROiPhoneNewLoginVC::initTopViewUI()
{
    const double W = newSCREENW;
    // A title 70 wide placed at W/2 − 35 is centred horizontally.
    FormScreenParts::title(this, QRectF(W / 2 - 35, 12, 70, 20), QStringLiteral("登录"));
    FormScreenParts::barLine(this, W);
}

void YROiPhoneNewLoginVC::initBottomViewUI()
{
    const double W = newSCREENW;
    const double H = newSCREENH;
    m_bottomScrollView = FormScreenParts::form(this, W, H);
    // One point taller than the view, so the form always bounces.
    m_bottomScrollView->setContentSize(QSizeF(0, H - 44 + 1));
    QWidget* form = m_bottomScrollView->contentView();

    View* row0 = FormScreenParts::row(form, QRectF(100, 40, W - 200, 40));
    addRowIcon(row0, QStringLiteral("loginphone"));
    // With the field starting at 47 and W − 330 wide, it ends at W − 283, 3 points before the
    // get-code button at W − 280; that button ends at W − 215, 15 points inside the row of width W
    // − 200.
    m_phoneNoTF = FormScreenParts::field(row0, QRectF(47, 5, W - 330, 30), QStringLiteral("请输入手机号码"));
    m_phoneNoTF->setObjectName("phoneNoTF");
    m_phoneNoTF->setKeyboardType(TextField::KeyboardType::PhonePad);
    m_getYanzhengmaBtn = FormScreenParts::getCodeButton(row0, QRectF(W - 280, 5, 65, 30));
    m_getYanzhengmaBtn->setTitleColor(greyedColor, Button::Selected);
    m_getYanzhengmaBtn->setTapAction([this] { loginGetYanzhengmaAction(); });
    // The countdown owns the button's look while it runs, using the button's Selected state.
    m_countdown = new CodeCountdown(m_getYanzhengmaBtn, CodeCountdown::Look::Selected, this);

    View* row1 = FormScreenParts::row(form, QRectF(100, 90, W - 200, 40));
    addRowIcon(row1, QStringLiteral("loginyanzma"));
    // No button shares this row, so the field is wider: 47 + W − 270 ends at W − 223, which leaves
    // 23 points at the row's right edge.
    m_yanZhengMaTF = FormScreenParts::field(row1, QRectF(47, 5, W - 270, 30), QStringLiteral("请输入验证码"));
    m_yanZhengMaTF->setObjectName("yanZhengMaTF");
    m_yanZhengMaTF->setKeyboardType(TextField::KeyboardType::PhonePad);

    auto* agreement = new Label(QRectF(100, 140, 85, 15), form);
    agreement->setText(QStringLiteral("登录既视为同意"));
    agreement->setFont(Label::systemFont(12));
    agreement->setTextColor(lightTextColor);

    m_xieyiBtn = new Button(form);
    m_xieyiBtn->setObjectName("xieyiBtn");
    // x = 182 sits 3 points inside the label's 85-point width; y 132.5 and height 30 centre the
    // button on the label's 140–155 line, at 147.5.
    m_xieyiBtn->setGeometry(QRectF(100 + 85 - 3, 132.5, 100, 30).toRect());
    m_xieyiBtn->setTitle(QStringLiteral("《Yarro用户协议》"));
    m_xieyiBtn->setTitleColor(systemOrange);
    m_xieyiBtn->setTitleFont(Label::systemFont(12));
    m_xieyiBtn->widenToContent();
    m_xieyiBtn->setTapAction([this] { xieyiBtnAction(); });

    m_yaoqingmaLoginBtn = new HyperlinksButton(QRectF(W - 165, 132.5, 65, 30), form);
    m_yaoqingmaLoginBtn->setObjectName("yaoqingmaLoginBtn");
    m_yaoqingmaLoginBtn->setTitle(QStringLiteral("邀请码登录"));
    m_yaoqingmaLoginBtn->setTitleFont(Label::systemFont(13));
    m_yaoqingmaLoginBtn->setTitleColor(linkColor);
    m_yaoqingmaLoginBtn->setTitleColor(greyedColor, Button::Selected);
    m_yaoqingmaLoginBtn->setLineColor(linkColor);
    m_yaoqingmaLoginBtn->setTapAction([this] { yaoqingmaLoginAction(); });

    m_loginBtn = new Button(form);
    m_loginBtn->setObjectName("loginBtn");
    // y = 185 puts the button 30 points below the bottom of the agreement line, which ends at 155.
    m_loginBtn->setGeometry(QRectF(100, 140 + 15 + 30, W - 200, 40).toRect());
    m_loginBtn->setTitle(QStringLiteral("登录"));
    m_loginBtn->setTitleColor(systemLightGray);
    m_loginBtn->setTitleColor(Qt::white, Button::Selected);
    m_loginBtn->setBackgroundColor(FormScreenParts::rowBorderColor());
    // The login button stays disabled until a code has been requested or invitation mode is
    // switched on.
    m_loginBtn->setEnabled(false);
    m_loginBtn->setTapAction([this] { newloginAction(); });

    // The keyboard helper scrolls the form, registers each field with its own offset, and uses the
    // login button as the submit button.
    m_keyboard = std::make_unique<FormKeyboard>(m_bottomScrollView);
    m_keyboard->add(m_phoneNoTF, QPointF(0, 5));
    m_keyboard->add(m_yanZhengMaTF, QPointF(0, 60));
    m_keyboard->setSubmitButton(m_loginBtn);
}

unsigned YROiPhoneNewLoginVC::count() const
{
    // Gives 0 before the form, and with it the countdown, has been built.
    return m_countdown ? m_countdown->count() : 0;
}

void YROiPhoneNewLoginVC::textFieldEditChanged(TextField* sender)
{
    // Only two fields are connected, so any sender other than the number field is taken to be the
    // code field.
    if (sender == m_phoneNoTF)
        m_phoneNoInputText = sender->text();
    else
        m_yanZhengMaInputText = sender->text();
}

void YROiPhoneNewLoginVC::tapView()
{
    // A tap before the form exists finds no keyboard helper and does nothing.
    if (m_keyboard)
        m_keyboard->endEditing(true);
}

void YROiPhoneNewLoginVC::stopTimer()
{
    if (m_countdown)
        m_countdown->stop();
}

void YROiPhoneNewLoginVC::loginGetYanzhengmaAction()
{
    // The number field gives the keyboard up where it is.
    m_phoneNoTF->resignFirstResponder();
    // The button is disabled while the number is checked; it is enabled again only on a rejected
    // number, and on success it stays disabled with the countdown running on it.
    m_getYanzhengmaBtn->setEnabled(false);
    // If the field was never edited, the check sees an empty number.
    const QString number = m_phoneNoInputText.value_or(QString());
    if (const auto problem = AccountRequest::numberProblem(number)) {
        displayMessageWithText(*problem);
        m_getYanzhengmaBtn->setEnabled(true);
        return;
    }
    // Once a code has been requested, the login button becomes usable.
    m_getYanzhengmaBtn->setSelected(true);
    m_loginBtn->setSelected(true);
    m_loginBtn->setEnabled(true);
    m_countdown->start(countdownSeconds);
    getCodeNetworkRequestWithMobile(number);
}

void YROiPhoneNewLoginVC::getCodeNetworkRequestWithMobile(const QString& mobile)
{
    // This is stored as soon as the request goes out, before any reply, so newloginAction compares
    // against the last number a code was asked for.
    m_phoneNoKeepText = mobile;
    AccountRequest::sendMessage(
        mobile, QStringLiteral("01"), this,
        [this](const QJsonValue& reply) {
            // A reply with any other account type changes nothing and shows nothing.
            if (Json::string(reply, QStringLiteral("accountType")) != u"whitenumber")
                return;
            // A white-listed number changes the hint newloginAction shows when no code was
            // entered.
            m_iswWhiteNumber = true;
            if (const auto message = AccountRequest::message(reply))
                displayMessageWithText(*message);
        },
        [this](const QString& why) {
            displayMessageWithText(why);
            // On failure the countdown stops, so the user can ask for a code again.
            stopTimer();
        });
}

void YROiPhoneNewLoginVC::yaoqingmaLoginAction()
{
    // The link's selected state is what records invitation mode, and each tap flips it.
    const bool invitation = !m_yaoqingmaLoginBtn->isSelected();
    m_yaoqingmaLoginBtn->setSelected(invitation);
    m_yanZhengMaTF->setKeyboardType(invitation ? TextField::KeyboardType::Default : TextField::KeyboardType::PhonePad);
    m_loginBtn->setEnabled(invitation);
    m_loginBtn->setSelected(invitation);
    // Invitation mode needs no SMS code, so the get-code button is hidden.
    m_getYanzhengmaBtn->setHidden(invitation);
    m_yanZhengMaTF->setPlaceholderText(invitation ? QStringLiteral("请输入邀请码") : QStringLiteral("请输入验证码"));
    m_isYaoqingmaLogin = invitation;
    m_yaoqingmaLoginBtn->setLineColor(invitation ? greyedColor : linkColor);
    // The code field and its copy are cleared on every switch, so text typed for one kind of code
    // is not sent as the other.
    m_yanZhengMaInputText = QString();
    m_yanZhengMaTF->clear();
}

void YROiPhoneNewLoginVC::newloginAction()
{
    const QString number = m_phoneNoInputText.value_or(QString());
    // The number is checked again because the field may have changed since the code was requested.
    if (!mobileNum__judge::validateMobile(number)) {
        displayMessageWithText(QStringLiteral("手机号不正确"));
        return;
    }
    if (!m_yanZhengMaInputText) {
        displayMessageWithText(m_iswWhiteNumber ? QStringLiteral("请输入邀请码") : QStringLiteral("请获取验证码"));
        return;
    }
    stopTimer();
    // Invitation logins skip the check that the number matches the one the SMS went to.
    if (m_isYaoqingmaLogin) {
        loginNetworkRequestWithMobile(number, *m_yanZhengMaInputText, invitationType);
        return;
    }
    // For example, a code sent to number A followed by editing the field to B gives the "wrong
    // number" message, and no request is made.
    if (m_phoneNoKeepText == number)
        loginNetworkRequestWithMobile(number, *m_yanZhengMaInputText, smsType);
    else
        displayMessageWithText(QStringLiteral("手机号错误，请重新输入!"));
}

void YROiPhoneNewLoginVC::loginNetworkRequestWithMobile(const QString& mobile, const QString& code,
                                                        const QString& accountType)
{
    // A false return means no request went out, and the user sees tooLongMessage instead. The
    // lambda copies mobile, code and type because they are needed after this method has returned.
    const bool sent = AccountRequest::post(
        QStringLiteral("/userLogin"), {{"code", code}, {"mobile", mobile}, {"loginType", accountType}}, this,
        [this, mobile, code, accountType](const QJsonValue& reply, const auto&) {
            loginReply(reply, mobile, code, accountType);
        });
    if (!sent)
        displayMessageWithText(AccountRequest::tooLongMessage());
}

void YROiPhoneNewLoginVC::loginReply(const QJsonValue& reply, const QString& mobile, const QString& code,
                                     const QString& type)
{
    // The countdown is stopped again when the reply arrives, whatever the outcome.
    stopTimer();
    yLog() << AccountRequest::logLine(QStringLiteral("----登录："), reply);
    if (!AccountRequest::succeeded(reply)) {
        displayMessageWithText(AccountRequest::message(reply).value_or(QStringLiteral("登录失败")));
        return;
    }
    // The user id is kept as the reply gives it, a text or a number. A success without one (none,
    // null, an empty text, a list or an object) would sign the user in as nobody: it is refused,
    // and its message, which tells of a success, is not shown.
    const QJsonValue userId = Json::value(reply, QStringLiteral("userId"));
    if (!userId.isDouble() && (!userId.isString() || userId.toString().isEmpty())) {
        displayMessageWithText(QStringLiteral("登录失败"));
        return;
    }
    UserDefaults& defaults = UserDefaults::standard();
    // The login flag, user id and number are all written before the reports and the screen change
    // that use them.
    defaults.setBool(AccountKeys::YarroisLogin, true);
    defaults.setValue(AccountKeys::userId, userId.toVariant());
    defaults.setString(AccountKeys::phoneNo, mobile);
    // The invitation code belongs to the login made with it; another kind of login leaves none.
    if (type == invitationType)
        defaults.setString(AccountKeys::keepCode, code);
    else
        defaults.remove(AccountKeys::keepCode);
    // The id is reported as text, whether the reply gave it as a string or as a number.
    appDataAnalysisUserid(Json::string(userId), mobile, QStringLiteral("1"));
    showHomeScreen();
}

void YROiPhoneNewLoginVC::appDataAnalysisUserid(const QString& userid, const QString& phonenumber,
                                                const QString& usertype)
{
    // Every value goes through AppDelegate::reportValue before it is placed into the form body.
    const auto value = [](const QString& text) { return AppDelegate::reportValue(text); };
    const QString key = AccountRequest::storedText(QStringLiteral("LoadKey"));
    NetWorkRequest* client = NetWorkRequest::shareNetWorkRequest();
    // The replies to both reports are ignored, and no owner object is passed.
    const auto ignored = [](const QJsonValue&, const auto&) {};
    client->postNetWordByApiUrl(AccountRequest::url(QStringLiteral("/yarroAppLoadServlet")),
                                QStringLiteral("userid=%1&phonenumber=%2&key=%3&opertype=update")
                                    .arg(value(userid), value(phonenumber), value(key)),
                                nullptr, ignored);
    const QString nettype = NetWorkTest::NetWorkIsWhichTypeBackNumberStatue();
    const QString version = AccountRequest::storedText(QStringLiteral("Loadversion"));
    // The second report adds the user type, the stored version and the network type, and a fixed
    // channeltype of appStore.
    client->postNetWordByApiUrl(
        AccountRequest::url(QStringLiteral("/yarroUserLoginServlet")),
        QStringLiteral("userid=%1&phonenumber=%2&usertype=%3&versionid=%4&key=%5&nettype=%6&channeltype=%7")
            .arg(value(userid), value(phonenumber), value(usertype), value(version), value(key), value(nettype),
                 QStringLiteral("appStore")),
        nullptr, ignored);
}

void YROiPhoneNewLoginVC::showHomeScreen()
{
    ViewController* home = RootScreens::makeHomeScreen();
    // The window that holds this screen is preferred, with the key window as the fallback.
    auto* window = qobject_cast<Window*>(this->window());
    if (!window)
        window = Window::keyWindow();
    if (window) {
        // The home screen takes the window; this screen and everything it started go.
        window->setRootViewController(home);
        return;
    }
    // Only when no window is found is the home screen presented over this one.
    presentViewController(home, false);
}

void YROiPhoneNewLoginVC::xieyiBtnAction()
{
    // Each tap builds a new WebViewVC.
    presentViewController(new WebViewVC, true);
}
