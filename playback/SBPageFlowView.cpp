/*
 * Shows a looping horizontal carousel of pages. A paging scroll view one page wide is centred in a
 * container. The page views are siblings beneath it, placed from frames kept in content
 * coordinates and shifted by the scroll offset. With two or more pages, three views sit at content
 * x 0, w and 2w around the current index, plus two hidden spares for the pages two steps away.
 * When a drag or glide ends at either edge, the views rotate one step and the offset returns to
 * the middle. A window event filter records the pointer's path so that a release picks the resting
 * page.
 */
#include "SBPageFlowView.h"

#include "SBPageFlowViewDataSource.h"
#include "SBPageFlowViewDelegate.h"
#include "lists/ScrollView.h"
#include "time/Animation.h"
#include "views/ImageView.h"
#include "views/TapGestureRecognizer.h"
#include "views/ViewTag.h"
#include "window/Screen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QScreen>
#include <QScroller>
#include <QWheelEvent>

#include <cmath>

namespace {

// Duration of the scripted slide in scrollToNextPage.
constexpr qint64 kNextPageMs = 500;
// A hand's speed when it lets go is measured over this last part of its movement; one that
// stood still this long before it let go had stopped.
constexpr qint64 kHandWindowMs = 300;
constexpr qint64 kStillMs = 150;
// How long the flow takes to come to rest after a drag, or to bring a neighbour to the centre.
constexpr int kSettleMs = 250;

// Index modulo count, kept in 0..count-1 for negatives: wrapped(-1, 5) is 4 and wrapped(7, 5) is
// 2. A count of zero or less gives 0.
qint64 wrapped(qint64 index, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 r = index % count;
    return r < 0 ? r + count : r;
}

} // namespace

SBPageFlowView::SBPageFlowView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    setObjectName(QStringLiteral("SBPageFlowView"));
    initialize();
}

SBPageFlowView::~SBPageFlowView()
{
    // The scroll view is a grandchild, destroyed only after this body runs, so its signals are cut
    // here.
    m_dataSource = nullptr;
    m_delegate = nullptr;
    if (m_scrollView)
        disconnect(m_scrollView, nullptr, this, nullptr);
}

void SBPageFlowView::initialize()
{
    setClipsToBounds(true);
    // Uses the flow's own size until a data source supplies a page size on reload.
    m_pageSize = boundsSize();

    m_container = new View(bounds(), this);
    m_container->setObjectName(QStringLiteral("pageFlowContainer"));

    m_scrollView = new ScrollView(m_container);
    m_scrollView->setObjectName(QStringLiteral("pageFlowScrollView"));
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setGeometry(m_container->rect());
    connect(m_scrollView, &ScrollView::didScroll, this, &SBPageFlowView::scrollViewDidScroll);
    connect(m_scrollView, &ScrollView::didEndDecelerating, this, &SBPageFlowView::scrollViewDidEndDecelerating);
    connect(m_scrollView, &ScrollView::didEndDragging, this, &SBPageFlowView::dragEnded);
    connect(m_scrollView, &ScrollView::didTap, this, [this] { handleTapGesture(); });
    // Takes only touches that land on a visible side page; everything else stays with the scroll
    // view.
    m_neighbourTap = new TapGestureRecognizer(this, [this] { neighbourTapped(); });
    m_neighbourTap->setShouldReceiveTouch(
        [this](QWidget*) { return neighbourAt(m_neighbourTap->locationInView(this)) >= 0; });
}

// ---------------------------------------------------------------------------------------------
// Default image

void SBPageFlowView::setDefaultImageView(ImageView* view)
{
    // The previous default image view is deleted when replaced, and passing the same one again
    // keeps it. It stays hidden until a reload finds no pages.
    if (m_defaultImageView && m_defaultImageView != view)
        delete m_defaultImageView;
    m_defaultImageView = view;
    if (view) {
        view->setParent(m_container);
        view->hide();
    }
}

// ---------------------------------------------------------------------------------------------
// Reloading

void SBPageFlowView::reloadData()
{
    m_needsReload = true;
    scheduleLayout();
}

