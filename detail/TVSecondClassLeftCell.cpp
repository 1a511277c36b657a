/*
 * Builds a recommend-list row sized from the left column's width. The constructor sets the row
 * geometry and a 1-point white line at its bottom. movieImg and movieTitle create the poster and
 * its translucent caption the first time they are asked for, and return the same views afterwards.
 */
#include "TVSecondClassLeftCell.h"

#include "FMGVideoPlayView.h"
#include "ScreenMetrics.h"
#include "views/ImageView.h"
#include "views/Label.h"

TVSecondClassLeftCell::TVSecondClassLeftCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(QColor());
    const double C = leftViewWidth();
    m_cellHeight = rowHeightFor(C);
    setGeometry(QRectF(5, 0, C - 10, m_cellHeight).toRect());
    auto* line = new View(QRectF(5, m_cellHeight - 1, C - 10, 1), contentView());
    line->setObjectName(QStringLiteral("bottomLine"));
    line->setBackgroundColor(Qt::white);
}

TVSecondClassLeftCell::~TVSecondClassLeftCell() = default;

double TVSecondClassLeftCell::leftViewWidth()
{
    return FMGVideoPlayView::leftViewWidthFor(ScreenMetrics::current().newSCREENW);
}

double TVSecondClassLeftCell::rowHeightFor(double leftWidth)
{
    // E.g. a column 153 wide gives (153 − 11) / 0.71 = 200.
    return (leftWidth - 11) / 0.71;
}

ImageView* TVSecondClassLeftCell::movieImg()
{
    if (!m_movieImg) {
        const double C = leftViewWidth();
        // One point shorter than the row so the bottom line stays visible; with C = 153 the poster
        // is 143 × 199.
        m_movieImg = new ImageView(QRectF(5, 0, C - 10, m_cellHeight - 1), contentView());
        m_movieImg->setObjectName(QStringLiteral("movieImg"));
        m_movieImg->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        m_movieImg->setClipsToBounds(true);
        m_movieImg->show();
    }
    return m_movieImg;
}

Label* TVSecondClassLeftCell::movieTitle()
{
    if (!m_movieTitle) {
        const QRectF image = m_movieImg ? m_movieImg->frame() : QRectF();
        // The caption spans the poster's width and covers its bottom 16 points: 143 wide at y 183
        // in the example above.
        m_movieTitle = new Label(QRectF(5, image.bottom() - 16, image.width(), 16), contentView());
        m_movieTitle->setObjectName(QStringLiteral("movieTitle"));
        m_movieTitle->setFont(Label::systemFont(14));
        m_movieTitle->setBackgroundColor(Qt::black);
        m_movieTitle->setTextColor(Qt::white);
        m_movieTitle->setOpacity(0.6);
        m_movieTitle->show();
        m_movieTitle->raise();
    }
    return m_movieTitle;
}
