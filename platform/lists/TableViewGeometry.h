#pragma once

#include "lists/IndexPath.h"

#include <QList>
#include <QRectF>

#include <vector>

// Where the parts of a plain table lie from top to bottom: the sections one below the other, each
// its header, its rows and its footer, between the table header view's height above and the table
// footer view's below. Positions are in content points; rectangles start at the left edge and
// are as wide as asked. Knows nothing of widgets: the table reads the heights and hands them in.
class TableViewGeometry
{
public:
    enum class Part { Row, Header, Footer };

    // A part of the table and its frame; headers and footers are item 0 of their section.
    struct Placement
    {
        Part part;
        IndexPath path;
        QRectF frame;
    };

    // Forgets every section; the first one added starts at top.
    void clear(double top);
    // Adds the next section below the last one. A negative height counts as none.
    void appendSection(double headerHeight, const std::vector<double>& rowHeights, double footerHeight);
    // Ends the content below the last section and a table footer of footerHeight.
    void finish(double footerHeight);

    // The whole content's height as of the last finish().
    double contentHeight() const { return m_contentHeight; }
    int sectionCount() const { return int(m_sections.size()); }
    // 0 for a section outside the table.
    int rowCount(int section) const;
    bool containsRow(const IndexPath& path) const;

    // Null rectangles for sections and rows outside the table.
    QRectF sectionRect(int section, double width) const;
    QRectF headerRect(int section, double width) const;
    QRectF footerRect(int section, double width) const;
    QRectF rowRect(const IndexPath& path, double width) const;

    // The row whose span holds y; invalid in a section's header or footer and outside all rows.
    IndexPath rowAt(double y) const;

    // The parts of positive height that meet the band from top to bottom, section by section:
    // its rows in order, then its header, then its footer. A header sits at headerPin, never
    // above its own place nor past its section's bottom; a footer ends at footerPin, never below
    // its own place nor over its section's header.
    QList<Placement> partsWithin(double top, double bottom, double width, double headerPin, double footerPin) const;

private:
    struct Section
    {
        double top = 0;
        double headerHeight = 0;
        std::vector<double> rowTops; // one more than rows: the last is the rows' bottom
        double footerHeight = 0;
        double bottom() const { return rowTops.back() + footerHeight; }
        double rowsTop() const { return rowTops.front(); }
    };

    QRectF frameOf(Part part, const IndexPath& path, double width) const;

    std::vector<Section> m_sections;
    double m_end = 0;
    double m_contentHeight = 0;
};
