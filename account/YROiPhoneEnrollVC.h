#pragma once

#include "SmsCodeFormVC.h"

#include <QPointer>

class enrollIfoDelegate;

// The registration screen: a number of the maker's own operator, an initial password and the SMS
// code sent to the number. Whoever presents it may be told of a successful registration.
class YROiPhoneEnrollVC : public SmsCodeFormVC
{
    Q_OBJECT
public:
    explicit YROiPhoneEnrollVC(QWidget* parent = nullptr);
    ~YROiPhoneEnrollVC() override;

    // Told after a successful registration (not owned; a QObject delegate is let go when it ends).
    enrollIfoDelegate* delegate() const;
    void setDelegate(enrollIfoDelegate* delegate);

    TextField* passwordTF() const { return m_passwordTF; }
    TextField* yanzhengmaTF() const { return m_yanzhengmaTF; }
    std::optional<QString> passwordInputText() const { return m_passwordInputText; }
    std::optional<QString> yanzhengmaInputText() const { return m_yanzhengmaInputText; }
    bool isEnroll() const { return m_isEnroll; }

    void getYanzhengmaAction();
    void enrollYesOrNoNetworkRequestWithMobile(const QString& mobile);
    void enrollAction();
    void registerNetworkRequestWithMobile(const QString& mobile, const QString& password, const QString& code);

    static constexpr unsigned countdownSeconds = 80;

protected:
    void viewDidLoad() override;

private:
    void initBaseViewUI();

    enrollIfoDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    TextField* m_passwordTF = nullptr;
    TextField* m_yanzhengmaTF = nullptr;
    std::optional<QString> m_passwordInputText;
    std::optional<QString> m_yanzhengmaInputText;
    bool m_isEnroll = false;
};