void SBPageFlowView::scheduleLayout()
{
    // Any number of reloadData calls before the event loop runs collapse into one posted
    // LayoutRequest.
    if (m_layoutPosted)
        return;
    m_layoutPosted = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool SBPageFlowView::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Cleared before laying out, so a reloadData made during the layout posts a fresh request.
        m_layoutPosted = false;
        layoutIfNeeded();
        return true;
    }
    return View::event(event);
}

void SBPageFlowView::layoutIfNeeded()
{
    if (!m_needsReload)
        return;
    // Reloaded once per request: a later change of the flow's size moves the pages it has.
    m_needsReload = false;
    reload();
}

void SBPageFlowView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    if (!m_container)
        return;
    m_container->setFrame(bounds());
    placeScrollView();
    placeCells();
}

void SBPageFlowView::reload()
{
    // Every page view, in use or spare, is deleted and its frame forgotten; loadViews asks the
    // data source for fresh ones.
    for (const QPointer<View>& cell : m_inUseCells)
        dropCell(cell);
    for (const QPointer<View>& cell : m_reusableCells)
        dropCell(cell);
    m_inUseCells.clear();
    m_reusableCells.clear();
    m_contentFrames.clear();
    m_visibleLength = 0;

    if (SBPageFlowViewDataSource* source = dataSource()) {
        m_pageCount = qMax<qint64>(0, source->numberOfPagesInFlowView(this));
        // Without a data source, the previous count and page size are kept.
        m_pageSize = source->sizeForPageInFlowView(this);
    }
    // A shorter list than the page in the centre starts again at its first page, so the data
    // source is never asked past its end.
    if (m_pageCount > 0 && (m_currentPageIndex < 0 || m_currentPageIndex >= m_pageCount))
        m_currentPageIndex = 0;

    if (m_defaultImageView) {
        // The default image appears only when there are no pages, filling one page frame at the
        // content origin.
        m_defaultImageView->setVisible(m_pageCount == 0);
        if (m_pageCount == 0) {
            m_defaultImageView->setFrame(QRectF(QPointF(0, 0), m_pageSize));
            m_contentFrames.insert(m_defaultImageView, QRectF(QPointF(0, 0), m_pageSize));
        }
    }

    // A single page cannot scroll and keeps offset 0. With two or more, the offset starts one page
    // in, on the middle of the three slots.
    const bool scrolls = m_pageCount >= 2;
    m_scrollView->setScrollEnabled(scrolls);
    placeScrollView();
    // Three pages side by side, exactly as high as the scroll view (which stands on whole
    // points): a page of 206.25 points would leave a quarter of a point to scroll up and down,
    // and the wheel and the drags would page that way.
    m_scrollView->setContentSize(QSizeF(m_scrollView->width() * 3, m_scrollView->height()));
    m_scrollView->setContentOffset(QPointF(scrolls ? m_scrollView->width() : 0, 0));

    loadViews();
    placeCells();
    refreshAppearance();
}

void SBPageFlowView::placeScrollView()
{
    // Whole points, so that the scroll view's pages are exactly one page wide.
    const QPointF centre = bounds().center();
    // Centred and rounded: a 300x206.25 page in a 400x300 flow gives a scroll view at (50, 47)
    // sized 300x206.
    const QRect frame(qRound(centre.x() - m_pageSize.width() / 2), qRound(centre.y() - m_pageSize.height() / 2),
                      qRound(m_pageSize.width()), qRound(m_pageSize.height()));
    if (m_scrollView->geometry() != frame)
        m_scrollView->setGeometry(frame);
}

View* SBPageFlowView::makeCell(qint64 index)
{
    // Falls back to an empty View when there is no data source or it returns none. Each view is
    // reparented into the container, stacked beneath the scroll view, and tagged pageTagBase plus
    // its index.
    SBPageFlowViewDataSource* source = dataSource();
    View* cell = source ? source->flowView(this, index) : nullptr;
    if (!cell)
        cell = new View;
    cell->setParent(m_container);
    cell->stackUnder(m_scrollView);
    setTag(cell, pageTagBase + int(index));
    return cell;
}

