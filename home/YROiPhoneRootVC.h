#pragma once

#include "YRORootVC.h"

// The phone home screen: the top bar with its tabs, one paged list per tab, the live entrance
// and the special-offer tiles. It stands as the window's root for a logged-in user.
class YROiPhoneRootVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit YROiPhoneRootVC(QWidget* parent = nullptr);
    ~YROiPhoneRootVC() override;
};
