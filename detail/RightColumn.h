#pragma once

#include <QObject>
#include <QPointer>

class ScrollView;
class TableView;
class View;

// The right column of a detail page scrolls as one. Its table has no rows, only a header and a
// footer (the "大家都在看" strip): the table is as tall as both (at least the height it was made
// with) and does not scroll by itself, so that the wheel or a drag over it moves the whole column
// and the header stays under the name line; and the column's content reaches the table's last
// line (at least the height the column was made with), whatever the header's height. The strip
// itself takes no plain wheel (WatchingStrip).
//
// Made once the column and the table have their first frames; it belongs to the table.
class RightColumn : public QObject
{
public:
    RightColumn(ScrollView* column, TableView* table);

    // Sets head, height points high, as the table's header, and fits the column to it.
    void setHeader(View* head, double height);
    // Sets footer as the table's footer, and fits the column to it.
    void setFooter(View* footer);

private:
    // Fits the table and the column to the header and the footer as they are now; a column left
    // past its new end comes back to it.
    void fit();

    QPointer<ScrollView> m_column;
    QPointer<TableView> m_table;
    double m_leastTableHeight = 0;
    double m_leastContentHeight = 0;
};
