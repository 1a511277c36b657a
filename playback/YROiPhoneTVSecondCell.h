#pragma once

#include "lists/TableViewCell.h"

class ImageView;
class Label;

// A row of the live channel screen's channel table: the channel logo in a white box and the
// channel name, on one line or, from 8 characters on, on two.
class YROiPhoneTVSecondCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit YROiPhoneTVSecondCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                                   QWidget* parent = nullptr);
    ~YROiPhoneTVSecondCell() override;

    ImageView* iconImg() const { return m_iconImg; }
    Label* tvNameLb() const { return m_tvNameLb; }
    // Made but never shown.
    Label* tvIfoLb() const { return m_tvIfoLb; }

    // Sets the name and lays its label out by the name's length.
    void getText(const QString& name);

    bool selectionState() const { return m_selectionState; }
    // true: the row's background becomes the selected-row picture; false: clear.
    void setSelectionState(bool selectionState);

private:
    ImageView* m_iconImg = nullptr;
    Label* m_tvNameLb = nullptr;
    Label* m_tvIfoLb = nullptr;
    bool m_selectionState = false;
};
