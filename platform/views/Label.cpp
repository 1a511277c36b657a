#include "views/Label.h"

#include "base/BidiControls.h"
#include "views/ShownText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// The part of the painter's device being painted, in the painter's coordinates: the region of
// the paint event (the system clip) when there is one, else everything.
QRectF paintedRect(const QPainter& painter)
{
    constexpr double everything = 1e9;
    const QRectF all(-everything, -everything, 2 * everything, 2 * everything);
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->systemClip().isEmpty())
        return all;
    bool invertible = false;
    const QTransform toPainter = painter.deviceTransform().inverted(&invertible);
    return invertible ? toPainter.mapRect(QRectF(engine->systemClip().boundingRect())) : all;
}
}

Label::Label(QWidget* parent)
    : View(parent)
    , m_font(systemFont(17))
{
    setUserInteractionEnabled(false);
}

Label::Label(const QRectF& frame, QWidget* parent)
    : Label(parent)
{
    setFrame(frame);
}

Label::~Label() = default;

QFont Label::systemFont(double pointSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(pointSize))));
    font.setBold(bold);
    return font;
}

QFont Label::namedFont(const QString& family, double pointSize)
{
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(pointSize))));
    return font;
}

void Label::setText(const QString& text)
{
    m_text = text;
    m_attributedText = {};
    m_attributedPicture = {};
    textChanged();
}

void Label::setAttributedText(const AttributedString& text)
{
    m_attributedText = text;
    m_text = text.string();
    drawAttributedPicture();
    textChanged();
}

void Label::drawAttributedPicture()
{
    const AttributedString& text = m_attributedText;
    const QSizeF size = text.size();
    const double ratio = std::max(1.0, devicePixelRatioF());
    m_attributedPicture = {};
    if (!size.isEmpty()) {
        QPixmap picture(std::max(1, int(std::ceil(size.width() * ratio))),
                        std::max(1, int(std::ceil(size.height() * ratio))));
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        text.draw(painter, QPointF(0, 0));
        painter.end();
        m_attributedPicture = picture;
    }
}

void Label::setFont(const QFont& font)
{
    m_font = font;
    textChanged();
}

void Label::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = std::max(0, lines);
    textChanged();
}

QStringList Label::layoutLines(double width, int limit) const
{
    QStringList lines;
    if (m_text.isEmpty())
        return lines;
    // Only the start the lines can show is laid out: a long text costs what a full label costs.
    // Characters that would turn the direction of what is shown are dropped.
    QString text = BidiControls::removed(ShownText::forLines(m_text, m_font, width, limit));
    m_laidOutLength += text.size();
    // A line break ends a line (the layout breaks only at the line separator); on one line, and on
    // the last line allowed, it is a space.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetricsF metrics(m_font);
    if (limit == 1) {
        QString single = text;
        single.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines << (width > 0 ? metrics.elidedText(single, Qt::ElideRight, width) : single);
        return lines;
    }
    QTextLayout layout(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width > 0 ? width : 1e9);
        if (limit > 0 && lines.size() == limit - 1) {
            // The last line allowed takes the rest of the text, cut to fit.
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << (width > 0 ? metrics.elidedText(rest, Qt::ElideRight, width) : rest);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList Label::linesFor(double width, int limit) const
{
    if (m_shown.valid && m_shown.width == width) {
        if (m_shown.limit == limit)
            return m_shown.lines;
        // Lines laid out whole (fewer than their limit, or without one) are the lines of any
        // limit that holds them all: measuring a label and then drawing it at that size lays its
        // text out once.
        const qsizetype count = m_shown.lines.size();
        const bool whole = m_shown.limit == 0 || count < m_shown.limit;
        if (whole && (limit == 0 || count <= limit))
            return m_shown.lines;
    }
    m_shown = {true, width, limit, layoutLines(width, limit)};
    return m_shown.lines;
}

int Label::lineLimitFor(const QSizeF& size) const
{
    // Only the lines that fit in the height are shown (one at least).
    const int fitting = std::max(1, int(std::floor(size.height() / QFontMetricsF(m_font).height() + 1e-6)));
    return m_numberOfLines > 0 ? std::min(m_numberOfLines, fitting) : fitting;
}

QStringList Label::shownLines(const QSizeF& size) const
{
    return linesFor(size.width(), lineLimitFor(size));
}

void Label::textChanged()
{
    m_shown.valid = false;
    update();
    updateGeometry();
}

QStringList Label::displayedLines() const
{
    return shownLines(boundsSize());
}

QSizeF Label::sizeThatFits(double width) const
{
    if (!m_attributedText.isEmpty()) {
        const QSizeF size = m_attributedText.size();
        return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
    }
    const QFontMetricsF metrics(m_font);
    const QStringList lines = linesFor(width, m_numberOfLines);
    double w = 0;
    for (const QString& line : lines)
        w = std::max(w, metrics.horizontalAdvance(line));
    return QSizeF(std::ceil(w), std::ceil(metrics.height() * lines.size()));
}

QSize Label::sizeHint() const
{
    return sizeThatFits(0).toSize();
}

void Label::sizeToFit()
{
    setFrame(QRectF(frame().topLeft(), sizeThatFits(0)));
}

void Label::drawContent(QPainter& painter, const QRectF& bounds)
{
    if (!m_attributedText.isEmpty()) {
        // Drawn again for a window whose scale changed.
        if (!qFuzzyCompare(m_attributedPicture.devicePixelRatio(), std::max(1.0, devicePixelRatioF())))
            drawAttributedPicture();
        if (m_attributedPicture.isNull())
            return;
        const QSizeF size = m_attributedPicture.deviceIndependentSize();
        double x = bounds.left();
        if (m_alignment & Qt::AlignHCenter)
            x += (bounds.width() - size.width()) / 2;
        else if (m_alignment & Qt::AlignRight)
            x += bounds.width() - size.width();
        painter.save();
        painter.setClipRect(bounds, Qt::IntersectClip);
        painter.drawPixmap(QPointF(x, bounds.top() + (bounds.height() - size.height()) / 2), m_attributedPicture);
        painter.restore();
        return;
    }
    const QStringList lines = shownLines(bounds.size());
    if (lines.isEmpty())
        return;
    const QFontMetricsF metrics(m_font);
    const double lineHeight = metrics.height();
    double y = bounds.top() + (bounds.height() - lineHeight * lines.size()) / 2;
    // Only the lines in the part being painted are drawn: a label of many lines (a long text in a
    // scrolling box) costs what the lines that show cost.
    const QRectF painted = paintedRect(painter).intersected(bounds);
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    for (const QString& line : lines) {
        if (y + lineHeight >= painted.top() && y <= painted.bottom())
            painter.drawText(QRectF(bounds.left(), y, bounds.width(), lineHeight),
                             int(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    painter.restore();
}
