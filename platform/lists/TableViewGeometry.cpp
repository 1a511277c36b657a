/*
 * Holds the vertical layout of the sections as running y positions. Calls must come in order:
 * clear sets the start, appendSection adds each section below the last, and finish adds the table
 * footer to give the content height. Each section keeps its top, its header and footer heights,
 * and its row tops plus one closing entry. Queries turn these into rectangles of a given width,
 * find the row at a y, and list the parts that meet a band, with headers and footers pinned.
 */
#include "lists/TableViewGeometry.h"

#include <algorithm>

void TableViewGeometry::clear(double top)
{
    m_sections.clear();
    m_end = top;
}

void TableViewGeometry::appendSection(double headerHeight, const std::vector<double>& rowHeights,
                                      double footerHeight)
{
    double y = m_end;
    Section section;
    section.top = y;
    section.headerHeight = std::max(0.0, headerHeight);
    y += section.headerHeight;
    section.rowTops.reserve(rowHeights.size() + 1);
    for (double height : rowHeights) {
        section.rowTops.push_back(y);
        y += std::max(0.0, height);
    }
    // The closing entry is the bottom of the last row and the top of the footer. Row r spans
    // rowTops[r] to rowTops[r+1], and the row count is size minus one. For example, top 0, header
    // 20 and rows of 44 and 44 give rowTops {20, 64, 108}.
    section.rowTops.push_back(y);
    section.footerHeight = std::max(0.0, footerHeight);
    y += section.footerHeight;
    m_sections.push_back(std::move(section));
    m_end = y;
}

void TableViewGeometry::finish(double footerHeight)
{
    m_contentHeight = m_end + footerHeight;
}

int TableViewGeometry::rowCount(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? int(m_sections[size_t(section)].rowTops.size()) - 1 : 0;
}

bool TableViewGeometry::containsRow(const IndexPath& path) const
{
    return path.isValid() && path.section < int(m_sections.size())
           && path.row() < int(m_sections[size_t(path.section)].rowTops.size()) - 1;
}

QRectF TableViewGeometry::frameOf(Part part, const IndexPath& path, double width) const
{
    // No bounds check here; the public callers check the section or row first.
    const Section& section = m_sections[size_t(path.section)];
    switch (part) {
    case Part::Header:
        return QRectF(0, section.top, width, section.headerHeight);
    case Part::Footer:
        return QRectF(0, section.rowTops.back(), width, section.footerHeight);
    case Part::Row:
        break;
    }
    const auto row = size_t(path.row());
    return QRectF(0, section.rowTops[row], width, section.rowTops[row + 1] - section.rowTops[row]);
}

QRectF TableViewGeometry::sectionRect(int section, double width) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return QRectF();
    const Section& geometry = m_sections[size_t(section)];
    return QRectF(0, geometry.top, width, geometry.bottom() - geometry.top);
}

QRectF TableViewGeometry::headerRect(int section, double width) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return QRectF();
    return frameOf(Part::Header, IndexPath(0, section), width);
}

QRectF TableViewGeometry::footerRect(int section, double width) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return QRectF();
    return frameOf(Part::Footer, IndexPath(0, section), width);
}

QRectF TableViewGeometry::rowRect(const IndexPath& path, double width) const
{
    return containsRow(path) ? frameOf(Part::Row, path, width) : QRectF();
}

IndexPath TableViewGeometry::rowAt(double y) const
{
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections[s];
        if (y < section.rowsTop() || y >= section.rowTops.back())
            continue;
        // upper_bound finds the first top above y, and the row is the one before it. With {20, 64,
        // 108} and y = 64, it points at index 2, giving row 1, so a boundary belongs to the lower
        // row. A y in a header or footer matches no section and gives an invalid path.
        const auto above = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), y);
        return IndexPath(int(above - section.rowTops.begin()) - 1, int(s));
    }
    return IndexPath();
}

QList<TableViewGeometry::Placement> TableViewGeometry::partsWithin(double top, double bottom, double width,
                                                                   double headerPin, double footerPin) const
{
    QList<Placement> parts;
    const auto add = [&](Part part, const IndexPath& path, const QRectF& frame) {
        if (frame.height() > 0 && frame.bottom() > top && frame.top() < bottom)
            parts.append({part, path, frame});
    };
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections[s];
        if (section.bottom() <= top || section.top >= bottom)
            continue;
        const int index = int(s);
        const int rows = int(section.rowTops.size()) - 1;
        // The first row whose bottom lies below the band's top.
        auto first = std::upper_bound(section.rowTops.begin() + 1, section.rowTops.end(), top);
        for (int row = int(first - section.rowTops.begin()) - 1; row < rows && section.rowTops[size_t(row)] < bottom;
             ++row) {
            const IndexPath path(row, index);
            add(Part::Row, path, frameOf(Part::Row, path, width));
        }
        if (section.headerHeight > 0) {
            QRectF frame = frameOf(Part::Header, IndexPath(0, index), width);
            // The header's top is headerPin clamped between the section top and the point where
            // the header's bottom meets the section's bottom. With top 0, bottom 500 and header
            // 20, a pin of 300 gives 300, 490 gives 480 and −10 gives 0.
            frame.moveTop(std::max(section.top, std::min(headerPin, section.bottom() - section.headerHeight)));
            add(Part::Header, IndexPath(0, index), frame);
        }
        if (section.footerHeight > 0) {
            QRectF frame = frameOf(Part::Footer, IndexPath(0, index), width);
            const double pin = footerPin - section.footerHeight;
            // The footer's top is footerPin less its height, clamped between just below the header
            // and its own place. With its place at 400 and height 30, footerPin 250 gives 220 and
            // footerPin 600 gives 400.
            frame.moveTop(std::min(section.rowTops.back(), std::max(pin, section.top + section.headerHeight)));
            add(Part::Footer, IndexPath(0, index), frame);
        }
    }
    // Within each section, rows come first, then the header, then the footer.
    return parts;
}
