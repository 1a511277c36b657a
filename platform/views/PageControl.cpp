/*
 * Draws a centred row of page dots. Each setter repaints, and the current page is kept inside the
 * page count, so changing the count clamps it again.
 */
#include "views/PageControl.h"

#include <QPainter>

#include <algorithm>

PageControl::PageControl(QWidget* parent) : View(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

PageControl::~PageControl() = default;

void PageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = std::max(0, pages);
    // Clamps the current page again: going from 5 pages to 2 moves page 4 to page 1.
    setCurrentPage(m_currentPage);
    update();
}

void PageControl::setCurrentPage(int page)
{
    // With no pages the range is [0, 0], so the current page is 0.
    m_currentPage = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    update();
}

void PageControl::setPageIndicatorColor(const QColor& color)
{
    m_pageColor = color;
    update();
}

void PageControl::setCurrentPageIndicatorColor(const QColor& color)
{
    m_currentColor = color;
    update();
}

QSizeF PageControl::sizeForNumberOfPages(int pages)
{
    if (pages <= 0)
        return {0, height};
    // The dots, the gaps between them, and one spacing on each side: 3 pages give 21 + 18 + 18 =
    // 57.
    return {pages * dotSize + (pages - 1) * dotSpacing + 2 * dotSpacing, height};
}

void PageControl::drawContent(QPainter& painter, const QRectF& bounds)
{
    if (m_numberOfPages <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double rowWidth = m_numberOfPages * dotSize + (m_numberOfPages - 1) * dotSpacing;
    double x = bounds.center().x() - rowWidth / 2;
    const double y = bounds.center().y() - dotSize / 2;
    for (int page = 0; page < m_numberOfPages; ++page) {
        painter.setBrush(page == m_currentPage ? m_currentColor : m_pageColor);
        painter.drawEllipse(QRectF(x, y, dotSize, dotSize));
        x += dotSize + dotSpacing;
    }
}
