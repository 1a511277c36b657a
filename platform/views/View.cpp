/*
 * Implements View's layer-like geometry and drawing on a plain widget. Geometry setters store
 * size, position, anchor and transform, then applyGeometry turns the transformed frame into
 * whole-point widget geometry and records it in m_appliedGeometry. moveEvent and resizeEvent
 * compare against that record to tell outside geometry changes from the view's own. Painting goes
 * through paintLayer, which maps bounds into the widget with boundsToWidget and draws either the
 * background and content, or only the border when called from the BorderLayer child kept above the
 * other children. animate records State before and after the caller's changes and interpolates
 * only the values that differ.
 */
#include "views/View.h"

#include "time/Animation.h"

#include <QChildEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
// Keeps rounding noise from widening the widget by a point: an edge at 9.9999999 floors to 10, not
// 9.
constexpr double epsilon = 1e-6;

bool sameSize(const QSizeF& a, const QSizeF& b)
{
    // qFuzzyCompare is relative and never matches 0 against a tiny value; shifting both sides by 1
    // makes 0 and 1e-13 compare equal.
    return qFuzzyCompare(a.width() + 1, b.width() + 1) && qFuzzyCompare(a.height() + 1, b.height() + 1);
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    return qFuzzyCompare(a.x() + 1, b.x() + 1) && qFuzzyCompare(a.y() + 1, b.y() + 1);
}

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    // A clear (invalid) colour blends as transparent black, so half-way from clear to opaque red
    // is (0.5, 0, 0, 0.5).
    const QColor from = a.isValid() ? a : QColor(0, 0, 0, 0);
    const QColor to = b.isValid() ? b : QColor(0, 0, 0, 0);
    return QColor::fromRgbF(float(lerp(from.redF(), to.redF(), t)), float(lerp(from.greenF(), to.greenF(), t)),
                            float(lerp(from.blueF(), to.blueF(), t)), float(lerp(from.alphaF(), to.alphaF(), t)));
}
} // namespace

// The border sits above the view's children, as a layer border does.
class View::BorderLayer : public QWidget
{
public:
    explicit BorderLayer(View* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // Clicks pass through the border to the view and its children beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setObjectName(QStringLiteral("borderLayer"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Draws only the border, through the owner's transform, opacity and mask.
        m_owner->paintLayer(painter, true);
    }

private:
    View* m_owner;
};

View::View(QWidget* parent)
    : QWidget(parent)
{
    // Takes the widget's existing geometry as an untransformed frame; with the default anchor a
    // 100 by 40 widget at (0, 0) gets position (50, 20). Recording the geometry makes later events
    // for it count as the view's own.
    m_size = size();
    m_position = QPointF(pos()) + QPointF(m_anchor.x() * m_size.width(), m_anchor.y() * m_size.height());
    m_appliedGeometry = geometry();
}

View::View(const QRectF& frame, QWidget* parent)
    : View(parent)
{
    setFrame(frame);
}

View::~View() = default;

// --- looks ---

void View::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void View::setCornerRadius(double radius)
{
    m_cornerRadius = std::max(0.0, radius);
    update();
    updateBorderLayer();
}

void View::setBorderWidth(double width)
{
    m_borderWidth = std::max(0.0, width);
    updateBorderLayer();
}

void View::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    updateBorderLayer();
}

void View::setOpacity(double opacity)
{
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
    updateBorderLayer();
}

void View::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    update();
}

void View::setUserInteractionEnabled(bool enabled)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

bool View::isUserInteractionEnabled() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void View::setGradientMask(const QPointF& startUnit, const QPointF& endUnit, const QGradientStops& stops)
{
    m_mask = GradientMask{startUnit, endUnit, stops};
    update();
    updateBorderLayer();
}

void View::clearGradientMask()
{
    m_mask.reset();
    update();
    updateBorderLayer();
}