void SBPageFlowView::loadViews()
{
    const double w = m_pageSize.width();
    if (m_pageCount == 1) {
        View* cell = makeCell(0);
        setContentFrame(cell, QRectF(QPointF(0, 0), m_pageSize));
        showCell(cell);
        m_inUseCells.append(cell);
        return;
    }
    if (m_pageCount < 2)
        return;

    // For current page 0 of 5, the slots show pages 4, 0 and 1. The hidden spares hold 3 (at x 0)
    // and 2 (at x 2w), already framed where they will join.
    const qint64 c = m_currentPageIndex;
    m_visibleLength = 3;
    for (int i = 0; i < 3; ++i) {
        View* cell = makeCell(wrapped(c - 1 + i, m_pageCount));
        setContentFrame(cell, QRectF(QPointF(i * w, 0), m_pageSize));
        showCell(cell);
        m_inUseCells.append(cell);
    }
    View* before = makeCell(wrapped(c - 2, m_pageCount));
    setContentFrame(before, QRectF(QPointF(0, 0), m_pageSize));
    hideCell(before);
    View* after = makeCell(wrapped(c + 2, m_pageCount));
    setContentFrame(after, QRectF(QPointF(2 * w, 0), m_pageSize));
    hideCell(after);
    m_reusableCells = {before, after};
}

// ---------------------------------------------------------------------------------------------
// Page views

void SBPageFlowView::setContentFrame(View* cell, const QRectF& frame)
{
    if (!cell)
        return;
    // Frames are stored in content coordinates; placeCell converts them to a real frame whenever
    // the offset moves.
    m_contentFrames.insert(cell, frame);
    placeCell(cell);
}

void SBPageFlowView::moveCellTo(View* cell, double x)
{
    if (!cell)
        return;
    QRectF frame = m_contentFrames.value(cell);
    frame.moveLeft(x);
    setContentFrame(cell, frame);
}

QRectF SBPageFlowView::contentFrameOf(const View* cell) const
{
    return m_contentFrames.value(cell);
}

void SBPageFlowView::placeCell(View* cell)
{
    if (!cell)
        return;
    const QPointF offset = m_scrollView->contentOffset();
    // Content origin in flow coordinates: with the scroll view at x 50 and offset 300, a page at
    // content x 300 lands at flow x 50, exactly over the scroll view.
    const QPointF origin = QPointF(m_scrollView->geometry().topLeft()) - offset;
    cell->setFrame(m_contentFrames.value(cell).translated(origin));
}

void SBPageFlowView::placeCells()
{
    for (const QPointer<View>& cell : m_inUseCells)
        placeCell(cell);
    if (m_defaultImageView && m_defaultImageView->isVisible())
        placeCell(m_defaultImageView);
}

void SBPageFlowView::showCell(View* cell)
{
    if (cell)
        cell->show();
}

void SBPageFlowView::hideCell(View* cell)
{
    if (cell)
        cell->hide();
}

void SBPageFlowView::dropCell(View* cell)
{
    if (!cell)
        return;
    m_contentFrames.remove(cell);
    cell->hide();
    // Deleted later, so the QPointers still held in the lists turn null rather than dangling.
    cell->deleteLater();
}

QList<View*> SBPageFlowView::inUseCells() const
{
    QList<View*> cells;
    for (const QPointer<View>& cell : m_inUseCells)
        cells.append(cell);
    return cells;
}

QList<View*> SBPageFlowView::reusableCells() const
{
    QList<View*> cells;
    for (const QPointer<View>& cell : m_reusableCells)
        cells.append(cell);
    return cells;
}

void SBPageFlowView::queueReusableCell(View* cell)
{
    if (!cell)
        return;
    cell->setParent(m_container);
    hideCell(cell);
    m_reusableCells.append(cell);
}

View* SBPageFlowView::cellForItemAtCurrentIndex() const
{
    // With three in use the centre view is at index 1; a lone page is at index 0.
    if (m_inUseCells.size() == 1)
        return m_inUseCells.first();
    if (m_inUseCells.size() >= 2)
        return m_inUseCells.at(1);
    return nullptr;
}

