#include "PlayerViewController.h"

PlayerViewController::PlayerViewController(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("PlayerViewController");
}

PlayerViewController::~PlayerViewController() = default;

void PlayerViewController::initParams(const QUrl& url)
{
    m_url = url;
}

void PlayerViewController::initLocalParams(const QUrl& fileUrl)
{
    m_url = fileUrl;
}
