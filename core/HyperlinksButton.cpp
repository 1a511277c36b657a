/*
 * The button paints itself first, then draws the underline on top, placed from the title's frame
 * and its font's descent.
 */
#include "HyperlinksButton.h"

#include <QFontMetricsF>
#include <QPainter>

HyperlinksButton::HyperlinksButton(const QRectF& frame, QWidget* parent)
    : Button(parent)
{
    if (!frame.isNull())
        setGeometry(frame.toRect());
}

HyperlinksButton::~HyperlinksButton() = default;

void HyperlinksButton::setLineColor(const QColor& color)
{
    m_lineColor = color;
    update();
}

QLineF HyperlinksButton::underline(const QRectF& titleFrame, double descender)
{
    // The bottom plus the negative descender is the baseline, and the line goes 5 below it. For
    // example, y 10, height 20 and descender -4 give 10 + 20 - 4 + 5 = 31.
    const double y = titleFrame.y() + titleFrame.height() + descender + 5;
    return QLineF(titleFrame.x(), y, titleFrame.x() + titleFrame.width(), y);
}

QLineF HyperlinksButton::currentUnderline() const
{
    // QFontMetricsF gives the descent as a positive number, so it is negated into the descender
    // that underline() expects.
    return underline(titleRect(), -QFontMetricsF(titleFont()).descent());
}

void HyperlinksButton::paintEvent(QPaintEvent* event)
{
    Button::paintEvent(event);
    QPainter painter(this);
    drawRect(painter, QRectF(rect()));
}

void HyperlinksButton::drawRect(QPainter& painter, const QRectF&)
{
    // With no title area there is nothing to underline.
    if (titleRect().isEmpty())
        return;
    // Without a line colour the line takes the painter's default, black.
    painter.setPen(QPen(m_lineColor.value_or(QColor(Qt::black)), 1));
    painter.drawLine(currentUnderline());
}
