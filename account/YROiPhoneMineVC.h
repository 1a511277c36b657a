#pragma once

#include "YRORootVC.h"

// The personal centre: play records, invitation code and sharing, about, feedback, settings and
// logout.
class YROiPhoneMineVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit YROiPhoneMineVC(QWidget* parent = nullptr);
    ~YROiPhoneMineVC() override;
};