void View::updateBorderLayer()
{
    // The layer exists only while the border would show; deleting it nulls the QPointer, so a
    // later visible border creates a fresh layer sized to the view.
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        if (!m_borderLayer) {
            m_borderLayer = new BorderLayer(this);
            m_borderLayer->setGeometry(rect());
            m_borderLayer->show();
        }
        // Raised on each change so it stays above children added since.
        m_borderLayer->raise();
        m_borderLayer->update();
    } else if (m_borderLayer) {
        delete m_borderLayer.data();
    }
}

// --- geometry ---

QTransform View::transform() const
{
    QTransform t;
    t.rotateRadians(m_rotation);
    // Each QTransform call applies to points before the ones already made, so points are scaled
    // first, then rotated.
    t.scale(m_scaleX, m_scaleY);
    return t;
}

QPointF View::mapBoundsToParent(const QPointF& point) const
{
    const QPointF anchorOffset(m_anchor.x() * m_size.width(), m_anchor.y() * m_size.height());
    // With anchor (0.5, 0.5) and size 100 by 40, the bounds point (50, 20) lands exactly on the
    // position.
    return transform().map(point - anchorOffset) + m_position;
}

QRectF View::frame() const
{
    const QPointF anchorOffset(m_anchor.x() * m_size.width(), m_anchor.y() * m_size.height());
    const QTransform t = QTransform::fromTranslate(-anchorOffset.x(), -anchorOffset.y()) * transform()
        * QTransform::fromTranslate(m_position.x(), m_position.y());
    // The bounding box of the transformed rect: a 100 by 40 view turned 90 degrees has a 40 by 100
    // frame.
    return t.mapRect(bounds());
}

void View::setFrame(const QRectF& frame)
{
    m_size = QSizeF(std::max(0.0, frame.width()), std::max(0.0, frame.height()));
    // Frame (10, 20, 100, 40) with the default anchor gives position (60, 40).
    m_position = frame.topLeft() + QPointF(m_anchor.x() * m_size.width(), m_anchor.y() * m_size.height());
    applyGeometry();
}

void View::setBoundsSize(const QSizeF& size)
{
    m_size = QSizeF(std::max(0.0, size.width()), std::max(0.0, size.height()));
    applyGeometry();
}

void View::setPosition(const QPointF& position)
{
    m_position = position;
    applyGeometry();
}

QPointF View::center() const
{
    // Anchor (0, 0), size 100 by 40 and position (10, 20) give centre (60, 40).
    return m_position + QPointF((0.5 - m_anchor.x()) * m_size.width(), (0.5 - m_anchor.y()) * m_size.height());
}

void View::setCenter(const QPointF& center)
{
    setPosition(center - QPointF((0.5 - m_anchor.x()) * m_size.width(), (0.5 - m_anchor.y()) * m_size.height()));
}

void View::setAnchorPoint(const QPointF& unitPoint)
{
    m_anchor = unitPoint;
    applyGeometry();
}

void View::moveAnchorPointKeepingPlace(const QPointF& unitPoint)
{
    const QTransform t = transform();
    const QPointF oldPoint(m_anchor.x() * m_size.width(), m_anchor.y() * m_size.height());
    const QPointF newPoint(unitPoint.x() * m_size.width(), unitPoint.y() * m_size.height());
    // Untransformed, size 100 by 40, anchor (0.5, 0.5) to (1, 1): the position moves by (50, 20),
    // so the bounds stay put.
    m_position += t.map(newPoint) - t.map(oldPoint);
    m_anchor = unitPoint;
    applyGeometry();
}

void View::setRotation(double radians)
{
    m_rotation = radians;
    applyGeometry();
}

void View::setScale(double sx, double sy)
{
    m_scaleX = sx;
    m_scaleY = sy;
    applyGeometry();
}

