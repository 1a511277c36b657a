/*
 * Builds and drives the registration form on top of SmsCodeFormVC, which holds the phone field,
 * the code button and the countdown. It adds a password field and a code field, and their edits
 * are tracked into optional texts. Asking for a code first checks the number, then starts the base
 * countdown and asks the back end whether the number is already registered, keeping the answer in
 * m_isEnroll. Registering checks that answer, then the code, then the password before posting, and
 * on success tells the delegate and closes. The delegate is held raw, with a QPointer beside it
 * for delegates that are QObjects.
 */
#include "YROiPhoneEnrollVC.h"

#include "AccountRequest.h"
#include "FormKeyboard.h"
#include "FormScreenParts.h"
#include "HyperlinksButton.h"
#include "Json.h"
#include "WebViewVC.h"
#include "base/Resources.h"
#include "enrollIfoDelegate.h"
#include "lists/ScrollView.h"
#include "mobileNum__judge.h"
#include "views/Button.h"
#include "views/Label.h"
#include "views/TextField.h"

YROiPhoneEnrollVC::YROiPhoneEnrollVC(QWidget* parent)
    : SmsCodeFormVC(countdownSeconds, parent)
{
    setObjectName("YROiPhoneEnrollVC");
}

YROiPhoneEnrollVC::~YROiPhoneEnrollVC() = default;

enrollIfoDelegate* YROiPhoneEnrollVC::delegate() const
{
    // A QObject delegate that has since been destroyed reads as null through the QPointer, so
    // nothing is returned for it. A delegate that is not a QObject is returned as set, and a null
    // one stays null.
    return m_delegateIsObject && !m_delegateObject ? nullptr : m_delegate;
}

