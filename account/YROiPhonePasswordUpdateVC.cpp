/*
 * Builds the password reset form on top of SmsCodeFormVC and runs its reset request. The base's
 * viewDidLoad runs first, then initBaseViewUI lays out four rows: the phone field with a get-code
 * button, the code, the new password and its confirmation, followed by a confirm button. The
 * get-code button passes "02" to the shared countdown and request, but only when beginCodeRequest
 * allows it. Confirm runs updateAction, which checks the code, then that the passwords match, then
 * their length. Only when all three pass does it stop the countdown and post /resetPassword, with
 * a busy state that lasts until the reply.
 */
#include "YROiPhonePasswordUpdateVC.h"

#include "AccountKeys.h"
#include "AccountRequest.h"
#include "FormKeyboard.h"
#include "FormScreenParts.h"
#include "HyperlinksButton.h"
#include "base/Resources.h"
#include "lists/ScrollView.h"
#include "views/Button.h"
#include "views/TextField.h"

YROiPhonePasswordUpdateVC::YROiPhonePasswordUpdateVC(QWidget* parent)
    : SmsCodeFormVC(countdownSeconds, parent)
{
    setObjectName("YROiPhonePasswordUpdateVC");
}

YROiPhonePasswordUpdateVC::~YROiPhonePasswordUpdateVC() = default;

void YROiPhonePasswordUpdateVC::viewDidLoad()
{
    SmsCodeFormVC::viewDidLoad();
    initBaseViewUI();
}

void YROiPhonePasswordUpdateVC::initBaseViewUI()
{
    const double W = newSCREENW;
    buildBar(QStringLiteral("修改密码"), QRectF(W / 2 - 50, 12, 100, 20));
    ScrollView* form = buildForm(newSCREENH + 60);
    QWidget* content = form->contentView();

    QWidget* row0 = FormScreenParts::row(content, QRectF(100, 40, W - 200, 40));
    TextField* phone = FormScreenParts::field(row0, QRectF(10, 5, W - 310, 30), QStringLiteral("请输入手机号码"));
    phone->setReturnKeyType(TextField::ReturnKeyType::Next);
    setPhoneField(phone);
    HyperlinksButton* getCode = FormScreenParts::getCodeButton(row0, QRectF(W - 280, 5, 65, 30));
    getCode->setTapAction([this] { getYanzhengmaAction(); });
    setGetCodeButton(getCode);

    // The code row is half the width of the others; for W = 1000 it is 400 wide, with a 370-wide
    // field inside.
    const double halfRow = (W - 200) / 2;
    QWidget* row1 = FormScreenParts::row(content, QRectF(100, 90, halfRow, 40));
    m_yanzhengmaTF = FormScreenParts::field(row1, QRectF(15, 5, halfRow - 30, 30), QStringLiteral("请输入验证码"));
    m_yanzhengmaTF->setObjectName("yanzhengmaTF");
    m_yanzhengmaTF->setReturnKeyType(TextField::ReturnKeyType::Next);
    // The optional stays in step with the field's edits, and updateAction reads these optionals
    // rather than the fields.
    trackEdits(m_yanzhengmaTF, &m_yanzhengmaInputText);

    QWidget* row2 = FormScreenParts::row(content, QRectF(100, 150, W - 200, 40));
    m_newsPasswordTF = FormScreenParts::field(row2, QRectF(10, 5, W - 310, 30),
                                              QStringLiteral("请输入新的密码 (密码长度不少于8位)"));
    m_newsPasswordTF->setObjectName("newsPasswordTF");
    m_newsPasswordTF->setReturnKeyType(TextField::ReturnKeyType::Next);
    m_newsPasswordTF->setSecureTextEntry(true);
    trackEdits(m_newsPasswordTF, &m_newsPasswordText);

    QWidget* row3 = FormScreenParts::row(content, QRectF(100, 200, W - 200, 40));
    m_againPasswordTF = FormScreenParts::field(row3, QRectF(10, 5, W - 310, 30), QStringLiteral("请再次确认新的密码"));
    m_againPasswordTF->setObjectName("againPasswordTF");
    m_againPasswordTF->setReturnKeyType(TextField::ReturnKeyType::Done);
    m_againPasswordTF->setSecureTextEntry(true);
    trackEdits(m_againPasswordTF, &m_againPasswordText);

    keyboard().add(phone, QPointF(0, 5));
    keyboard().add(m_yanzhengmaTF, QPointF(0, 60));
    keyboard().add(m_newsPasswordTF, QPointF(0, 125));
    keyboard().add(m_againPasswordTF, QPointF(0, 180));

    auto* confirm = new Button(content);
    confirm->setObjectName("confirmButton");
    confirm->setGeometry(QRectF(W / 2 - 60, 270, 120, 32).toRect());
    confirm->setImage(Resources::image("password_queren"));
    confirm->setTapAction([this] { updateAction(); });
    keyboard().setSubmitButton(confirm);
    // The height is the confirm button's top plus its height plus a 30 margin: 270 + 32 + 30 =
    // 332.
    form->setContentSize(QSizeF(0, 270 + 32 + 30));
}

