#pragma once

#include "lists/TableViewCell.h"

#include <QPointer>

class Label;

// The one-line title row of the selection lists: black, with a centred white title that turns
// RGB 140, 137, 159 while the row is selected. The title label is made on first use, as wide as
// the cell width set before then (0 until set).
class HotSecondClassCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit HotSecondClassCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                                QWidget* parent = nullptr);
    ~HotSecondClassCell() override;

    static QColor selectedTitleColor() { return QColor(140, 137, 159); }

    // The title label, made and added to the content view on first use.
    Label* title();
    // Replaces the title label (the old one is deleted); null leaves none until the next use.
    void setTitle(Label* title);
    // The title's width; only a call before the first use of title() has an effect.
    void setCellWidth(double width);
    double cellW() const { return m_cellW; }

    void setSelected(bool selected, bool animated = false) override;
    void awakeFromNib() {}

private:
    QPointer<Label> m_title;
    double m_cellW = 0;
};
