/*
 * Shared machinery of the header and footer. The strip is a child of the scroll view and watches
 * its scrolls, drag ends, moves and resizes, handing them to the subclass's overshoot, draggedTo,
 * dragEnded and place. The state picks the label's text, unless an override text is set, and
 * decides whether the spinner timer runs. beginRefreshing sets the state, asks the subclass for
 * room, then tells the delegate; endRefreshing undoes the first two.
 */
#include "lists/RefreshView.h"

#include "lists/RefreshViewDelegate.h"
#include "lists/ScrollView.h"
#include "time/Timer.h"
#include "views/Label.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

namespace {

constexpr qint64 spinStepMs = 80;
constexpr int spinSteps = 12;
constexpr double spinnerSize = 18;

} // namespace

RefreshView::RefreshView(RefreshViewDelegate* delegate, ScrollView* scrollView, double stripHeight)
    : View(scrollView)
    , m_scrollView(scrollView)
    , m_delegate(delegate)
    , m_stripHeight(stripHeight)
    , m_label(new Label(this))
    , m_spinTimer(new Timer(this))
{
    // Touches pass through to the scroll view underneath, so a drag that starts over the strip
    // still scrolls.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setFont(Label::systemFont(13));
    m_label->setTextColor(QColor(200, 200, 210));
    m_label->setTextAlignment(Qt::AlignHCenter);
    if (!scrollView)
        return;
    // Moves and resizes of the content view or of the scroll view reach eventFilter, which places
    // the strip again.
    scrollView->contentView()->installEventFilter(this);
    scrollView->installEventFilter(this);
    connect(scrollView, &ScrollView::didScroll, this, [this] {
        // m_scrollView is a QPointer and reads null once the scroll view is gone. Only user drags
        // change the state; offsets set by code or by deceleration just move the strip.
        if (m_scrollView && m_scrollView->isDragging())
            draggedTo(overshoot());
        place();
    });
    connect(scrollView, &ScrollView::didEndDragging, this, [this] { dragEnded(overshoot()); });
}

RefreshView::~RefreshView() = default;

void RefreshView::beginRefreshing()
{
    if (isRefreshing() || !canRefresh())
        return;
    // The delegate is told last, after the state and the room are set, so an owner that ends
    // loading at once finds both to undo.
    setState(State::Refreshing);
    setRoom(m_stripHeight);
    if (m_delegate)
        m_delegate->refreshViewBeginRefreshing(this);
}

void RefreshView::endRefreshing()
{
    if (!isRefreshing())
        return;
    setState(State::Idle);
    setRoom(0);
}

void RefreshView::setTitle(const QString& title, State state)
{
    // Titles are keyed by the state's integer value; a state with no title shows an empty text.
    m_titles.insert(int(state), title);
    updateText();
}

QString RefreshView::title(State state) const
{
    return m_titles.value(int(state));
}

QString RefreshView::text() const
{
    // An empty override counts as none, so setting an empty string restores the state's title.
    return m_overrideText.isEmpty() ? title(m_state) : m_overrideText;
}

bool RefreshView::isSpinning() const
{
    return m_spinTimer->isActive();
}

void RefreshView::setState(State state)
{
    m_state = state;
    if (state == State::Refreshing) {
        // Started only when stopped, so repeated Refreshing states do not restart it. Each tick
        // advances the bright spoke by one of 12 steps and wraps to 0.
        if (!m_spinTimer->isActive())
            m_spinTimer->start(spinStepMs, true, [this] {
                m_spinStep = (m_spinStep + 1) % spinSteps;
                update();
            });
    } else {
        m_spinTimer->stop();
    }
    updateText();
    update();
}

void RefreshView::setOverrideText(const QString& text)
{
    m_overrideText = text;
    updateText();
}

void RefreshView::updateText()
{
    m_label->setText(text());
}

bool RefreshView::eventFilter(QObject* watched, QEvent* event)
{
    // Any move or resize of a watched widget places the strip again; the event then goes on to
    // View's own filter.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        place();
    return View::eventFilter(watched, event);
}

void RefreshView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // The label fills the strip, with its text centred horizontally.
    m_label->setFrame(bounds());
}

void RefreshView::drawContent(QPainter& painter, const QRectF& bounds)
{
    if (!isSpinning())
        return;
    // Twelve spokes, the brightest one turning.
    const double textWidth = m_label->sizeThatFits(0).width();
    // The spinner's centre sits one spinner size left of the centred text's start. Example: text
    // 100 wide in a 320-wide strip starts at 110, which puts the spinner at 92.
    const QPointF centre(bounds.center().x() - textWidth / 2 - spinnerSize, bounds.center().y());
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < spinSteps; ++i) {
        const double angle = 2 * M_PI * i / spinSteps;
        // Age 0 is the current step's spoke. Each step behind it loses 0.07 of alpha, so the
        // oldest, age 11, is at 0.23.
        const int age = (m_spinStep - i + spinSteps) % spinSteps;
        QColor color = m_label->textColor();
        color.setAlphaF(1.0 - 0.07 * age);
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        // Angle 0 points straight up and grows clockwise. Each spoke runs from a quarter to a half
        // of the spinner size away from the centre.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * spinnerSize * 0.25, centre + direction * spinnerSize * 0.5);
    }
}