void View::applyGeometry()
{
    const QRectF r = frame();
    // Frame (10.3, 5.7, 20, 10) gives the widget rectangle (10, 5, 21, 11), covering every
    // fractional edge.
    const int left = int(std::floor(r.left() + epsilon));
    const int top = int(std::floor(r.top() + epsilon));
    const int right = int(std::ceil(r.right() - epsilon));
    const int bottom = int(std::ceil(r.bottom() - epsilon));
    const QRect g(left, top, std::max(0, right - left), std::max(0, bottom - top));
    // Marks the move and resize events that setGeometry sends now as the view's own, so they keep
    // the transform.
    m_applying = true;
    m_appliedGeometry = g;
    setGeometry(g);
    m_applying = false;
    update();
    if (m_borderLayer)
        m_borderLayer->update();
}

QTransform View::boundsToWidget() const
{
    const QPointF anchorOffset(m_anchor.x() * m_size.width(), m_anchor.y() * m_size.height());
    // origin is the anchor's place inside the widget, so drawing through this transform puts the
    // fractional frame exactly inside the whole-point widget.
    const QPointF origin = m_position - QPointF(m_appliedGeometry.topLeft());
    return QTransform::fromTranslate(-anchorOffset.x(), -anchorOffset.y()) * transform()
        * QTransform::fromTranslate(origin.x(), origin.y());
}

void View::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Geometry equal to the record is the view's own, including events delivered after m_applying
    // was reset.
    if (m_applying || geometry() == m_appliedGeometry)
        return;
    // Moved from outside: the view keeps its size and transform and follows.
    m_position += QPointF(geometry().topLeft() - m_appliedGeometry.topLeft());
    m_appliedGeometry.moveTopLeft(geometry().topLeft());
}

void View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_borderLayer)
        m_borderLayer->setGeometry(rect());
    if (m_applying || geometry() == m_appliedGeometry)
        return;
    // Resized from outside: a new untransformed frame.
    const QRect g = geometry();
    // A new outside rectangle can only be read as an untransformed frame, so rotation and scale
    // are dropped.
    m_rotation = 0;
    m_scaleX = m_scaleY = 1;
    m_size = g.size();
    m_position = QPointF(g.topLeft()) + QPointF(m_anchor.x() * m_size.width(), m_anchor.y() * m_size.height());
    m_appliedGeometry = g;
}

void View::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // Keeps the border above children added or polished after it.
    if (m_borderLayer && event->child() != m_borderLayer
        && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished))
        m_borderLayer->raise();
}

// --- drawing ---

void View::drawContent(QPainter&, const QRectF&)
{
}

void View::paintEvent(QPaintEvent*)
{
    // A view that would draw nothing gets no painter: such views lie over the video, which is
    // painted many times a second.
    if (m_size.isEmpty() || m_opacity <= 0 ||
        (!hasContent() && !(m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)))
        return;
    QPainter painter(this);
    paintLayer(painter, false);
}

