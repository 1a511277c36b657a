#pragma once

#include "YRORootVC.h"

#include <QStringList>

// The movie page (content type "02"), opened by content id and dismissed from its own back button.
class MovieSecondClassVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit MovieSecondClassVC(QWidget* parent = nullptr);
    ~MovieSecondClassVC() override;

    void setContentId(const QString& contentId);
    // Empty on a new page; openers present the page only when it is set.
    QString contentId() const { return m_contentId; }
    // The title at the top of the page's left column.
    void setBackTpye(const QString& backTpye);
    QString backTpye() const { return m_backTpye; }
    // The movie's stream addresses, best quality first, loaded into the player (paused and hidden)
    // before the page's own reply arrives. Optional.
    void setUrlArr(const QStringList& urlArr);
    QStringList urlArr() const { return m_urlArr; }

private:
    QString m_contentId;
    QString m_backTpye;
    QStringList m_urlArr;
};