void YROiPhonePasswordUpdateVC::tapView()
{
    endEditing(false);
}

void YROiPhonePasswordUpdateVC::getYanzhengmaAction()
{
    if (beginCodeRequest())
        startCountdownAndRequest(QStringLiteral("02"));
}

void YROiPhonePasswordUpdateVC::updateAction()
{
    // The checks run in order; the first that fails shows its message and nothing is sent.
    if (!codeMatches(m_yanzhengmaInputText)) {
        displayMessageWithText(QStringLiteral("验证码错误，请重新获取!"));
        return;
    }
    // A field never edited leaves its optional empty, which counts as a mismatch, so both password
    // fields must have been typed in.
    if (!m_newsPasswordText || !m_againPasswordText || *m_newsPasswordText != *m_againPasswordText) {
        displayMessageWithText(QStringLiteral("两次输入密码不一样，请重新输入!"));
        return;
    }
    // size() counts UTF-16 units, so a 7-character password is refused and an 8-character one
    // passes.
    if (m_newsPasswordText->size() < minimumPasswordLength) {
        displayMessageWithText(QStringLiteral("密码长度不少于8位，请重新输入!"));
        return;
    }
    stopTimer();
    resetPasswordNetworkRequestWithMobile(*phoneNoInputText(), *m_yanzhengmaInputText, *m_newsPasswordText);
}

void YROiPhonePasswordUpdateVC::resetPasswordNetworkRequestWithMobile(const QString& mobile, const QString& code,
                                                                     const QString& newPassword)
{
    // The logged-in user is named only when the number is theirs: a reset for another number
    // must not be taken for theirs.
    const bool ownNumber = AccountRequest::storedText(AccountKeys::phoneNo) == mobile;
    const QString userId = ownNumber ? AccountRequest::storedText(AccountKeys::userId) : QString();
    const bool sent = AccountRequest::post(
        QStringLiteral("/resetPassword"),
        {{"mobile", mobile}, {"code", code}, {"newPassword", newPassword}, {"userId", userId}},
        this, [this](const QJsonValue& reply, const auto&) {
            // The busy state begun when the post was sent ends on any reply, success or not.
            endBusy();
            // The server's own message is preferred; the fallback only says whether the reply
            // reported success.
            const QString fallback = AccountRequest::succeeded(reply) ? QStringLiteral("密码修改成功")
                                                                      : QStringLiteral("修改密码失败");
            displayMessageWithText(AccountRequest::message(reply).value_or(fallback));
        });
    // When the post is refused, no busy state begins and the refusal message is shown instead.
    if (sent)
        beginBusy();
    else
        displayMessageWithText(AccountRequest::tooLongMessage());
}
