/*
 * Lays out and paints a push button whose looks are kept in four hash tables keyed by state bits.
 * state() builds the current bits from isDown(), isEnabled() and the selected flag, and lookUp()
 * picks each look from its table with fallbacks. layoutContent() alone places the image and the
 * title, and titleRect(), imageRect(), displayedTitle() and paintEvent() all go through it, so
 * what they report matches what is painted. Titles are cut by shownTitle() before they are
 * measured, and every cut adds to the laid-out length counter.
 */
#include "views/Button.h"

#include "base/BidiControls.h"
#include "base/Resources.h"
#include "views/Label.h"
#include "views/ScaledPicture.h"
#include "views/ShownText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

Button::Button(QWidget* parent)
    : QAbstractButton(parent)
    , m_font(Label::systemFont(15))
{
    setFocusPolicy(Qt::NoFocus);
    // Normal starts white, and currentTitleColor() also falls back to white when no valid colour
    // applies.
    m_titleColors.insert(Normal, Qt::white);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_tapAction) {
            // The action is copied before it runs, so it stays alive even if it replaces or clears
            // the tap action while running.
            auto action = m_tapAction;
            action();
        }
    });
    // Pressing and releasing change isDown(), and so state(), so the button repaints to show or
    // drop the highlighted look.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

Button::~Button() = default;

void Button::setTitle(const QString& title, unsigned state)
{
    // A null title removes the state's entry so that the state falls back to another look. An
    // empty but non-null title is kept, and that state then shows no title.
    if (title.isNull())
        m_titles.remove(state);
    else
        m_titles.insert(state, title);
    // The toolkit's text (what accessibility reads) with its ampersands doubled: a title is often
    // a server's text, and a single "&" would make the next letter a key that taps the button.
    if (state == Normal)
        QAbstractButton::setText(QString(title).replace(u'&', QStringLiteral("&&")));
    // Titles, images and the font change sizeHint(), so their setters also call updateGeometry();
    // colours, insets and alignment only repaint.
    update();
    updateGeometry();
}

QString Button::title(unsigned state) const
{
    return m_titles.value(state);
}

void Button::setTitleColor(const QColor& color, unsigned state)
{
    if (color.isValid())
        m_titleColors.insert(state, color);
    else
        m_titleColors.remove(state);
    update();
}

QColor Button::titleColor(unsigned state) const
{
    return m_titleColors.value(state);
}

void Button::setImage(const QPixmap& image, unsigned state)
{
    if (image.isNull())
        m_images.remove(state);
    else
        m_images.insert(state, image);
    update();
    updateGeometry();
}

QPixmap Button::image(unsigned state) const
{
    return m_images.value(state);
}

void Button::setBackgroundImage(const QPixmap& image, unsigned state)
{
    if (image.isNull())
        m_backgroundImages.remove(state);
    else
        m_backgroundImages.insert(state, image);
    update();
}

QPixmap Button::backgroundImage(unsigned state) const
{
    return m_backgroundImages.value(state);
}

unsigned Button::state() const
{
    // The bits combine: a pressed selected button is Highlighted | Selected, which is 5.
    unsigned s = Normal;
    if (isDown())
        s |= Highlighted;
    if (!isEnabled())
        s |= Disabled;
    if (m_selected)
        s |= Selected;
    return s;
}

template <class T>
T Button::lookUp(const QHash<unsigned, T>& table) const
{
    // Fallback order is the exact bits, then Selected, then Disabled, then Highlighted when not
    // selected, then Normal. For state 5, key 5 is tried, then key 4, and Highlighted is skipped,
    // so a pressed selected button keeps its selected look. With no Normal entry the result is a
    // default value: a null string, an invalid colour or a null pixmap.
    const unsigned s = state();
    auto it = table.constFind(s);
    if (it != table.constEnd())
        return *it;
    if (s & Selected) {
        it = table.constFind(Selected);
        if (it != table.constEnd())
            return *it;
    }
    if (s & Disabled) {
        it = table.constFind(Disabled);
        if (it != table.constEnd())
            return *it;
    }
    if ((s & Highlighted) && !(s & Selected)) {
        it = table.constFind(Highlighted);
        if (it != table.constEnd())
            return *it;
    }
    return table.value(Normal);
}

