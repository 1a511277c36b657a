/*
 * Draws a loading pendulum: five balls in a row, each with a flipped, fading copy below it, all
 * laid out once from the creation size. The two outer balls swing in turn. swing() pivots one ball
 * out and back with two chained animations while its reflection slides sideways. The completion of
 * the return half starts the other side's swing while m_shouldAnimate holds. Taking the view out
 * of its parent tears it down, deleting the running animation and then the view itself.
 */
#include "PendulumView.h"

#include "base/Log.h"
#include "time/Animation.h"
#include "views/Label.h"

#include <QEvent>
#include <QRandomGenerator>

#include <numbers>

PendulumView::PendulumView(const QRectF& frame, const QString& vcType, QWidget* parent)
    : PendulumView(frame, defaultBallColor(), vcType, parent)
{
}

PendulumView::PendulumView(const QRectF& frame, const QColor& ballColor, const QString& vcType, QWidget* parent)
    : View(frame, parent)
    , m_ballColor(ballColor)
    , m_vcType(vcType)
{
    setObjectName(QStringLiteral("PendulumView"));
    // m_offset is how far a reflection slides sideways under its swinging ball.
    m_offset = 32;
    // Every position below is computed from this stored size.
    m_createdSize = frame.size();
    createBalls();
    createReflection();
    m_shouldAnimate = true;
    startAnimating();
}

PendulumView::~PendulumView() = default;

View* PendulumView::ball()
{
    // A 16-point square with corner radius 8 clips to a circle. The colour given here stays on the
    // reflections, while createBalls() replaces it on the balls.
    auto* view = new View(QRectF(0, 0, 16, 16), this);
    view->setBackgroundColor(m_ballColor);
    view->setCornerRadius(8);
    view->setClipsToBounds(true);
    view->show();
    return view;
}

void PendulumView::createBalls()
{
    const double w = m_createdSize.width();
    const double h = m_createdSize.height();
    const double d = m_vcType == QLatin1String("web") ? 64 : 0;
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < 5; ++i) {
        View* view = ball();
        view->setObjectName(QStringLiteral("ball%1").arg(i));
        // Five 16-point balls side by side span 80 points centred on the middle. For width 320 the
        // left edges are 120, 136, 152, 168 and 184.
        view->setFrame(QRectF(w / 2 - 40 + 16 * i, h / 2 - 8 + d, 16, 16));
        // Each ball its own opaque colour, each channel a whole number 0..254 out of 255.
        view->setBackgroundColor(QColor(random->bounded(255), random->bounded(255), random->bounded(255)));
        m_balls.append(view);
    }
    m_leftBall = m_balls.first();
    m_rigthBall = m_balls.last();
}

void PendulumView::createReflection()
{
    const double w = m_createdSize.width();
    const double h = m_createdSize.height();
    const double d = m_vcType == QLatin1String("web") ? 64 : 0;
    for (int i = 0; i < 5; ++i) {
        View* view = ball();
        view->setObjectName(QStringLiteral("reflection%1").arg(i));
        // The top edge sits 13 points below centre, 5 points under its ball's bottom edge at 8
        // below centre. The half turn shows the copy upside down.
        view->setFrame(QRectF(w / 2 - 40 + 16 * i, h / 2 + 13 + d, 16, 16));
        view->setRotation(std::numbers::pi);
        // Faint where it meets its ball, gone 35 percent of the way down (before the half turn
        // that is the bottom edge, fading upwards).
        view->setGradientMask(QPointF(0.5, 1), QPointF(0.5, 0),
                              {{0.0, QColor::fromRgbF(1, 1, 1, 0.2f)}, {0.35, QColor(255, 255, 255, 0)},
                               {1.0, QColor(255, 255, 255, 0)}});
        m_reflectionBalls.append(view);
    }
    m_leftReflectionBall = m_reflectionBalls.first();
    m_rightReflectionBall = m_reflectionBalls.last();
}

void PendulumView::createWord()
{
    const double w = m_createdSize.width();
    const double h = m_createdSize.height();
    // The caption box starts 32 points above centre and is not lowered for the web type, unlike
    // the balls.
    auto* label = new Label(QRectF(w / 2 - 40, h / 2 - 32, 100, 20), this);
    label->setObjectName(QStringLiteral("pendulumWord"));
    label->setText(QStringLiteral(" 努力加载中···"));
    label->setTextColor(Qt::black);
    label->setFont(Label::namedFont(QStringLiteral("Helvetica"), 17));
    label->show();
}

