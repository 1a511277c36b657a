/*
 * Builds a scrolling container on QScroller. The scroller's gesture drives an offset that moves a
 * single content widget. On top of that the view adds insets, paging, a bounce policy, wheel
 * scrolling, animated offsets and fading indicators. Every offset change goes through applyOffset,
 * which moves the content view, updates the indicators, calls visibleRectChanged and emits
 * didScroll. Scroller states become drag and deceleration flags and notifications. ScrollPrepare
 * events hand the scroller its offset range, and that range is resent during an active gesture
 * when the size, inset or content changes. Presses reach subclasses as content points and end as
 * taps or are cancelled.
 */
#include "lists/ScrollView.h"

#include "time/Animation.h"
#include "time/Timer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 scrollAnimationMs = 300;
constexpr qint64 indicatorHideDelayMs = 500;
constexpr double indicatorThickness = 2.5;
constexpr double indicatorInset = 1.0;
constexpr double indicatorMinimumLength = 7.0;
// Points moved per wheel notch (120 units of angle).
constexpr double wheelStep = 60.0;

// Indicators are plain translucent widgets that ignore the mouse and start hidden;
// updateIndicators places and shows them.
QWidget* makeIndicator(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 90));
    bar->setPalette(palette);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->hide();
    return bar;
}

} // namespace

ScrollView::ScrollView(QWidget* parent)
    : View(parent)
    , m_contentView(new QWidget(this))
    , m_horizontalIndicator(makeIndicator(this))
    , m_verticalIndicator(makeIndicator(this))
{
    m_contentView->setObjectName(QStringLiteral("scrollContent"));
    // Left-button drags become kinetic gestures, delivered to event() as ScrollPrepare and Scroll
    // events.
    QScroller::grabGesture(this, QScroller::LeftMouseButtonGesture);
    connect(scroller(), &QScroller::stateChanged, this,
            [this](QScroller::State state) { scrollerStateChanged(int(state)); });
    updateScrollerProperties();
    updateContentGeometry();
}

ScrollView::~ScrollView()
{
    QScroller::ungrabGesture(this);
}

QScroller* ScrollView::scroller() const
{
    return QScroller::scroller(const_cast<ScrollView*>(this));
}

void ScrollView::setContentSize(const QSizeF& size)
{
    // Negative sizes are treated as zero.
    const QSizeF sane(std::max(0.0, size.width()), std::max(0.0, size.height()));
    if (sane == m_contentSize)
        return;
    m_contentSize = sane;
    updateContentGeometry();
    updateIndicators();
    // Without a resend, a gesture in progress would keep the old range; resending asks for a new
    // ScrollPrepare.
    if (scroller()->state() != QScroller::Inactive)
        scroller()->resendPrepareEvent();
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    // A running animation or gesture is stopped first so it cannot overwrite the new offset.
    cancelAnimation();
    if (m_dragging || m_decelerating)
        scroller()->stop();
    // An animated call to the current offset ends at once but still emits
    // didEndScrollingAnimation.
    if (!animated || offset == m_contentOffset) {
        applyOffset(offset);
        if (animated)
            emit didEndScrollingAnimation();
        return;
    }
    const QPointF from = m_contentOffset;
    // Interpolates linearly between the two offsets on an ease-in-out timing, and reports the end
    // only when the animation finished.
    m_animation = Animation::run(
        this, scrollAnimationMs,
        [this, from, offset](double t) { applyOffset(from + (offset - from) * t); },
        [this](bool finished) {
            if (finished)
                emit didEndScrollingAnimation();
        },
        Animation::Curve::EaseInOut);
}

void ScrollView::setContentInset(const QMarginsF& inset)
{
    if (inset == m_contentInset)
        return;
    m_contentInset = inset;
    updateSnapPositions();
    updateIndicators();
    if (scroller()->state() != QScroller::Inactive)
        scroller()->resendPrepareEvent();
}

QPointF ScrollView::minimumContentOffset() const
{
    // Insets let the offset go negative: a top inset of 44 allows an offset of -44, which shows 44
    // points above the content.
    return {-m_contentInset.left(), -m_contentInset.top()};
}

