#include "YROiPhoneSportSecondVC.h"

YROiPhoneSportSecondVC::YROiPhoneSportSecondVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("YROiPhoneSportSecondVC");
}

YROiPhoneSportSecondVC::~YROiPhoneSportSecondVC() = default;