qint64 SBPageFlowView::validPageValue(qint64 value) const
{
    // Wraps by a single step only: any negative value gives the last page, and any value at or
    // past the count gives 0.
    if (value < 0)
        return m_pageCount - 1;
    if (value >= m_pageCount)
        return 0;
    return value;
}

// ---------------------------------------------------------------------------------------------
// Appearance

double SBPageFlowView::pageWidthExtra() const
{
    // Extra width added to each scaled page, chosen by an exact match on the screen's width; every
    // other width gets 15.
    const double screenWidth = Screen::bounds().width();
    if (screenWidth == 568)
        return 13;
    if (screenWidth == 736)
        return 17;
    return 15;
}

void SBPageFlowView::refreshAppearance()
{
    const double a = m_minimumPageAlpha;
    const double s = m_minimumPageScale;
    // Nothing to do when neither minimum is below 1.
    if (a == 1.0 && s == 1.0)
        return;
    const double w = m_pageSize.width();
    const double h = m_pageSize.height();
    if (w <= 0)
        return;
    const double k = pageWidthExtra();
    const double o = m_scrollView->contentOffset().x();
    for (int i = 0; i < m_visibleLength && i < m_inUseCells.size(); ++i) {
        View* cell = m_inUseCells.at(i);
        if (!cell)
            continue;
        // With w 300, minimum alpha 0.5 and scale 0.8: the page at distance 0 keeps alpha 1 and no
        // inset, one at 150 gets alpha 0.75 and inset 15, and one a page or more away gets 0.5 and
        // 30. Each frame is rebuilt from its slot i*w, so insets never compound.
        const double d = std::abs(m_contentFrames.value(cell).x() - o);
        double alpha = a;
        double inset = w * (1 - s) / 2;
        if (d < w) {
            alpha = 1 - (d / w) * (1 - a);
            inset = (d / w) * w * (1 - s) / 2;
        }
        setContentFrame(cell, QRectF(i * w + inset, inset, w - 2 * inset + k, h - 2 * inset));
        setPageAlpha(cell, alpha);
    }
}

