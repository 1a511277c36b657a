#pragma once

#include "YRORootVC.h"

// The login screen: mobile number with an SMS code or an invitation code. On success the account
// record is stored and the home screen takes the window.
class YROiPhoneNewLoginVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit YROiPhoneNewLoginVC(QWidget* parent = nullptr);
    ~YROiPhoneNewLoginVC() override;
};
