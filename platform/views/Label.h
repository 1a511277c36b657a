#pragma once

#include "views/AttributedString.h"
#include "views/View.h"

#include <QFont>
#include <QString>
#include <QStringList>

// A text view: font, colour, alignment and a number of lines. The text is centred vertically;
// text that does not fit in the lines it may use is cut at the end with an ellipsis; a line break
// starts a new line where there is one left, and is a space otherwise. Touches pass
// through a label unless user interaction is turned on.
//
// A label lays out only the start of its text that its lines can show (ShownText), and keeps the
// lines it drew until its text, font, number of lines or size changes: a text of a megabyte costs
// it what a full label costs, and a repaint costs no layout. The characters that set the direction
// of text (BidiControls) are not shown: an outside text cannot turn what the label shows (text()
// still answers the text as it was set).
//
// Instead of plain text a label can show an attributed string (runs of their own font and colour,
// pictures in the line) on one line; it is drawn once into a picture and that picture is shown,
// so a label that only moves costs no text layout.
class Label : public View
{
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QRectF& frame, QWidget* parent = nullptr);
    ~Label() override;

    // The system font at a size in points (whole pixels at scale 1).
    static QFont systemFont(double pointSize, bool bold = false);
    // A named font family at a size in points.
    static QFont namedFont(const QString& family, double pointSize);

    // Plain text; it replaces an attributed string.
    void setText(const QString& text);
    QString text() const { return m_text; }
    // An attributed string; text() then answers its string().
    void setAttributedText(const AttributedString& text);
    AttributedString attributedText() const { return m_attributedText; }
    void setFont(const QFont& font);
    QFont font() const { return m_font; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    // Horizontal alignment: Qt::AlignLeft (default), Qt::AlignHCenter or Qt::AlignRight.
    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const { return m_alignment; }
    // 1 by default; 0 means as many as the text needs.
    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_numberOfLines; }

    // The lines as they are drawn in the current bounds: as many as the number of lines allows
    // and the height holds, the last one cut with an ellipsis when text is left over.
    QStringList displayedLines() const;
    // The size the text needs at most width wide (unlimited width when width <= 0).
    QSizeF sizeThatFits(double width) const;
    QSize sizeHint() const override;
    // Resizes the label to sizeThatFits(0), its top-left corner staying where it is.
    void sizeToFit();

    // How many characters the label has handed to text layout since it was made: what drawing
    // and measuring it have cost.
    qsizetype laidOutLength() const { return m_laidOutLength; }

protected:
    void drawContent(QPainter& painter, const QRectF& bounds) override;

private:
    // Draws the attributed text into a picture at the window's pixel ratio.
    void drawAttributedPicture();
    QStringList layoutLines(double width, int limit) const;
    // The lines at that width and limit, laid out again only when the last lines laid out do not
    // serve.
    QStringList linesFor(double width, int limit) const;
    int lineLimitFor(const QSizeF& size) const;
    // The lines drawn in a box of this size.
    QStringList shownLines(const QSizeF& size) const;
    // Drops the lines laid out before and asks for a repaint and a new size.
    void textChanged();

    struct ShownLines
    {
        bool valid = false;
        double width = 0;
        int limit = 0;
        QStringList lines;
    };

    QString m_text;
    AttributedString m_attributedText;
    QPixmap m_attributedPicture;
    QFont m_font;
    QColor m_textColor = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_numberOfLines = 1;
    mutable ShownLines m_shown;
    mutable qsizetype m_laidOutLength = 0;
};