QString Button::currentTitle() const
{
    return lookUp(m_titles);
}

QColor Button::currentTitleColor() const
{
    const QColor color = lookUp(m_titleColors);
    return color.isValid() ? color : QColor(Qt::white);
}

QPixmap Button::currentImage() const
{
    return lookUp(m_images);
}

QPixmap Button::currentBackgroundImage() const
{
    return lookUp(m_backgroundImages);
}

void Button::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void Button::setTitleFont(const QFont& font)
{
    m_font = font;
    update();
    updateGeometry();
}

void Button::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void Button::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void Button::setContentHorizontalAlignment(Qt::Alignment alignment)
{
    // Only horizontal bits are kept. start() in layoutContent tests AlignLeft, then AlignRight,
    // and centres anything else.
    m_contentAlignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Button::setContentEdgeInsets(const QMarginsF& insets)
{
    m_contentInsets = insets;
    update();
}

void Button::setImageEdgeInsets(const QMarginsF& insets)
{
    m_imageInsets = insets;
    update();
}

void Button::setTitleEdgeInsets(const QMarginsF& insets)
{
    m_titleInsets = insets;
    update();
}

void Button::setTapAction(std::function<void()> action)
{
    m_tapAction = std::move(action);
}

QString Button::shownTitle(double room) const
{
    // Bidi controls are stripped after the cut. The counter grows by the cut length on every call,
    // which includes each paint and each rectangle query.
    const QString title =
        BidiControls::removed(ShownText::ends(currentTitle(), ShownText::capacity(m_font, room, 1)));
    m_laidOutLength += title.size();
    return title;
}

QSizeF Button::titleSize(double room) const
{
    const QString title = shownTitle(room);
    if (title.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF metrics(m_font);
    return QSizeF(std::ceil(metrics.horizontalAdvance(title)), std::ceil(metrics.height()));
}

namespace {

// The content rectangle less an element's insets. Insets that meet past each other (left and right
// wider together than the rectangle) leave the stretch where they overlap, as wide as the overlap.
QRectF insetRect(const QRectF& content, const QMarginsF& insets)
{
    // With content from 0 to 100, a left inset of 70 and a right inset of 60 give x 70 and width
    // -30. Normalizing turns this into the stretch from 40 to 70.
    return content.marginsRemoved(insets).normalized();
}

// x kept so that an extent of width length lies within [low, high], when it fits there.
double keepWithin(double x, double length, double low, double high)
{
    // An extent longer than the range keeps x as it is. Otherwise x is clamped, so x 40 with
    // length 20 in [0, 50] becomes 30.
    if (length > high - low)
        return x;
    return std::clamp(x, low, high - length);
}

} // namespace

QSizeF Button::imageSize() const
{
    const QPixmap pixmap = currentImage();
    return pixmap.isNull() ? QSizeF(0, 0) : QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
}

void Button::layoutContent(QRectF* imageRect, QRectF* titleRect) const
{
    // The image and the title each take their own area from the same content rectangle, so an
    // inset on one never moves the other.
    const QRectF content = QRectF(rect()).marginsRemoved(m_contentInsets);
    const QRectF imageArea = insetRect(content, m_imageInsets);
    const QRectF titleArea = insetRect(content, m_titleInsets);
    const QSizeF image = imageSize();
    // The title is cut to the room its own rectangle leaves beside the image.
    const double room = std::max(0.0, titleArea.width() - image.width());
    // Example: a 100-wide title area and a 30-wide image leave a room of 70. A title measuring 90
    // is cut to 70, together is 100, and centred it starts at the area's left, with the title at
    // left + 30. With no room the title is empty.
    QSizeF title = room > 0 ? titleSize(room) : QSizeF();
    title.setWidth(std::min(title.width(), room));
    const double together = image.width() + title.width();

    // Where the image and the title start, side by side, when both are aligned in area.
    const auto start = [&](const QRectF& area) {
        if (m_contentAlignment & Qt::AlignLeft)
            return area.left();
        if (m_contentAlignment & Qt::AlignRight)
            return area.right() - together;
        return area.left() + (area.width() - together) / 2;
    };

    if (imageRect) {
        *imageRect = QRectF();
        if (!image.isEmpty()) {
            // At its own size in its place beside the title; scaled down (never up) to its
            // rectangle where larger, about the same centre, and kept inside that rectangle.
            const QRectF place(start(imageArea), imageArea.center().y() - image.height() / 2, image.width(),
                               image.height());
            // boundedTo only shrinks. A 40 by 40 image in a 20 by 30 area becomes 20 by 20,
            // centred where it would stand at full size.
            const QSizeF drawn = image.scaled(image.boundedTo(imageArea.size()), Qt::KeepAspectRatio);
            QRectF r(QPointF(), drawn);
            r.moveCenter(place.center());
            r.moveLeft(keepWithin(r.left(), r.width(), imageArea.left(), imageArea.right()));
            r.moveTop(keepWithin(r.top(), r.height(), imageArea.top(), imageArea.bottom()));
            *imageRect = r;
        }
    }
    // The title starts where the pair starts in the title area plus the image's width, so the two
    // stand side by side even when their areas differ.
    if (titleRect)
        *titleRect = title.isEmpty() ? QRectF()
                                     : QRectF(start(titleArea) + image.width(),
                                              titleArea.center().y() - title.height() / 2, title.width(), title.height());
}

QRectF Button::titleRect() const
{
    QRectF r;
    layoutContent(nullptr, &r);
    return r;
}

QRectF Button::imageRect() const
{
    QRectF r;
    layoutContent(&r, nullptr);
    return r;
}

QString Button::displayedTitle() const
{
    return titleIn(titleRect());
}

QString Button::titleIn(const QRectF& area) const
{
    if (area.isEmpty())
        return {};
    // Half a point of slack keeps a title that just fits its rectangle from being elided.
    return QFontMetricsF(m_font).elidedText(shownTitle(area.width()), Qt::ElideMiddle, area.width() + 0.5);
}

QSize Button::sizeHint() const
{
    const QSizeF image = imageSize();
    // With its default room of 0, titleSize() measures the whole title. The title insets are not
    // added here, though widenToContent() adds them.
    const QSizeF text = titleSize();
    return QSizeF(image.width() + text.width() + m_contentInsets.left() + m_contentInsets.right(),
                  std::max(image.height(), text.height()) + m_contentInsets.top() + m_contentInsets.bottom())
        .toSize();
}

void Button::widenToContent()
{
    // The title's rectangle must hold the image's width and the title's.
    const double needed = std::ceil(imageSize().width() + titleSize().width() + m_contentInsets.left()
                                    + m_contentInsets.right() + m_titleInsets.left() + m_titleInsets.right());
    if (needed > width())
        resize(int(needed), height());
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The rounded clip covers only the background colour and image; it is switched off before the
    // image and title are drawn.
    if (m_cornerRadius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(rounded);
    }
    if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)
        painter.fillRect(rect(), m_backgroundColor);
    // Bundled artwork drawn for the window's pixels.
    const qreal ratio = devicePixelRatioF();
    const QPixmap background = Resources::forRatio(currentBackgroundImage(), ratio);
    if (!background.isNull())
        ScaledPicture::draw(painter, QRectF(rect()), background);
    painter.setClipping(false);

    QRectF imageArea;
    QRectF titleArea;
    layoutContent(&imageArea, &titleArea);
    const QPixmap pixmap = Resources::forRatio(currentImage(), ratio);
    if (!pixmap.isNull() && !imageArea.isEmpty())
        ScaledPicture::draw(painter, imageArea, pixmap);
    if (!titleArea.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(currentTitleColor());
        painter.drawText(titleArea, Qt::AlignCenter | Qt::TextSingleLine, titleIn(titleArea));
    }
}

void Button::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // state() reads isEnabled(), so an enable change must repaint to pick up or drop the Disabled
    // look.
    if (event->type() == QEvent::EnabledChange)
        update();
}
