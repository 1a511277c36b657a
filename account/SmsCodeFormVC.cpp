/*
 * Gives the registration and reset screens their shared pieces: the bar, the scrolling form with
 * its keyboard handling, the number field, and the get-code link with its countdown and request.
 * The expected order is beginCodeRequest and then, when it returns true, startCountdownAndRequest.
 * The code in the reply is held until the countdown expires or a new request starts, and
 * codeMatches compares a typed code against it.
 */
#include "SmsCodeFormVC.h"

#include "AccountRequest.h"
#include "CodeCountdown.h"
#include "FormKeyboard.h"
#include "FormScreenParts.h"
#include "HyperlinksButton.h"
#include "Json.h"
#include "LoadingAnimation.h"
#include "lists/ScrollView.h"
#include "views/TapGestureRecognizer.h"
#include "views/TextField.h"

SmsCodeFormVC::SmsCodeFormVC(unsigned countdownSeconds, QWidget* parent)
    : YRORootVC(parent)
    , m_countdownSeconds(countdownSeconds)
{
}

SmsCodeFormVC::~SmsCodeFormVC()
{
    // Ends a busy pop-up that is still running, so that beginLoading and endLoading stay paired
    // when the screen goes mid-request.
    if (m_busy)
        LoadingAnimation::endLoading();
}

unsigned SmsCodeFormVC::count() const
{
    // Zero before setGetCodeButton has created the countdown.
    return m_countdown ? m_countdown->count() : 0;
}

void SmsCodeFormVC::buildBar(const QString& title, const QRectF& titleFrame)
{
    FormScreenParts::backButton(this, [this] { gobackAction(); });
    FormScreenParts::title(this, titleFrame, title);
    FormScreenParts::barLine(this, newSCREENW);
}

ScrollView* SmsCodeFormVC::buildForm(double contentHeight)
{
    m_bottomScrollView = FormScreenParts::form(this, newSCREENW, newSCREENH);
    m_bottomScrollView->setContentSize(QSizeF(0, contentHeight));
    m_keyboard = std::make_unique<FormKeyboard>(m_bottomScrollView);
    new TapGestureRecognizer(this, [this] { tapView(); });
    return m_bottomScrollView;
}

void SmsCodeFormVC::setPhoneField(TextField* field)
{
    m_phoneNoTF = field;
    m_phoneNoTF->setObjectName("phoneNoTF");
    trackEdits(field, &m_phoneNoInputText);
}

void SmsCodeFormVC::setGetCodeButton(HyperlinksButton* button)
{
    m_getYanzhengmaBtn = button;
    m_countdown = new CodeCountdown(button, CodeCountdown::Look::Recoloured, this);
    // When the time is up the code the back end sent is no longer accepted.
    m_countdown->setExpiry([this] { m_receivedCode.reset(); });
}

void SmsCodeFormVC::trackEdits(TextField* field, std::optional<QString>* text)
{
    // The connection's context is this, so it ends with the screen; text must point at a member
    // that lives at least as long as the screen.
    connect(field, &TextField::editingChanged, this, [field, text] { *text = field->text(); });
}

void SmsCodeFormVC::gobackAction()
{
    dismissViewController(true);
}

void SmsCodeFormVC::tapView()
{
    endEditing(true);
}

void SmsCodeFormVC::endEditing(bool resetOffset)
{
    if (m_keyboard)
        m_keyboard->endEditing(resetOffset);
}

void SmsCodeFormVC::stopTimer()
{
    if (m_countdown)
        m_countdown->stop();
}

bool SmsCodeFormVC::beginCodeRequest()
{
    m_phoneNoTF->resignFirstResponder();
    // The link is disabled before the check so a second press cannot start a parallel request; the
    // failing path below turns it back on.
    m_getYanzhengmaBtn->setEnabled(false);
    const auto problem = AccountRequest::numberProblem(m_phoneNoInputText.value_or(QString()));
    if (!problem)
        return true;
    displayMessageWithText(*problem);
    enableGetCodeButton();
    return false;
}

void SmsCodeFormVC::enableGetCodeButton()
{
    m_getYanzhengmaBtn->setEnabled(true);
}

void SmsCodeFormVC::startCountdownAndRequest(const QString& type)
{
    m_countdown->start(m_countdownSeconds);
    getCodeNetworkRequestWithMobile(m_phoneNoInputText.value_or(QString()), type);
}

void SmsCodeFormVC::getCodeNetworkRequestWithMobile(const QString& mobile, const QString& type)
{
    // The number is kept so that codeMatches can reject a code once the field holds a different
    // number.
    m_phoneNoKeepText = mobile;
    // A code asked for anew replaces the one held.
    m_receivedCode.reset();
    AccountRequest::sendMessage(
        mobile, type, this,
        [this](const QJsonValue& reply) {
            if (const auto code = Json::text(reply, QStringLiteral("code")))
                m_receivedCode = *code;
        },
        [this](const QString& why) {
            displayMessageWithText(why);
            stopTimer();
        });
}

bool SmsCodeFormVC::codeMatches(const std::optional<QString>& typedCode) const
{
    // Example: a code is asked for number A and the field is then edited to B; the answer is false
    // even if the typed code is right. Before any request, m_phoneNoKeepText is empty and the
    // answer is false.
    return m_receivedCode && typedCode && *typedCode == *m_receivedCode && m_phoneNoKeepText
        && m_phoneNoKeepText == m_phoneNoInputText;
}

void SmsCodeFormVC::beginBusy()
{
    m_busy = true;
    LoadingAnimation::beginLoading();
}

void SmsCodeFormVC::endBusy()
{
    // Repeated calls do nothing, so endLoading runs once for each beginLoading.
    if (!m_busy)
        return;
    m_busy = false;
    LoadingAnimation::endLoading();
}