void YROiPhoneEnrollVC::setDelegate(enrollIfoDelegate* delegate)
{
    m_delegate = delegate;
    // dynamic_cast shows whether the delegate is also a QObject; only then can its destruction be
    // watched.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

void YROiPhoneEnrollVC::viewDidLoad()
{
    SmsCodeFormVC::viewDidLoad();
    initBaseViewUI();
}

void YROiPhoneEnrollVC::initBaseViewUI()
{
    const double W = newSCREENW;
    buildBar(QStringLiteral("注册"), QRectF(W / 2 - 35, 12, 70, 20));
    ScrollView* form = buildForm(newSCREENH);
    QWidget* content = form->contentView();

    const QString placeholders[] = {QStringLiteral("请输入手机号码"), QStringLiteral("请设置初始密码"),
                                    QStringLiteral("请输入验证码")};
    // Rows sit 50 apart from y 40, at 40, 90 and 140, each 40 high. The first two fields' return
    // key moves to the next field; the last one's finishes.
    TextField* fields[3] = {};
    QWidget* rows[3] = {};
    for (int i = 0; i < 3; ++i) {
        rows[i] = FormScreenParts::row(content, QRectF(100, 40 + 50 * i, W - 200, 40));
        fields[i] = FormScreenParts::field(rows[i], QRectF(15, 5, W - 320, 30), placeholders[i]);
        fields[i]->setReturnKeyType(i < 2 ? TextField::ReturnKeyType::Next : TextField::ReturnKeyType::Done);
    }
    setPhoneField(fields[0]);
    m_passwordTF = fields[1];
    m_passwordTF->setObjectName("passwordTF");
    m_passwordTF->setSecureTextEntry(true);
    trackEdits(m_passwordTF, &m_passwordInputText);
    m_yanzhengmaTF = fields[2];
    m_yanzhengmaTF->setObjectName("yanzhengmaTF");
    trackEdits(m_yanzhengmaTF, &m_yanzhengmaInputText);
    keyboard().add(fields[0], QPointF(0, 5));
    keyboard().add(fields[1], QPointF(0, 60));
    keyboard().add(fields[2], QPointF(0, 115));

    // The code button sits in the code row, to the right of its field.
    HyperlinksButton* getCode = FormScreenParts::getCodeButton(rows[2], QRectF(W - 280, 5, 65, 30));
    getCode->setTapAction([this] { getYanzhengmaAction(); });
    setGetCodeButton(getCode);

    auto* agreement = new Label(QRectF(100, 190, 80, 15), content);
    agreement->setText(QStringLiteral("注册即视为同意"));
    agreement->setFont(Label::systemFont(11));
    agreement->setTextColor(QColor(255, 255, 255, 153));
    auto* agreementButton = new Button(content);
    agreementButton->setObjectName("xieyiBtn");
    // Starts 3 points before the 80-wide label ends, at x 177, then widens to fit its title.
    agreementButton->setGeometry(QRectF(100 + 80 - 3, 182.5, 95, 30).toRect());
    agreementButton->setTitle(QStringLiteral("《Yarro用户协议》"));
    agreementButton->setTitleColor(QColor(255, 149, 0));
    agreementButton->setTitleFont(Label::systemFont(11));
    agreementButton->widenToContent();
    agreementButton->setTapAction([this] { presentViewController(new WebViewVC, true); });

    auto* enroll = new Button(content);
    enroll->setObjectName("enrollButton");
    enroll->setGeometry(QRectF(W / 2 - 60, 190 + 15 + 30, 120, 32).toRect());
    enroll->setImage(Resources::image("userIfoZhuce"));
    enroll->setTapAction([this] { enrollAction(); });
    keyboard().setSubmitButton(enroll);
    // The enroll button's top is 190 + 15 + 30 = 235 and its bottom 267, so a content height of
    // 297 leaves 30 below it.
    form->setContentSize(QSizeF(0, 235 + 32 + 30));
}

void YROiPhoneEnrollVC::getYanzhengmaAction()
{
    // Stops when the base refuses a new code request. A number that fails the number check gives
    // the code button back and requests nothing.
    if (!beginCodeRequest())
        return;
    const QString number = phoneNoInputText().value_or(QString());
    if (!mobileNum__judge::isFerovaMobile(number)) {
        enableGetCodeButton();
        displayMessageWithText(QStringLiteral("sorry,目前仅支持Ferova手机号.."));
        return;
    }
    // The registration check runs alongside the code request; its answer arrives later and only
    // sets m_isEnroll.
    startCountdownAndRequest(QStringLiteral("00"));
    enrollYesOrNoNetworkRequestWithMobile(number);
}

void YROiPhoneEnrollVC::enrollYesOrNoNetworkRequestWithMobile(const QString& mobile)
{
    AccountRequest::post(QStringLiteral("/checkUser"), {{"mobile", mobile}}, this,
                         [this](const QJsonValue& reply, const auto&) {
                             // A non-zero status marks the number as already registered, and zero
                             // clears the mark, so a later check for another number can undo an
                             // earlier one.
                             m_isEnroll = Json::intValue(reply, QStringLiteral("status")) != 0;
                         });
}

void YROiPhoneEnrollVC::enrollAction()
{
    // Checks run in this order, each stopping with its own message: already registered, no code
    // typed, code not matching, empty password.
    if (m_isEnroll) {
        displayMessageWithText(QStringLiteral("您已经是Yarro的会员!"));
        return;
    }
    if (!m_yanzhengmaInputText) {
        displayMessageWithText(QStringLiteral("请获取验证码"));
        return;
    }
    if (!codeMatches(m_yanzhengmaInputText)) {
        displayMessageWithText(QStringLiteral("验证码错误，请重新获取!"));
        return;
    }
    if (!m_passwordInputText || m_passwordInputText->isEmpty()) {
        displayMessageWithText(QStringLiteral("请设置初始密码"));
        return;
    }
    registerNetworkRequestWithMobile(*phoneNoInputText(), *m_passwordInputText, *m_yanzhengmaInputText);
}

void YROiPhoneEnrollVC::registerNetworkRequestWithMobile(const QString& mobile, const QString& password,
                                                         const QString& code)
{
    // post reports whether the request went out; only then does the busy state start, and the
    // reply ends it whatever it says.
    const bool sent = AccountRequest::post(
        QStringLiteral("/register"),
        {{"userChannel", "00"}, {"mobile", mobile}, {"userPassword", password}, {"code", code}}, this,
        [this](const QJsonValue& reply, const auto&) {
            endBusy();
            if (!AccountRequest::succeeded(reply)) {
                displayMessageWithText(AccountRequest::message(reply).value_or(QStringLiteral("注册失败")));
                return;
            }
            displayMessageWithText(AccountRequest::message(reply).value_or(QStringLiteral("注册成功")));
            // The delegate is read at reply time, so one destroyed in the meantime is not called.
            // The screen closes after the success message whether or not there is a delegate.
            if (enrollIfoDelegate* told = delegate())
                told->enrollIfo();
            dismissViewController(true);
        });
    if (sent)
        beginBusy();
    else
        displayMessageWithText(AccountRequest::tooLongMessage());
}
