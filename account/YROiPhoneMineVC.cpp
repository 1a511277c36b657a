#include "YROiPhoneMineVC.h"

YROiPhoneMineVC::YROiPhoneMineVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("YROiPhoneMineVC");
}

YROiPhoneMineVC::~YROiPhoneMineVC() = default;
