#pragma once

#include "YRORootVC.h"

// The hot-clip page (content type "03"), opened by content id and dismissed from its own back button.
class HotSecondClassVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit HotSecondClassVC(QWidget* parent = nullptr);
    ~HotSecondClassVC() override;

    void setContentId(const QString& contentId);
    // Empty on a new page; openers present the page only when it is set.
    QString contentId() const { return m_contentId; }

private:
    QString m_contentId;
};
