#include "RightColumn.h"

#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "views/View.h"

#include <algorithm>

RightColumn::RightColumn(ScrollView* column, TableView* table)
    : QObject(table)
    , m_column(column)
    , m_table(table)
    , m_leastTableHeight(table->frame().height())
    , m_leastContentHeight(column->contentSize().height())
{
    // The wheel and a drag over the table go on to the column.
    table->setScrollEnabled(false);
}

void RightColumn::setHeader(View* head, double height)
{
    head->setFrame(QRectF(0, 0, m_table->frame().width(), height));
    m_table->setTableHeaderView(head);
    fit();
}

void RightColumn::setFooter(View* footer)
{
    m_table->setTableFooterView(footer);
    fit();
}

void RightColumn::fit()
{
    if (!m_column || !m_table)
        return;
    // The table has no rows: its content is its header and its footer.
    m_table->layoutIfNeeded();
    const double shown = m_table->contentSize().height();
    QRectF frame = m_table->frame();
    frame.setHeight(std::max(m_leastTableHeight, shown));
    m_table->setFrame(frame);
    m_column->setContentSize(QSizeF(m_column->contentSize().width(),
                                    std::max(m_leastContentHeight, frame.top() + shown)));
    if (m_column->contentOffset().y() > m_column->maximumContentOffset().y())
        m_column->setContentOffset(m_column->clampedContentOffset(m_column->contentOffset()));
}
