#pragma once

#include "views/View.h"

// A row of dots, one per page, the current page's dot bright and the others dim. It draws only;
// it takes no touches.
class PageControl : public View
{
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
    ~PageControl() override;

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int pages);
    // Clamped to the pages there are.
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);

    void setPageIndicatorColor(const QColor& color);
    void setCurrentPageIndicatorColor(const QColor& color);

    // The size the control needs for pages dots.
    static QSizeF sizeForNumberOfPages(int pages);

    static constexpr double dotSize = 7;
    static constexpr double dotSpacing = 9;
    static constexpr double height = 37;

protected:
    void drawContent(QPainter& painter, const QRectF& bounds) override;

private:
    int m_numberOfPages = 0;
    int m_currentPage = 0;
    QColor m_pageColor{255, 255, 255, 90};
    QColor m_currentColor{Qt::white};
};