void SBPageFlowView::setPageAlpha(View* cell, double alpha)
{
    // The page and everything on it fade together.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(cell->graphicsEffect());
    // A fully opaque page has its effect disabled rather than removed, so the effect is reused
    // next time; pageAlphaOf reads a disabled effect as 1.
    if (alpha >= 1.0) {
        if (effect)
            effect->setEnabled(false);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(cell);
        cell->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
    effect->setEnabled(true);
}

double SBPageFlowView::pageAlphaOf(const View* cell)
{
    const auto* effect = cell ? qobject_cast<const QGraphicsOpacityEffect*>(cell->graphicsEffect()) : nullptr;
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void SBPageFlowView::scrollViewDidScroll()
{
    // The page views are not children of the scroll view, so each scroll step must reposition
    // them.
    placeCells();
    if (m_pageCount >= 2)
        refreshAppearance();
}

void SBPageFlowView::scrollViewDidEndDecelerating()
{
    // The glide of a drag the flow is about to settle itself.
    if (m_settleQueued)
        return;
    // Rotates only when the three views and two spares all exist. An offset at or past 2w means
    // the next page reached the centre, and one at or below 0 means the previous did. Either way
    // the delegate hears the current page, and the offset returns to w, where the rotated views
    // now sit.
    const int p = int(m_scrollView->contentOffset().x());
    const bool paged = m_inUseCells.size() == 3 && m_reusableCells.size() >= 2;
    if (paged && p >= 2 * m_scrollView->width()) {
        m_currentPageIndex = validPageValue(m_currentPageIndex + 1);
        moveForward();
    } else if (paged && p <= 0) {
        m_currentPageIndex = validPageValue(m_currentPageIndex - 1);
        moveBackward();
    }
    if (SBPageFlowViewDelegate* listener = delegate())
        listener->didScrollToPage(m_currentPageIndex, this);
    m_scrollView->setContentOffset(QPointF(m_scrollView->width(), 0));
    placeCells();
}

void SBPageFlowView::moveForward()
{
    const double w = m_pageSize.width();
    // With 5 pages, going from 0 to 1 turns the slots from 4, 0, 1 into 0, 1, 2. The leaving page
    // 4 becomes the spare before, and the old spare before is retagged for page 3, framed at 2w,
    // and passed to the delegate to fill.
    const QPointer<View> leaving = m_inUseCells.takeFirst();
    for (int i = 0; i < m_inUseCells.size(); ++i)
        moveCellTo(m_inUseCells.at(i), i * w);
    const QPointer<View> joining = m_reusableCells.takeLast();
    m_inUseCells.append(joining);
    showCell(joining);
    placeCell(joining);

    hideCell(leaving);
    setContentFrame(leaving, QRectF(QPointF(0, 0), m_pageSize));
    const QPointer<View> refilled = m_reusableCells.takeFirst();
    m_reusableCells = {leaving, refilled};

    const qint64 page = wrapped(m_currentPageIndex + 2, m_pageCount);
    if (refilled) {
        setTag(refilled, pageTagBase + int(page));
        setContentFrame(refilled, QRectF(QPointF(2 * w, 0), m_pageSize));
    }
    if (SBPageFlowViewDelegate* listener = delegate())
        listener->didReloadData(refilled, page);
}

void SBPageFlowView::moveBackward()
{
    const double w = m_pageSize.width();
    // Mirror of moveForward: the right view leaves to become the spare after, and the old spare
    // after is retagged for the page two back and framed at 0.
    const QPointer<View> leaving = m_inUseCells.takeLast();
    for (int i = 0; i < m_inUseCells.size(); ++i)
        moveCellTo(m_inUseCells.at(i), (i + 1) * w);
    const QPointer<View> joining = m_reusableCells.takeFirst();
    m_inUseCells.prepend(joining);
    moveCellTo(joining, 0);
    showCell(joining);

    hideCell(leaving);
    setContentFrame(leaving, QRectF(QPointF(2 * w, 0), m_pageSize));
    const QPointer<View> refilled = m_reusableCells.takeLast();
    m_reusableCells = {refilled, leaving};

    const qint64 page = wrapped(m_currentPageIndex - 2, m_pageCount);
    if (refilled) {
        setTag(refilled, pageTagBase + int(page));
        setContentFrame(refilled, QRectF(QPointF(0, 0), m_pageSize));
    }
    if (SBPageFlowViewDelegate* listener = delegate())
        listener->didReloadData(refilled, page);
}

void SBPageFlowView::scrollToNextPage()
{
    if (m_inUseCells.size() != 3 || m_reusableCells.size() < 2)
        return;
    const double w = m_pageSize.width();
    // The spare after joins at 3w as a fourth view, and the index advances at once. Over
    // kNextPageMs each of the four slides towards (i-1)*w, so they end at -w, 0, w and 2w with the
    // offset unchanged.
    const QPointer<View> joining = m_reusableCells.takeLast();
    if (joining)
        setContentFrame(joining, QRectF(QPointF(3 * w, 0), m_pageSize));
    m_inUseCells.append(joining);
    showCell(joining);
    m_currentPageIndex = validPageValue(m_currentPageIndex + 1);

    QList<QPointer<View>> moving = m_inUseCells;
    QList<QRectF> from;
    for (const QPointer<View>& cell : moving)
        from.append(m_contentFrames.value(cell));
    Animation::run(
        this, kNextPageMs,
        [this, moving, from, w](double t) {
            for (int i = 0; i < moving.size(); ++i) {
                if (View* cell = moving.at(i)) {
                    const double x = from.at(i).x() + ((i - 1) * w - from.at(i).x()) * t;
                    setContentFrame(cell, QRectF(QPointF(x, from.at(i).y()), from.at(i).size()));
                }
            }
        },
        [this, w](bool) {
            if (m_inUseCells.isEmpty())
                return;
            // The view that slid off to -w becomes the spare before, and the other spare is
            // retagged for two pages ahead.
            const QPointer<View> dropped = m_inUseCells.takeFirst();
            refreshAppearance();
            hideCell(dropped);
            setContentFrame(dropped, QRectF(QPointF(0, 0), m_pageSize));
            const QPointer<View> refilled = m_reusableCells.isEmpty() ? QPointer<View>() : m_reusableCells.takeFirst();
            m_reusableCells = {dropped, refilled};
            const qint64 page = wrapped(m_currentPageIndex + 2, m_pageCount);
            if (refilled) {
                setTag(refilled, pageTagBase + int(page));
                setContentFrame(refilled, QRectF(QPointF(2 * w, 0), m_pageSize));
            }
            if (SBPageFlowViewDelegate* listener = delegate())
                listener->didReloadData(refilled, page);
        });
}

// ---------------------------------------------------------------------------------------------
// Drags: the flow, not the scroller's glide, decides where a drag comes to rest.

void SBPageFlowView::followHand()
{
    // Filters the window's native handle, so presses are seen before any widget handles them.
    // Re-run on each show in case the window changed.
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    if (handle == m_followedWindow)
        return;
    if (m_followedWindow)
        m_followedWindow->removeEventFilter(this);
    m_followedWindow = handle;
    if (handle)
        handle->installEventFilter(this);
}

void SBPageFlowView::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    followHand();
}

bool SBPageFlowView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_followedWindow)
        return View::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return View::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const HandSample sample{qint64(mouse->timestamp()), mouse->globalPosition().x()};
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        // A hand down on the centre page: it may drag it.
        const QPoint at = m_scrollView->mapFromGlobal(mouse->globalPosition().toPoint());
        // A drag is tracked only when the press lands inside the visible scroll view, that is, on
        // the centre page.
        m_handDown = m_scrollView->isVisible() && m_scrollView->rect().contains(at);
        m_hand.clear();
        if (m_handDown) {
            m_hand.append(sample);
            // The press x anchors the distance that dragEnded measures.
            m_handPressedAt = sample.x;
        }
    } else if (m_handDown && (mouse->buttons() & Qt::LeftButton || type == QEvent::MouseButtonRelease)) {
        m_hand.append(sample);
        if (type == QEvent::MouseButtonRelease)
            m_handDown = false;
        // What a speed is measured over, and a little more.
        while (m_hand.size() > 2 && m_hand.last().timestamp - m_hand.at(1).timestamp > 4 * kHandWindowMs)
            m_hand.removeFirst();
    }
    return View::eventFilter(watched, event);
}