QPointF ScrollView::maximumContentOffset() const
{
    const QPointF minimum = minimumContentOffset();
    // Example: a content height of 1000, a bottom inset of 20 and a view height of 600 give 420.
    // Content shorter than the view falls back to the minimum, so the range never inverts.
    return {std::max(m_contentSize.width() + m_contentInset.right() - width(), minimum.x()),
            std::max(m_contentSize.height() + m_contentInset.bottom() - height(), minimum.y())};
}

QPointF ScrollView::clampedContentOffset(const QPointF& offset) const
{
    const QPointF minimum = minimumContentOffset();
    const QPointF maximum = maximumContentOffset();
    return {std::clamp(offset.x(), minimum.x(), maximum.x()),
            std::clamp(offset.y(), minimum.y(), maximum.y())};
}

QRectF ScrollView::visibleRect() const
{
    return QRectF(m_contentOffset, QSizeF(size()));
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated)
{
    const QRectF visible = visibleRect();
    QPointF target = m_contentOffset;
    // Makes the smallest move. When the rect is larger than the view, the left or top edge wins
    // because it is checked second.
    if (rect.right() > visible.right())
        target.setX(rect.right() - visible.width());
    if (rect.left() < target.x())
        target.setX(rect.left());
    if (rect.bottom() > visible.bottom())
        target.setY(rect.bottom() - visible.height());
    if (rect.top() < target.y())
        target.setY(rect.top());
    setContentOffset(clampedContentOffset(target), animated);
}

void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    // Disabling during a gesture stops the scroller; later gestures are refused in event().
    if (!enabled && (m_dragging || m_decelerating))
        scroller()->stop();
}

void ScrollView::setPagingEnabled(bool enabled)
{
    m_pagingEnabled = enabled;
    updateSnapPositions();
}

void ScrollView::setBounces(bool bounces)
{
    m_bounces = bounces;
    updateScrollerProperties();
}

void ScrollView::setAlwaysBounceVertical(bool on)
{
    m_alwaysBounceVertical = on;
    updateScrollerProperties();
}

void ScrollView::setAlwaysBounceHorizontal(bool on)
{
    m_alwaysBounceHorizontal = on;
    updateScrollerProperties();
}

void ScrollView::setDecelerationRate(DecelerationRate rate)
{
    m_decelerationRate = rate;
    updateScrollerProperties();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows)
{
    m_showsHorizontalIndicator = shows;
    updateIndicators();
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    m_showsVerticalIndicator = shows;
    updateIndicators();
}

void ScrollView::stopScrolling()
{
    cancelAnimation();
    if (scroller()->state() != QScroller::Inactive)
        scroller()->stop();
}

void ScrollView::pressBegan(const QPointF&) {}

void ScrollView::pressEnded(const QPointF&, bool) {}

void ScrollView::pressCancelled() {}