void PendulumView::setAnchorPoint(const QPointF& anchorPoint, View* view)
{
    if (!view)
        return;
    const QSizeF size = view->boundsSize();
    const QTransform t = view->transform();
    // Both anchor points are mapped through the view's transform, and the position shifts by their
    // difference so the view stays where it is. For example, take a 16-point ball with no
    // transform whose anchor moves from (0.5, 0.5) to (0.5, -1.5). The new point is (8, -24) and
    // the old is (8, 8), so the position moves by (0, -32).
    const QPointF newPoint = t.map(QPointF(size.width() * anchorPoint.x(), size.height() * anchorPoint.y()));
    const QPointF oldPoint = t.map(QPointF(size.width() * view->anchorPoint().x(), size.height() * view->anchorPoint().y()));
    QPointF position = view->position();
    position += newPoint - oldPoint;
    view->setPosition(position);
    view->setAnchorPoint(anchorPoint);
}

void PendulumView::startAnimating()
{
    // Ignored once torn down, so a removed pendulum never starts again.
    if (animating || m_removed)
        return;
    animating = true;
    m_shouldAnimate = true;
    // A swing still finishing after a stop carries on into the next one: no second chain.
    if (!m_swinging)
        leftBallPendulate();
}

void PendulumView::stopAnimating()
{
    if (!animating)
        return;
    // Clearing m_shouldAnimate lets the running swing return to rest without starting the other
    // side.
    animating = false;
    m_shouldAnimate = false;
}

void PendulumView::leftBallPendulate()
{
    // The left ball turns clockwise about a pivot 24 points above it, which carries it out to the
    // left; its reflection slides the other way under it.
    swing(m_leftBall, m_leftReflectionBall, std::numbers::pi / 2, -m_offset, &PendulumView::rightBallPendulate);
}

void PendulumView::rightBallPendulate()
{
    swing(m_rigthBall, m_rightReflectionBall, -std::numbers::pi / 2, m_offset, &PendulumView::leftBallPendulate);
}

void PendulumView::swing(View* ball, View* reflection, double angle, double slide, void (PendulumView::*next)())
{
    if (!ball || !reflection || m_removed)
        return;
    m_swinging = true;
    // The pivot is set again on every swing; when the anchor is already there the shift is zero.
    setAnchorPoint(QPointF(0.5, -1.5), ball);
    // The reflection's start is captured once, so both halves move relative to the same point.
    const QPointF rest = reflection->position();
    // The closures hold guarded pointers, so a ball deleted mid-swing is skipped rather than
    // touched.
    QPointer<View> ballPointer(ball);
    QPointer<View> reflectionPointer(reflection);
    // m_swing keeps whichever half is running, so tearDown() can delete it.
    m_swing = Animation::run(this, halfSwingMs, [=](double t) {
        if (ballPointer)
            ballPointer->setRotation(angle * t);
        if (reflectionPointer)
            reflectionPointer->setPosition(rest + QPointF(slide * t, 0));
    }, [=, this](bool) {
        // Once torn down, no return half is started.
        if (m_removed)
            return;
        // Back to rest, whether or not the swing out finished.
        m_swing = Animation::run(this, halfSwingMs, [=](double t) {
            if (ballPointer)
                ballPointer->setRotation(angle * (1.0 - t));
            if (reflectionPointer)
                reflectionPointer->setPosition(rest + QPointF(slide * (1.0 - t), 0));
        }, [this, next](bool) {
            if (m_removed)
                return;
            m_swinging = false;
            // next alternates between the left and right swings, so the chain goes left, right,
            // left for as long as animation is wanted.
            if (m_shouldAnimate)
                (this->*next)();
        }, Animation::Curve::EaseIn);
    }, Animation::Curve::EaseOut);
}

void PendulumView::removeFromSuperview()
{
    if (parentWidget())
        setParent(nullptr); // the parent change does the rest
    else
        tearDown();
}

void PendulumView::changeEvent(QEvent* event)
{
    View::changeEvent(event);
    if (event->type() == QEvent::ParentChange && !parentWidget())
        tearDown();
}

void PendulumView::tearDown()
{
    if (m_removed)
        return;
    // The flag makes teardown run once, whether reached from changeEvent() or
    // removeFromSuperview(). Every pending completion callback checks it and returns.
    m_removed = true;
    animating = false;
    m_shouldAnimate = false;
    m_swinging = false;
    // Deleted after the flags are set, so any completion that still fires finds m_removed and
    // returns.
    if (m_swing)
        delete m_swing.data();
    yLog() << "pendulum removed";
    // Deletion is deferred to the event loop, so the caller, possibly changeEvent(), returns
    // before the object is freed.
    deleteLater();
}
