/*
 * Keeps a line as a list of runs, each a text in its own font and colour or a picture with its own
 * bounds. Measuring and drawing walk the runs in order, advancing x by each run's width, and share
 * one baseline set by the highest text ascent or picture top. size(), baseline() and draw() work
 * this out the same way, so draw() puts each run where size() measured it.
 */
#include "views/AttributedString.h"

#include "base/BidiControls.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

AttributedString::AttributedString(const QString& text, const QFont& font, const QColor& color)
{
    append(text, font, color);
}

void AttributedString::append(const QString& text, const QFont& font, const QColor& color)
{
    // Characters that would turn the direction of what is shown are dropped.
    const QString shown = BidiControls::removed(text);
    // Text that is empty after removal adds no run. This keeps isImage(), which is true for any
    // empty text, meaning a picture only.
    if (shown.isEmpty())
        return;
    m_runs.append(Run{shown, font, color, {}, {}});
}

void AttributedString::appendImage(const QPixmap& image, const QRectF& bounds)
{
    QRectF placed = bounds;
    // An empty size is a zero or negative width or height. The picture's own device-independent
    // size is used instead, and the given x and y are kept.
    if (placed.size().isEmpty())
        placed.setSize(image.deviceIndependentSize());
    m_runs.append(Run{{}, {}, {}, image, placed});
}

QString AttributedString::string() const
{
    QString text;
    for (const Run& run : m_runs)
        text += run.isImage() ? QString(QChar(0xFFFC)) : run.text;
    return text;
}

QSizeF AttributedString::size() const
{
    double width = 0;
    double above = 0;
    double below = 0;
    for (const Run& run : m_runs) {
        if (run.isImage()) {
            width += run.imageBounds.width();
            // A picture rises y + height above the baseline and sinks -y below it. Bounds with y
            // -4 and height 20 give 16 above and 4 below; a positive y sinks nothing.
            above = std::max(above, run.imageBounds.y() + run.imageBounds.height());
            below = std::max(below, -run.imageBounds.y());
        } else {
            const QFontMetricsF metrics(run.font);
            width += metrics.horizontalAdvance(run.text);
            above = std::max(above, metrics.ascent());
            below = std::max(below, metrics.descent());
        }
    }
    return QSizeF(width, above + below);
}

double AttributedString::baseline() const
{
    double above = 0;
    for (const Run& run : m_runs) {
        above = std::max(above, run.isImage() ? run.imageBounds.y() + run.imageBounds.height()
                                              : QFontMetricsF(run.font).ascent());
    }
    return above;
}

void AttributedString::draw(QPainter& painter, const QPointF& topLeft) const
{
    const double base = topLeft.y() + baseline();
    double x = topLeft.x();
    for (const Run& run : m_runs) {
        if (run.isImage()) {
            const QRectF& b = run.imageBounds;
            // The top is the baseline less the lifted bottom less the height. A null picture draws
            // nothing but still advances by its width.
            if (!run.image.isNull())
                painter.drawPixmap(QRectF(x + b.x(), base - b.y() - b.height(), b.width(), b.height()),
                                   run.image, run.image.rect());
            x += b.width();
        } else {
            painter.setFont(run.font);
            painter.setPen(run.color);
            painter.drawText(QPointF(x, base), run.text);
            x += QFontMetricsF(run.font).horizontalAdvance(run.text);
        }
    }
}
