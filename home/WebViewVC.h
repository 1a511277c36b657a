#pragma once

#include "YRORootVC.h"

// The user agreement page: the bundled terms of use and privacy policy under a title bar,
// presented modally and dismissed from its own back button.
class WebViewVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit WebViewVC(QWidget* parent = nullptr);
    ~WebViewVC() override;
};
