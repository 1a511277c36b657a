#pragma once

#include "YRORootVC.h"

// The sports screen with its two fixed sports channels. It dismisses itself.
class YROiPhoneSportSecondVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit YROiPhoneSportSecondVC(QWidget* parent = nullptr);
    ~YROiPhoneSportSecondVC() override;
};
