#include "YROiPhoneRootVC.h"

YROiPhoneRootVC::YROiPhoneRootVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("YROiPhoneRootVC");
}

YROiPhoneRootVC::~YROiPhoneRootVC() = default;
