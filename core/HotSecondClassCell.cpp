/*
 * The cell makes its title label lazily and keeps the label's colour in step with the selection
 * state.
 */
#include "HotSecondClassCell.h"

#include "views/Label.h"

HotSecondClassCell::HotSecondClassCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Qt::black);
}

HotSecondClassCell::~HotSecondClassCell() = default;

Label* HotSecondClassCell::title()
{
    if (!m_title) {
        // The width is read only here, so a later setCellWidth leaves this label's width
        // unchanged.
        m_title = new Label(QRectF(0, 2.5, m_cellW, 30), contentView());
        m_title->setObjectName(QStringLiteral("title"));
        m_title->setFont(Label::systemFont(16));
        m_title->setTextAlignment(Qt::AlignHCenter);
        m_title->setTextColor(Qt::white);
        m_title->show();
    }
    return m_title;
}

void HotSecondClassCell::setTitle(Label* title)
{
    // Without this check, setting the current label would delete the label about to be kept.
    if (title == m_title)
        return;
    delete m_title.data();
    m_title = title;
    if (title) {
        title->setParent(contentView());
        title->show();
    }
}

void HotSecondClassCell::setCellWidth(double width)
{
    m_cellW = width;
}

void HotSecondClassCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    // Calling title() rather than reading the member makes the label if none exists yet, so
    // selection always has a label to colour.
    title()->setTextColor(selected ? selectedTitleColor() : QColor(Qt::white));
}
