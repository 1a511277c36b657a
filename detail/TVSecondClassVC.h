#pragma once

#include "YRORootVC.h"

// The series or variety page (content type "01"), opened by content id and dismissed from its own
// back button.
class TVSecondClassVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit TVSecondClassVC(QWidget* parent = nullptr);
    ~TVSecondClassVC() override;

    void setContentId(const QString& contentId);
    // Empty on a new page; openers present the page only when it is set.
    QString contentId() const { return m_contentId; }
    // The title at the top of the page's left column.
    void setBackTpye(const QString& backTpye);
    QString backTpye() const { return m_backTpye; }

private:
    QString m_contentId;
    QString m_backTpye;
};
