#pragma once

#include "SmsCodeFormVC.h"

// The password reset screen: the number, the SMS code sent to it, and the new password twice (at
// least 8 characters, typed masked).
class YROiPhonePasswordUpdateVC : public SmsCodeFormVC
{
    Q_OBJECT
public:
    explicit YROiPhonePasswordUpdateVC(QWidget* parent = nullptr);
    ~YROiPhonePasswordUpdateVC() override;

    TextField* yanzhengmaTF() const { return m_yanzhengmaTF; }
    TextField* newsPasswordTF() const { return m_newsPasswordTF; }
    TextField* againPasswordTF() const { return m_againPasswordTF; }
    std::optional<QString> yanzhengmaInputText() const { return m_yanzhengmaInputText; }
    std::optional<QString> newsPasswordText() const { return m_newsPasswordText; }
    std::optional<QString> againPasswordText() const { return m_againPasswordText; }

    void getYanzhengmaAction();
    void updateAction();
    void resetPasswordNetworkRequestWithMobile(const QString& mobile, const QString& code, const QString& newPassword);
    // Ends editing; the form stays where it is.
    void tapView() override;

    static constexpr unsigned countdownSeconds = 90;
    static constexpr int minimumPasswordLength = 8;

protected:
    void viewDidLoad() override;

private:
    void initBaseViewUI();

    TextField* m_yanzhengmaTF = nullptr;
    TextField* m_newsPasswordTF = nullptr;
    TextField* m_againPasswordTF = nullptr;
    std::optional<QString> m_yanzhengmaInputText;
    std::optional<QString> m_newsPasswordText;
    std::optional<QString> m_againPasswordText;
};