double SBPageFlowView::releaseSpeed() const
{
    if (m_hand.size() < 2)
        return 0;
    // A hand that stood still before it let go did not flick, however fast it came.
    const HandSample& end = m_hand.last();
    // Walks back over samples at the final x to find when the hand arrived there; a rest of
    // kStillMs or more means no flick.
    qint64 arrived = end.timestamp;
    for (qsizetype i = m_hand.size() - 1; i >= 0 && m_hand.at(i).x == end.x; --i)
        arrived = m_hand.at(i).timestamp;
    if (end.timestamp - arrived >= kStillMs)
        return 0;
    // Else its speed over the last moments before it let go.
    HandSample from = m_hand.first();
    for (const HandSample& sample : m_hand) {
        if (sample.timestamp <= end.timestamp - kHandWindowMs)
            from = sample;
    }
    const qint64 elapsed = end.timestamp - from.timestamp;
    if (elapsed <= 0)
        return 0;
    // Positive when the hand moved left, towards the next page. The result is in metres per
    // second: 240 points in 200 ms at 96 dpi is 1200 points per second over about 3779.5 dots per
    // metre, about 0.32.
    const double pointsPerSecond = (from.x - end.x) * 1000.0 / double(elapsed);
    const double dotsPerInch = screen() ? screen()->physicalDotsPerInchX() : 96.0;
    return dotsPerInch > 0 ? pointsPerSecond / (dotsPerInch / 0.0254) : 0.0;
}

