#pragma once

#include "YRORootVC.h"

#include <QJsonValue>

#include <memory>
#include <optional>

class CodeCountdown;
class FormKeyboard;
class HyperlinksButton;
class ScrollView;
class TextField;

// The common part of the registration and password reset screens: a form under a bar with a back
// button, a number field with its get-code link and countdown, and the code the back end answers
// a code request with. That code is kept in memory only, for as long as the countdown runs: it
// goes when the time is up and with the screen. Short messages take toast form C.
class SmsCodeFormVC : public YRORootVC
{
    Q_OBJECT
public:
    ~SmsCodeFormVC() override;

    ScrollView* bottomScrollView() const { return m_bottomScrollView; }
    TextField* phoneNoTF() const { return m_phoneNoTF; }
    HyperlinksButton* getYanzhengmaBtn() const { return m_getYanzhengmaBtn; }
    std::optional<QString> phoneNoInputText() const { return m_phoneNoInputText; }
    std::optional<QString> phoneNoKeepText() const { return m_phoneNoKeepText; }
    // Whether the back end's code for the number is held (the code itself is never shown).
    bool holdsCode() const { return m_receivedCode.has_value(); }
    unsigned count() const;

    void gobackAction();
    void stopTimer();
    // A tap on the screen ends editing and moves the form back to the top.
    virtual void tapView();
    // Asks for a code of type for mobile ("00" registration, "02" password reset).
    void getCodeNetworkRequestWithMobile(const QString& mobile, const QString& type);

protected:
    SmsCodeFormVC(unsigned countdownSeconds, QWidget* parent);

    ToastForm toastForm() const override { return ToastForm::C; }

    // The bar: back button, title at titleFrame, line.
    void buildBar(const QString& title, const QRectF& titleFrame);
    // The form below the bar, its content contentHeight high.
    ScrollView* buildForm(double contentHeight);
    // The number field and the get-code link, in their rows.
    void setPhoneField(TextField* field);
    void setGetCodeButton(HyperlinksButton* button);
    FormKeyboard& keyboard() { return *m_keyboard; }

    // The get-code link was pressed: the number field gives the keyboard up and the link rests.
    // A number that fails the check is told, the link comes back, and the answer is false.
    bool beginCodeRequest();
    // The check passed: the countdown starts and the code of type is asked for.
    void startCountdownAndRequest(const QString& type);
    // The link comes back (a request that did not start).
    void enableGetCodeButton();
    // The typed code is the one the back end sent, for the number typed now.
    bool codeMatches(const std::optional<QString>& typedCode) const;

    // A screen's field kept the text of its every change in text.
    void trackEdits(TextField* field, std::optional<QString>* text);

    void endEditing(bool resetOffset);
    // Shows a busy pop-up over the window until endBusy (or the screen's end).
    void beginBusy();
    void endBusy();

private:
    unsigned m_countdownSeconds;
    ScrollView* m_bottomScrollView = nullptr;
    TextField* m_phoneNoTF = nullptr;
    HyperlinksButton* m_getYanzhengmaBtn = nullptr;
    CodeCountdown* m_countdown = nullptr;
    std::unique_ptr<FormKeyboard> m_keyboard;
    std::optional<QString> m_phoneNoInputText;
    std::optional<QString> m_phoneNoKeepText;
    std::optional<QString> m_receivedCode;
    bool m_busy = false;
};