bool ScrollView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ScrollPrepare: {
        auto* prepare = static_cast<QScrollPrepareEvent*>(event);
        // Ignoring the prepare event refuses the gesture, so no scrolling starts.
        if (!m_scrollEnabled || !isEnabled()) {
            prepare->ignore();
            return true;
        }
        const QPointF minimum = minimumContentOffset();
        const QPointF maximum = maximumContentOffset();
        // An axis can move when the content is longer than the view, or when always-bounce is on
        // with bouncing, which lets short content be pulled and spring back.
        const bool canMoveX = maximum.x() > minimum.x() || (m_bounces && m_alwaysBounceHorizontal);
        const bool canMoveY = maximum.y() > minimum.y() || (m_bounces && m_alwaysBounceVertical);
        if (!canMoveX && !canMoveY) {
            prepare->ignore(); // nothing to move: a scroll view around this one may take the drag
            return true;
        }
        cancelAnimation();
        prepare->setViewportSize(QSizeF(size()));
        prepare->setContentPosRange(QRectF(minimum, maximum));
        // The gesture starts from the current offset clamped into the range, so an offset left
        // outside it does not start the gesture there.
        prepare->setContentPos(clampedContentOffset(m_contentOffset));
        prepare->accept();
        return true;
    }
    case QEvent::Scroll: {
        auto* scroll = static_cast<QScrollEvent*>(event);
        // The overshoot distance is added, so a bounce shows as an offset outside the range.
        applyOffset(scroll->contentPos() + scroll->overshootDistance());
        showIndicators();
        return true;
    }
    default:
        return View::event(event);
    }
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    updateContentGeometry();
    updateSnapPositions();
    updateIndicators();
    if (scroller()->state() != QScroller::Inactive)
        scroller()->resendPrepareEvent();
    // A resize changes the visible rect without changing the offset, so subclasses are told here
    // as well.
    visibleRectChanged();
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    if (!m_scrollEnabled || !m_scrollsWithWheel) {
        event->ignore();
        return;
    }
    const QPointF minimum = minimumContentOffset();
    const QPointF maximum = maximumContentOffset();
    const bool canScrollX = maximum.x() > minimum.x();
    const bool canScrollY = maximum.y() > minimum.y();

    // Pixel deltas are used as they are. Otherwise each 120 units of angle move 60 points.
    QPointF delta = event->pixelDelta().isNull()
                        ? QPointF(event->angleDelta()) / 120.0 * wheelStep
                        : QPointF(event->pixelDelta());
    // A plain wheel turns a sideways-only list sideways.
    if (!canScrollY && canScrollX && qFuzzyIsNull(delta.x()))
        delta = QPointF(delta.y(), 0);

    if (m_pagingEnabled) {
        const bool horizontal = canScrollX && !canScrollY;
        // Small deltas are summed until they reach one wheel step; then a full page is moved and
        // the sum is cleared.
        m_wheelRemainder += horizontal ? delta.x() : delta.y();
        if (std::abs(m_wheelRemainder) < wheelStep) {
            event->accept();
            return;
        }
        // A positive delta scrolls back, toward the previous page.
        const int direction = m_wheelRemainder > 0 ? -1 : 1;
        m_wheelRemainder = 0;
        const double page = horizontal ? width() : height();
        if (page <= 0) {
            event->ignore();
            return;
        }
        QPointF target = m_contentOffset;
        // Rounds to the nearest page boundary counted from the minimum offset, then steps one
        // page. Example: an offset of 610 in a 300-high view with a minimum of 0 rounds to page 2,
        // and a notch forward targets 900, then clamped.
        if (horizontal)
            target.setX((std::round((m_contentOffset.x() - minimum.x()) / page) + direction) * page
                        + minimum.x());
        else
            target.setY((std::round((m_contentOffset.y() - minimum.y()) / page) + direction) * page
                        + minimum.y());
        target = clampedContentOffset(target);
        if (target == m_contentOffset) {
            event->ignore();
            return;
        }
        cancelAnimation();
        showIndicators();
        const QPointF from = m_contentOffset;
        // Marked as decelerating during the page animation, so the hide timer holds off and the
        // move reads as deceleration.
        m_decelerating = true;
        m_animation = Animation::run(
            this, scrollAnimationMs,
            [this, from, target](double t) { applyOffset(from + (target - from) * t); },
            [this](bool finished) {
                m_decelerating = false;
                if (!finished)
                    return; // replaced by another move
                hideIndicatorsLater();
                emit didEndDecelerating();
            },
            Animation::Curve::EaseOut);
        event->accept();
        return;
    }

    // Subtracting the delta means a positive wheel delta moves the offset toward the top or left.
    const QPointF target = clampedContentOffset(m_contentOffset - delta);
    if (target == m_contentOffset) {
        event->ignore(); // at the end: a scroll view around this one may move instead
        return;
    }
    cancelAnimation();
    applyOffset(target);
    showIndicators();
    hideIndicatorsLater();
    event->accept();
}

