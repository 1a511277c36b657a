#include "YROiPhoneTVSecondVC.h"

YROiPhoneTVSecondVC::YROiPhoneTVSecondVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("YROiPhoneTVSecondVC");
}

YROiPhoneTVSecondVC::~YROiPhoneTVSecondVC() = default;

void YROiPhoneTVSecondVC::setBackTpye(const QString& backTpye)
{
    m_backTpye = backTpye;
}
