#pragma once

#include "lists/TableViewCell.h"

class ImageView;
class Label;

// A row of the personal centre's menu: an icon and a white title on a clear background.
class YROMineLeftCell : public TableViewCell
{
    Q_OBJECT
public:
    YROMineLeftCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~YROMineLeftCell() override;

    ImageView* iconImg() const { return m_iconImg; }
    Label* textLb() const { return m_textLb; }

private:
    ImageView* m_iconImg;
    Label* m_textLb;
};