void ScrollView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        View::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressPoint = event->position();
    // Subclasses get the press at once, in content coordinates, because the scroller's press delay
    // is zero.
    pressBegan(contentPointAt(event->position()));
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed
        && (event->position() - m_pressPoint).manhattanLength() > QApplication::startDragDistance()) {
        m_pressed = false;
        pressCancelled();
    }
    event->accept();
}

void ScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        View::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    // A tap needs the release to be inside the view and within the drag distance of the press.
    const bool tapped =
        rect().contains(event->position().toPoint())
        && (event->position() - m_pressPoint).manhattanLength() <= QApplication::startDragDistance();
    const QPointF contentPoint = contentPointAt(event->position());
    pressEnded(contentPoint, tapped);
    event->accept();
    if (tapped)
        emit didTap(contentPoint);
}

void ScrollView::applyOffset(const QPointF& offset)
{
    // An equal offset does nothing, so didScroll fires only on real changes.
    if (offset == m_contentOffset)
        return;
    m_contentOffset = offset;
    updateContentGeometry();
    updateIndicators();
    visibleRectChanged();
    emit didScroll();
}

void ScrollView::updateContentGeometry()
{
    // The content view covers the content and every part of the view the offset can show, so
    // children placed past the content size (a zero content width, say) still show.
    const double width = std::max(m_contentSize.width(), this->width() + std::max(0.0, m_contentOffset.x()));
    const double height =
        std::max(m_contentSize.height(), this->height() + std::max(0.0, m_contentOffset.y()));
    // The widget position is rounded to whole pixels and its size rounded up, so the content is
    // not clipped.
    const QRect geometry(-qRound(m_contentOffset.x()), -qRound(m_contentOffset.y()),
                         int(std::ceil(width)), int(std::ceil(height)));
    if (m_contentView->geometry() != geometry)
        m_contentView->setGeometry(geometry);
}

void ScrollView::updateScrollerProperties()
{
    QScrollerProperties properties = scroller()->scrollerProperties();
    // Presses reach the content at once; a drag that starts later takes them away.
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.0);
    properties.setScrollMetric(QScrollerProperties::FrameRate,
                               QVariant::fromValue(QScrollerProperties::Fps60));
    // With bouncing off, overshoot is off on both axes. Otherwise always-bounce allows overshoot
    // even when the content fits.
    const auto policy = [this](bool always) {
        if (!m_bounces)
            return QScrollerProperties::OvershootAlwaysOff;
        return always ? QScrollerProperties::OvershootAlwaysOn
                      : QScrollerProperties::OvershootWhenScrollable;
    };
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(policy(m_alwaysBounceHorizontal)));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(policy(m_alwaysBounceVertical)));
    properties.setScrollMetric(QScrollerProperties::DecelerationFactor,
                               m_decelerationRate == DecelerationRate::Fast ? 0.4 : 0.125);
    scroller()->setScrollerProperties(properties);
}

void ScrollView::updateSnapPositions()
{
    // Paging snaps every view width and height from the minimum offset. A zero size would give no
    // step, so snapping is cleared then.
    if (m_pagingEnabled && width() > 0 && height() > 0) {
        scroller()->setSnapPositionsX(minimumContentOffset().x(), width());
        scroller()->setSnapPositionsY(minimumContentOffset().y(), height());
    } else {
        scroller()->setSnapPositionsX(QList<qreal>());
        scroller()->setSnapPositionsY(QList<qreal>());
    }
}

void ScrollView::scrollerStateChanged(int state)
{
    // The previous state tells which phase just ended: leaving Dragging ends a drag, and leaving
    // Scrolling ends a deceleration.
    const int previous = m_scrollerState;
    m_scrollerState = state;
    switch (QScroller::State(state)) {
    case QScroller::Dragging:
        // A drag that begins takes the press away from the content.
        if (m_pressed) {
            m_pressed = false;
            pressCancelled();
        }
        m_decelerating = false;
        m_dragging = true;
        showIndicators();
        emit willBeginDragging();
        break;
    case QScroller::Scrolling:
        if (previous == QScroller::Dragging) {
            m_dragging = false;
            // true means the content keeps moving after the finger lifts.
            emit didEndDragging(true);
        }
        m_decelerating = true;
        emit willBeginDecelerating();
        break;
    case QScroller::Inactive:
        if (previous == QScroller::Dragging) {
            m_dragging = false;
            hideIndicatorsLater();
            emit didEndDragging(false);
        } else if (previous == QScroller::Scrolling) {
            m_decelerating = false;
            hideIndicatorsLater();
            emit didEndDecelerating();
        }
        break;
    case QScroller::Pressed:
        break;
    }
}