double SBPageFlowView::restingOffset(double moved, double pageWidth, double speed)
{
    // A flick at or above flickSpeed wins only when it agrees with the drag's direction; otherwise
    // half a page decides. With width 300 and no flick, moving 160 gives 600, moving 100 gives
    // 300, and moving -160 gives 0.
    int direction = 0;
    if (speed >= flickSpeed && moved > 0)
        direction = 1;
    else if (speed <= -flickSpeed && moved < 0)
        direction = -1;
    else if (moved >= pageWidth / 2)
        direction = 1;
    else if (moved <= -pageWidth / 2)
        direction = -1;
    return pageWidth * (1 + direction);
}

void SBPageFlowView::dragEnded(bool)
{
    // How far the hand went, when its way is known: the pages follow it only as often as the
    // scroller's timer runs, and a busy moment may have left them behind.
    const double w = m_scrollView->width();
    // Falls back to the offset measured from the middle when fewer than two samples exist.
    const double moved = m_hand.size() >= 2 ? m_handPressedAt - m_hand.last().x : m_scrollView->contentOffset().x() - w;
    const double target = restingOffset(moved, w, releaseSpeed());
    m_hand.clear();
    // After the scroller has finished with the release (it may have started a glide of its own).
    m_settleQueued = true;
    // Queued so the scroller finishes its own handling of the release first; a drag begun
    // meanwhile cancels the settle.
    QMetaObject::invokeMethod(this, [this, target] {
        m_settleQueued = false;
        if (!m_scrollView->isDragging())
            settleAt(target);
    }, Qt::QueuedConnection);
}

void SBPageFlowView::settleAt(double offset)
{
    QScroller* scroller = m_scrollView->scroller();
    // Already resting on the target, the scroller reports no glide end, so the rotation runs
    // directly.
    if (m_scrollView->contentOffset().x() == offset && scroller->state() == QScroller::Inactive) {
        scrollViewDidEndDecelerating();
        return;
    }
    // Comes to rest through the scroller, which tells the scroll view as a glide ends.
    scroller->scrollTo(QPointF(offset, m_scrollView->contentOffset().y()), kSettleMs);
}

// ---------------------------------------------------------------------------------------------
// Taps, clicks on the neighbours, the wheel

void SBPageFlowView::handleTapGesture()
{
    if (SBPageFlowViewDelegate* listener = delegate())
        listener->didSelectItemAtIndex(m_currentPageIndex, this);
}

int SBPageFlowView::neighbourAt(QPoint at) const
{
    // Returns slot 0 or 2 for a point on that visible side page, or -1 otherwise, including while
    // the three views and two spares are incomplete.
    if (m_inUseCells.size() != 3 || m_reusableCells.size() < 2)
        return -1;
    for (int i : {0, 2}) {
        const View* cell = m_inUseCells.at(i);
        if (cell && cell->isVisible() && cell->geometry().contains(at))
            return i;
    }
    return -1;
}

void SBPageFlowView::neighbourTapped()
{
    // Its page comes to the centre, as a drag to it would bring it, unless the flow is moving.
    const int neighbour = neighbourAt(m_neighbourTap->locationInView(this));
    if (neighbour < 0 || m_settleQueued || m_scrollView->scroller()->state() != QScroller::Inactive)
        return;
    // Offset 0 brings the left page to the centre and 2w the right one; the end of the glide then
    // rotates the views.
    settleAt(neighbour == 0 ? 0.0 : 2 * m_scrollView->width());
}

void SBPageFlowView::wheelEvent(QWheelEvent* event)
{
    // Anywhere on the flow, the wheel pages it as it does over the centre page. (What the scroll
    // view leaves comes back up through here: it goes on to the flow's parent.)
    if (m_forwardingWheel || !m_scrollView->isScrollEnabled()) {
        // A flow that cannot scroll, or an event coming back while forwarding, goes to the default
        // handling instead.
        View::wheelEvent(event);
        return;
    }
    m_forwardingWheel = true;
    QCoreApplication::sendEvent(m_scrollView, event);
    m_forwardingWheel = false;
}
