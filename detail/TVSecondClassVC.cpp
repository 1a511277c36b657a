#include "TVSecondClassVC.h"

TVSecondClassVC::TVSecondClassVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("TVSecondClassVC");
}

TVSecondClassVC::~TVSecondClassVC() = default;

void TVSecondClassVC::setContentId(const QString& contentId)
{
    m_contentId = contentId;
}

void TVSecondClassVC::setBackTpye(const QString& backTpye)
{
    m_backTpye = backTpye;
}
