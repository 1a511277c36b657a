#include "MovieSecondClassVC.h"

MovieSecondClassVC::MovieSecondClassVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("MovieSecondClassVC");
}

MovieSecondClassVC::~MovieSecondClassVC() = default;

void MovieSecondClassVC::setContentId(const QString& contentId)
{
    m_contentId = contentId;
}

void MovieSecondClassVC::setBackTpye(const QString& backTpye)
{
    m_backTpye = backTpye;
}

void MovieSecondClassVC::setUrlArr(const QStringList& urlArr)
{
    m_urlArr = urlArr;
}
