#pragma once

#include "YRORootVC.h"

// The live channel screen: one category of channels, chosen by its label, with the player and
// the programme guide. It dismisses itself from its own back button.
class YROiPhoneTVSecondVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit YROiPhoneTVSecondVC(QWidget* parent = nullptr);
    ~YROiPhoneTVSecondVC() override;

    // The category label ("全国", "央视", "卫视", "地方台"; anything else lists "全国"), also the
    // screen's title and the name of its cache.
    void setBackTpye(const QString& backTpye);
    QString backTpye() const { return m_backTpye; }

private:
    QString m_backTpye;
};
