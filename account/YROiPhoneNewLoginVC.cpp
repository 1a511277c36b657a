#include "YROiPhoneNewLoginVC.h"

YROiPhoneNewLoginVC::YROiPhoneNewLoginVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("YROiPhoneNewLoginVC");
}

YROiPhoneNewLoginVC::~YROiPhoneNewLoginVC() = default;
