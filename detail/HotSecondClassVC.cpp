#include "HotSecondClassVC.h"

HotSecondClassVC::HotSecondClassVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("HotSecondClassVC");
}

HotSecondClassVC::~HotSecondClassVC() = default;

void HotSecondClassVC::setContentId(const QString& contentId)
{
    m_contentId = contentId;
}
