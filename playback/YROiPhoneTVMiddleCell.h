#pragma once

#include "lists/TableViewCell.h"

class ImageView;
class Label;

// A row of the live channel screen's programme guide: the start and end time, and the title.
class YROiPhoneTVMiddleCell : public TableViewCell
{
    Q_OBJECT
public:
    // The row is laid out for the width it is made with (the programme table's).
    explicit YROiPhoneTVMiddleCell(double width, const QString& reuseIdentifier = {}, QWidget* parent = nullptr);
    ~YROiPhoneTVMiddleCell() override;

    Label* timeLb() const { return m_timeLb; }
    Label* tvNameLb() const { return m_tvNameLb; }
    // Made but never shown.
    ImageView* lineImg() const { return m_lineImg; }

    static constexpr double rowHeight = 30;

private:
    Label* m_timeLb = nullptr;
    Label* m_tvNameLb = nullptr;
    ImageView* m_lineImg = nullptr;
};
