#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QPixmap>

#include <functional>

// A push button whose title, title colour, image and background image are set per state. The
// state is normal, or any mix of highlighted (pressed), selected and disabled; a look not set for
// the current state falls back to the selected one (for a highlighted selected button), then to
// the normal one. A tap (press and release inside) runs the tap action and emits clicked().
//
// Layout: the image and the title stand side by side at their own sizes, aligned as the content
// alignment says (centred by default). Each has its own rectangle, the bounds less the content
// insets less its own edge insets, and is aligned inside that one, so an inset moves or narrows
// only its own part. An image larger than its rectangle is scaled down to fit (aspect kept) and
// kept inside it; the title is cut to the room its rectangle leaves beside the image at its own
// size. Insets that meet past each other leave a rectangle as wide as their overlap.
class Button : public QAbstractButton
{
    Q_OBJECT
public:
    enum State : unsigned { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

    explicit Button(QWidget* parent = nullptr);
    ~Button() override;

    void setTitle(const QString& title, unsigned state = Normal);
    QString title(unsigned state = Normal) const;
    void setTitleColor(const QColor& color, unsigned state = Normal);
    QColor titleColor(unsigned state = Normal) const;
    void setImage(const QPixmap& image, unsigned state = Normal);
    QPixmap image(unsigned state = Normal) const;
    void setBackgroundImage(const QPixmap& image, unsigned state = Normal);
    QPixmap backgroundImage(unsigned state = Normal) const;

    // What the button shows now.
    unsigned state() const;
    QString currentTitle() const;
    QColor currentTitleColor() const;
    QPixmap currentImage() const;
    QPixmap currentBackgroundImage() const;

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    void setTitleFont(const QFont& font);
    QFont titleFont() const { return m_font; }
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    // Rounds the corners of the background colour and image.
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_cornerRadius; }
    // Qt::AlignLeft, Qt::AlignHCenter (default) or Qt::AlignRight for the content as a whole.
    void setContentHorizontalAlignment(Qt::Alignment alignment);
    void setContentEdgeInsets(const QMarginsF& insets);
    void setImageEdgeInsets(const QMarginsF& insets);
    void setTitleEdgeInsets(const QMarginsF& insets);

    // Runs on every tap, after clicked() is emitted.
    void setTapAction(std::function<void()> action);

    // Where the title and the image are drawn, in the button's coordinates (empty when there is
    // no title or no image).
    QRectF titleRect() const;
    QRectF imageRect() const;
    // The title as it is drawn: cut in its middle to the width of titleRect().
    QString displayedTitle() const;
    // How many characters of titles the button has handed to text layout since it was made. Only
    // the ends of a title that its room can show are measured and cut (ShownText), so a title of a
    // megabyte costs a paint what a full button costs.
    qsizetype laidOutLength() const { return m_laidOutLength; }

    QSize sizeHint() const override;
    // Widens the button, its left edge staying where it is, when its image and title need more
    // width than it has; a wide enough button keeps its frame.
    void widenToContent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <class T>
    T lookUp(const QHash<unsigned, T>& table) const;
    void layoutContent(QRectF* imageRect, QRectF* titleRect) const;
    // The current title's size; a title wider than room (when room > 0) is measured only as far
    // as it shows, and is then at least room wide.
    QSizeF titleSize(double room = 0) const;
    // The current title as far as room shows of its ends (all of it when room <= 0: see ShownText).
    QString shownTitle(double room) const;
    // The current title cut in its middle to the width of area.
    QString titleIn(const QRectF& area) const;
    // The current image's size in points, empty when there is none.
    QSizeF imageSize() const;

    QHash<unsigned, QString> m_titles;
    QHash<unsigned, QColor> m_titleColors;
    QHash<unsigned, QPixmap> m_images;
    QHash<unsigned, QPixmap> m_backgroundImages;
    bool m_selected = false;
    QFont m_font;
    QColor m_backgroundColor;
    double m_cornerRadius = 0;
    Qt::Alignment m_contentAlignment = Qt::AlignHCenter;
    QMarginsF m_contentInsets;
    QMarginsF m_imageInsets;
    QMarginsF m_titleInsets;
    std::function<void()> m_tapAction;
    mutable qsizetype m_laidOutLength = 0;
};