void View::paintLayer(QPainter& painter, bool border)
{
    if (m_size.isEmpty() || m_opacity <= 0)
        return;
    const QRectF b = bounds();
    const auto draw = [this, border, &b](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        QPainterPath shape;
        if (m_cornerRadius > 0)
            shape.addRoundedRect(b, m_cornerRadius, m_cornerRadius);
        else
            shape.addRect(b);
        if (border) {
            // Stroking half the width inside keeps the border within the bounds: width 4 and
            // radius 10 draw inset by 2 with radius 8.
            const double inset = m_borderWidth / 2;
            const QRectF r = b.adjusted(inset, inset, -inset, -inset);
            const double radius = std::max(0.0, m_cornerRadius - inset);
            p.setPen(QPen(m_borderColor, m_borderWidth));
            p.setBrush(Qt::NoBrush);
            if (radius > 0)
                p.drawRoundedRect(r, radius, radius);
            else
                p.drawRect(r);
            return;
        }
        if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)
            p.fillPath(shape, m_backgroundColor);
        // Save and restore keep the clip and drawContent's painter changes from reaching the mask
        // fill that follows.
        p.save();
        if (m_clipsToBounds && m_cornerRadius > 0)
            p.setClipPath(shape, Qt::IntersectClip);
        drawContent(p, b);
        p.restore();
    };

    // Combined with the painter's own transform rather than replacing it.
    painter.setTransform(boundsToWidget(), true);
    painter.setOpacity(m_opacity);
    if (!m_mask) {
        draw(painter);
        return;
    }
    // Draw into a picture of the bounds, multiply it by the gradient's alpha, then put it on screen.
    const double resolution = std::max({1.0, std::abs(m_scaleX), std::abs(m_scaleY)}) * devicePixelRatioF();
    QImage image(std::max(1, int(std::ceil(b.width() * resolution))),
                 std::max(1, int(std::ceil(b.height() * resolution))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Maps bounds points onto image pixels, so draw works in bounds coordinates.
        p.scale(image.width() / b.width(), image.height() / b.height());
        draw(p);
        QLinearGradient gradient(QPointF(m_mask->start.x() * b.width(), m_mask->start.y() * b.height()),
                                 QPointF(m_mask->end.x() * b.width(), m_mask->end.y() * b.height()));
        gradient.setStops(m_mask->stops);
        // DestinationIn keeps each drawn pixel multiplied by the gradient's alpha.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(b, gradient);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Drawn at the bounds through the transform set above; the opacity applies once, here.
    painter.drawImage(b, image);
}

// --- animation ---

View::State View::state() const
{
    return State{m_size, m_position, m_rotation, m_scaleX, m_scaleY, m_opacity, m_backgroundColor};
}

void View::applyState(const State& s)
{
    m_size = s.size;
    m_position = s.position;
    m_rotation = s.rotation;
    m_scaleX = s.scaleX;
    m_scaleY = s.scaleY;
    m_opacity = s.opacity;
    m_backgroundColor = s.background;
    applyGeometry();
    updateBorderLayer();
}

Animation* View::animate(qint64 durationMs, const std::function<void(View&)>& changes,
                         std::function<void(bool)> completion, AnimationCurve curve, qint64 delayMs)
{
    // changes runs on the live view only to learn the target State; the view is then put back at
    // from, and the animation moves it.
    const State from = state();
    if (changes)
        changes(*this);
    const State to = state();
    applyState(from);

    // Only values that differ are animated, so concurrent animations of other values are not
    // overwritten.
    const bool size = !sameSize(from.size, to.size);
    const bool position = !samePoint(from.position, to.position);
    const bool rotation = !qFuzzyCompare(from.rotation + 1, to.rotation + 1);
    const bool scale = !qFuzzyCompare(from.scaleX, to.scaleX) || !qFuzzyCompare(from.scaleY, to.scaleY);
    const bool opacity = !qFuzzyCompare(from.opacity + 1, to.opacity + 1);
    const bool background = from.background != to.background;

    return Animation::run(this, durationMs, [=, this](double t) {
        // Starts from the current state on each step so values owned by other animations keep
        // their latest values.
        State s = state();
        if (size)
            s.size = QSizeF(lerp(from.size.width(), to.size.width(), t), lerp(from.size.height(), to.size.height(), t));
        if (position)
            s.position = QPointF(lerp(from.position.x(), to.position.x(), t), lerp(from.position.y(), to.position.y(), t));
        if (rotation)
            s.rotation = lerp(from.rotation, to.rotation, t);
        if (scale) {
            s.scaleX = lerp(from.scaleX, to.scaleX, t);
            s.scaleY = lerp(from.scaleY, to.scaleY, t);
        }
        if (opacity)
            s.opacity = lerp(from.opacity, to.opacity, t);
        if (background)
            s.background = t >= 1.0 ? to.background : lerpColor(from.background, to.background, t);
        applyState(s);
    }, std::move(completion), curve, delayMs);
}
