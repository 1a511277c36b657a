#pragma once

#include "lists/TableViewCell.h"

class ImageView;
class Label;

// A channel row kept beside the sports screen: a logo, a name and a date line. No screen shows
// it.
class YROiPhoneSportSecondCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit YROiPhoneSportSecondCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                                      QWidget* parent = nullptr);
    ~YROiPhoneSportSecondCell() override;

    ImageView* iconImg() const { return m_iconImg; }
    Label* tvNameLb() const { return m_tvNameLb; }
    Label* tvIfoLb() const { return m_tvIfoLb; }

private:
    ImageView* m_iconImg = nullptr;
    Label* m_tvNameLb = nullptr;
    Label* m_tvIfoLb = nullptr;
};
