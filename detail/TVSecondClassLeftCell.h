#pragma once

#include "lists/TableViewCell.h"

#include <QPointer>

class ImageView;
class Label;

// The poster row of the detail pages' recommend lists: a poster the width of the left column
// (less a margin), a caption strip along its bottom, a white line under it. The poster and the
// caption are made on first use; the caption takes its place from the poster as it is then, so
// users read movieImg before movieTitle.
class TVSecondClassLeftCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit TVSecondClassLeftCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                                   QWidget* parent = nullptr);
    ~TVSecondClassLeftCell() override;

    ImageView* movieImg();
    Label* movieTitle();

    // The left column's width for the screen the program runs on.
    static double leftViewWidth();
    // The row's height for a left column width: (C − 11) / 0.71.
    static double rowHeightFor(double leftWidth);

private:
    QPointer<ImageView> m_movieImg;
    QPointer<Label> m_movieTitle;
    double m_cellHeight = 0;
};
