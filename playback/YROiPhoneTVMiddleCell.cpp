/*
 * Builds a programme guide row of fixed height rowHeight, laid out once for the width it is given.
 * It has a centred time label at the left, a title label from x 130, and a one-pixel line along
 * the bottom edge that is created hidden.
 */
#include "YROiPhoneTVMiddleCell.h"

#include "base/Resources.h"
#include "views/ImageView.h"
#include "views/Label.h"

YROiPhoneTVMiddleCell::YROiPhoneTVMiddleCell(double width, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setBackgroundColor(QColor());
    resize(int(width), int(rowHeight));

    // The screen's cellForRowAtIndexPath fills this label as "start-end".
    m_timeLb = new Label(QRectF(10, 5, 100, 20), contentView());
    m_timeLb->setObjectName(QStringLiteral("timeLb"));
    m_timeLb->setFont(Label::systemFont(14));
    m_timeLb->setTextAlignment(Qt::AlignHCenter);
    m_timeLb->setTextColor(Qt::white);
    m_timeLb->show();

    // The width is the row width minus 100, starting 130 in.
    m_tvNameLb = new Label(QRectF(130, 5, width - 100, 20), contentView());
    m_tvNameLb->setObjectName(QStringLiteral("tvNameLb"));
    m_tvNameLb->setFont(Label::systemFont(13));
    m_tvNameLb->setTextColor(Qt::white);
    m_tvNameLb->show();

    // Placed on the cell itself, not on its content view, at y rowHeight - 1 = 29.
    m_lineImg = new ImageView(QRectF(0, rowHeight - 1, width, 1), this);
    m_lineImg->setObjectName(QStringLiteral("lineImg"));
    m_lineImg->setImage(Resources::image(QStringLiteral("line2")));
    m_lineImg->hide();
}

YROiPhoneTVMiddleCell::~YROiPhoneTVMiddleCell() = default;
