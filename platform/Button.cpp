/*
 * Implements a hand-drawn QAbstractButton. Title, title colour, image and background image are
 * each stored per state bitmask and read for the current state through lookUp's fallbacks.
 * layoutContent places the image and then the title side by side inside the content insets.
 * paintEvent, titleRect and imageRect all use that layout, while sizeHint sums the same parts. A
 * tap runs the stored callback.
 */
#include "Button.h"

#include "Label.h"
#include "Resources.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

Button::Button(QWidget* parent)
    : QAbstractButton(parent)
    , m_font(Label::systemFont(15))
{
    // No keyboard focus: the button is worked only by pointer or touch.
    setFocusPolicy(Qt::NoFocus);
    // The Normal title colour starts as white.
    m_titleColors.insert(Normal, Qt::white);
    // The action is copied before it runs, so an action that calls setTapAction on this button
    // does not destroy the function object while it is executing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_tapAction) {
            auto action = m_tapAction;
            action();
        }
    });
    // Repainting on press and release makes the Highlighted look appear and disappear at once.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

Button::~Button() = default;

void Button::setTitle(const QString& title, unsigned state)
{
    // A null title removes the state's entry so that the state falls back; an empty but non-null
    // title is stored and shows no title in that state.
    if (title.isNull())
        m_titles.remove(state);
    else
        m_titles.insert(state, title);
    // Only the Normal title is mirrored into QAbstractButton's text.
    if (state == Normal)
        QAbstractButton::setText(title);
    update();
    updateGeometry();
}

QString Button::title(unsigned state) const
{
    return m_titles.value(state);
}

void Button::setTitleColor(const QColor& color, unsigned state)
{
    // An invalid colour removes the entry; currentTitleColor then falls back through the other
    // states and finally to white.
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
    // The flags combine: a pressed, selected button reads Highlighted | Selected.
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
    // The lookup order is the exact combined state, then Selected alone, then Disabled alone, then
    // Highlighted alone (only when not selected), then Normal; if none is found the result is a
    // default value. A disabled, selected button with entries for Selected and Disabled uses the
    // Selected one.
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
    // A selected button that is pressed keeps its Selected look instead of taking the Highlighted
    // one.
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
    // The result is white when no state on the lookup path, Normal included, has a valid colour.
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
    // Vertical bits are dropped: the content is always centred vertically on content.center().y().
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

QSizeF Button::titleSize() const
{
    const QString title = currentTitle();
    if (title.isEmpty())
        return {};
    const QFontMetricsF metrics(m_font);
    // Both sizes are rounded up to whole pixels, so a title that is measured fits within its own
    // box.
    return QSizeF(std::ceil(metrics.horizontalAdvance(title)), std::ceil(metrics.height()));
}

void Button::layoutContent(QRectF* imageRect, QRectF* titleRect) const
{
    // Example: a 100-wide button with no insets, a 30-wide image and a 90-wide title gives room =
    // 70, so the title shrinks to 70, total = 100, and x = 0 even when centred. The image then
    // spans 0 to 30 and the title 30 to 100, and paintEvent elides the title to fit.
    const QRectF content = QRectF(rect()).marginsRemoved(m_contentInsets);
    const QPixmap pixmap = currentImage();
    // Sizes are in device-independent pixels: a 60 by 60 pixmap with ratio 2 takes 30 by 30.
    const QSizeF imageSize = pixmap.isNull() ? QSizeF() : QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    QSizeF textSize = titleSize();
    // The title gives way to the image when both do not fit.
    const double room = content.width() - imageSize.width();
    if (textSize.width() > room)
        textSize.setWidth(std::max(0.0, room));
    const double total = imageSize.width() + textSize.width();
    // Centred by default; AlignLeft or AlignRight pin the block to that edge, and any other
    // horizontal flag centres it.
    double x = content.left() + (content.width() - total) / 2;
    if (m_contentAlignment & Qt::AlignLeft)
        x = content.left();
    else if (m_contentAlignment & Qt::AlignRight)
        x = content.right() - total;
    const double cy = content.center().y();
    // Edge insets move a rect by half their difference without resizing it: left 10 and right 0
    // move it 5 to the right.
    const auto shift = [](const QRectF& r, const QMarginsF& m) {
        return r.translated((m.left() - m.right()) / 2, (m.top() - m.bottom()) / 2);
    };
    // A missing image or title yields a null rect, which paintEvent skips.
    if (imageRect)
        *imageRect = imageSize.isEmpty()
            ? QRectF()
            : shift(QRectF(x, cy - imageSize.height() / 2, imageSize.width(), imageSize.height()), m_imageInsets);
    if (titleRect)
        *titleRect = textSize.isEmpty()
            ? QRectF()
            : shift(QRectF(x + imageSize.width(), cy - textSize.height() / 2, textSize.width(), textSize.height()),
                    m_titleInsets);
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

QSize Button::sizeHint() const
{
    const QPixmap pixmap = currentImage();
    const QSizeF imageSize = pixmap.isNull() ? QSizeF() : QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QSizeF text = titleSize();
    // The hint adds only the content insets; image and title edge insets move the parts without
    // growing the hint.
    return QSizeF(imageSize.width() + text.width() + m_contentInsets.left() + m_contentInsets.right(),
                  std::max(imageSize.height(), text.height()) + m_contentInsets.top() + m_contentInsets.bottom())
        .toSize();
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The rounded clip applies to the background colour and background image only; clipping is
    // switched off before the image and title are drawn.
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
        painter.drawPixmap(QRectF(rect()), background, QRectF(background.rect()));
    painter.setClipping(false);

    QRectF imageArea;
    QRectF titleArea;
    layoutContent(&imageArea, &titleArea);
    const QPixmap pixmap = Resources::forRatio(currentImage(), ratio);
    if (!pixmap.isNull() && !imageArea.isEmpty())
        painter.drawPixmap(imageArea, pixmap, QRectF(pixmap.rect()));
    const QString title = currentTitle();
    if (!title.isEmpty() && !titleArea.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(currentTitleColor());
        const QFontMetricsF metrics(m_font);
        // The title is elided in the middle to fit its rect; the extra half pixel gives a small
        // tolerance, so a title whose measured width matches the rect is not elided over
        // fractions.
        painter.drawText(titleArea, Qt::AlignCenter | Qt::TextSingleLine,
                         metrics.elidedText(title, Qt::ElideMiddle, titleArea.width() + 0.5));
    }
}

void Button::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Enabling or disabling flips the Disabled bit of state(), so the button repaints.
    if (event->type() == QEvent::EnabledChange)
        update();
}
