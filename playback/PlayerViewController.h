#pragma once

#include "YRORootVC.h"

#include <QUrl>

// The 360-degree video player screen. It closes itself from its own close button.
class PlayerViewController : public YRORootVC
{
    Q_OBJECT
public:
    explicit PlayerViewController(QWidget* parent = nullptr);
    ~PlayerViewController() override;

    // Keeps the stream address and builds the player and the 360-degree view for it.
    void initParams(const QUrl& url);
    // Keeps the address of a local file and builds the player for it.
    void initLocalParams(const QUrl& fileUrl);
    QUrl url() const { return m_url; }

private:
    QUrl m_url;
};
