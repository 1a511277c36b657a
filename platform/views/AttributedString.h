#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// One line of text in runs of their own font and colour, with pictures set into the line (an
// emoticon after a comment). A picture's bounds place it as a text attachment's do: x moves it
// along the line, y lifts its bottom edge above the baseline (negative: below it), and width and
// height are its size; the line advances by its width.
class AttributedString
{
public:
    struct Run
    {
        QString text;        // empty for a picture
        QFont font;
        QColor color;
        QPixmap image;       // null for text
        QRectF imageBounds;  // a picture's place and size
        bool isImage() const { return text.isEmpty(); }
    };

    AttributedString() = default;
    AttributedString(const QString& text, const QFont& font, const QColor& color);

    void append(const QString& text, const QFont& font, const QColor& color);
    // An empty bounds size takes the picture's own size.
    void appendImage(const QPixmap& image, const QRectF& bounds);

    const QList<Run>& runs() const { return m_runs; }
    bool isEmpty() const { return m_runs.isEmpty(); }
    // The text, with the object replacement character (U+FFFC) for each picture.
    QString string() const;

    // The size the line needs: the advances side by side, and from the highest point above the
    // baseline to the lowest below it.
    QSizeF size() const;
    // How far the baseline lies below the top of size().
    double baseline() const;
    // Draws the line with the top-left corner of size() at topLeft.
    void draw(QPainter& painter, const QPointF& topLeft) const;

private:
    QList<Run> m_runs;
};