void ScrollView::cancelAnimation()
{
    if (m_animation) {
        Animation* animation = m_animation;
        m_animation = nullptr;
        animation->stop(false);
    }
}

void ScrollView::showIndicators()
{
    // Bumping the generation voids any pending hide timer, so the indicators stay while scrolling
    // goes on.
    ++m_indicatorGeneration;
    m_horizontalIndicator->setProperty("active", true);
    m_verticalIndicator->setProperty("active", true);
    updateIndicators();
}

void ScrollView::hideIndicatorsLater()
{
    const int generation = ++m_indicatorGeneration;
    after(indicatorHideDelayMs, this, [this, generation] {
        // Only the latest request hides the indicators, and never during a drag or a deceleration.
        if (generation != m_indicatorGeneration || m_dragging || m_decelerating)
            return;
        m_horizontalIndicator->setProperty("active", false);
        m_verticalIndicator->setProperty("active", false);
        updateIndicators();
    });
}

void ScrollView::updateIndicators()
{
    const auto place = [this](QWidget* bar, bool shows, bool vertical) {
        const double viewLength = vertical ? height() : width();
        const double contentLength = (vertical ? m_contentSize.height() : m_contentSize.width())
                                     + (vertical ? m_contentInset.top() + m_contentInset.bottom()
                                                 : m_contentInset.left() + m_contentInset.right());
        const double minimum = vertical ? minimumContentOffset().y() : minimumContentOffset().x();
        const double maximum = vertical ? maximumContentOffset().y() : maximumContentOffset().x();
        // Hidden when turned off, when not active, or when the content with its insets fits the
        // view.
        if (!shows || !bar->property("active").toBool() || contentLength <= viewLength
            || viewLength <= 0 || maximum <= minimum) {
            bar->hide();
            return;
        }
        const double track = viewLength - 2 * indicatorInset - indicatorThickness;
        const double offset = vertical ? m_contentOffset.y() : m_contentOffset.x();
        // Length follows the visible fraction, with a 7-point minimum. Example: a 600-high view
        // has a track of 595.5, so 2000 of content gives about 178.6.
        double length = std::max(indicatorMinimumLength, track * viewLength / contentLength);
        double position = (offset - minimum) / (maximum - minimum) * (track - length);
        // Past the ends the bar shortens, as if pressed against the edge.
        if (position < 0) {
            // Example: a position of -30 on a 178-point bar shortens it to 148 at the very start.
            length = std::max(indicatorMinimumLength, length + position);
            position = 0;
        } else if (position + length > track) {
            length = std::max(indicatorMinimumLength, track - position);
            position = track - length;
        }
        // The bar hugs the far edge: the right side for the vertical bar, the bottom for the
        // horizontal one.
        const double across = (vertical ? width() : height()) - indicatorThickness - indicatorInset;
        const QRectF frame = vertical ? QRectF(across, indicatorInset + position, indicatorThickness, length)
                                      : QRectF(indicatorInset + position, across, length, indicatorThickness);
        bar->setGeometry(frame.toRect());
        bar->show();
        bar->raise();
    };
    place(m_verticalIndicator, m_showsVerticalIndicator, true);
    place(m_horizontalIndicator, m_showsHorizontalIndicator, false);
}

QPointF ScrollView::contentPointAt(const QPointF& viewPoint) const
{
    // Adding the offset turns a point in view coordinates into a point in content coordinates.
    return viewPoint + m_contentOffset;
}
