/*
 * Drives the load-more footer. It follows the bottom of the scroll view's content and turns an
 * upward drag past the content's end into a load. It also keeps the last-page flag: setNoMoreData
 * shows a note through the base's override text, and after a timer it drops the footer's room. A
 * generation counter lets only the latest call's timer act. The footer's room is a bottom content
 * inset added to the view's own, and overshoot takes it out again so the threshold is measured
 * from the content's own end.
 */
#include "lists/RefreshFooterView.h"

#include "lists/ScrollView.h"
#include "time/Timer.h"

RefreshFooterView::RefreshFooterView(RefreshViewDelegate* delegate, ScrollView* scrollView)
    : RefreshView(delegate, scrollView, height)
    , m_noMoreDataTitle(QStringLiteral("无更多的数据"))
{
    setObjectName(QStringLiteral("refreshFooter"));
    setTitle(QStringLiteral("加载更多"), State::Idle);
    // Pulling keeps the idle text, so this strip has no separate release prompt.
    setTitle(QStringLiteral("加载更多"), State::Pulling);
    setTitle(QStringLiteral("加载中..."), State::Refreshing);
    place();
}

RefreshFooterView::~RefreshFooterView() = default;

void RefreshFooterView::setNoMoreData(bool noMoreData)
{
    m_noMoreData = noMoreData;
    // Each call bumps the generation. A timer left by an earlier call, for example a set followed
    // by a clear within 2 seconds, then finds a newer number and does nothing.
    const int generation = ++m_noMoreDataGeneration;
    if (!noMoreData) {
        m_noMoreDataShowing = false;
        setOverrideText({});
        place();
        return;
    }
    // Idle at once; the note stays in the footer's room for a while, then the room goes.
    if (state() != State::Idle)
        setState(State::Idle);
    m_noMoreDataShowing = true;
    setOverrideText(m_noMoreDataTitle);
    place();
    after(noMoreDataShownMs, this, [this, generation] {
        if (generation != m_noMoreDataGeneration)
            return;
        m_noMoreDataShowing = false;
        // Only here is a load's room given back; setState(Idle) above leaves the inset as it was,
        // so the note stays in that space until the timer fires.
        setRoom(0);
        place();
    });
}

void RefreshFooterView::setNoMoreDataTitle(const QString& title)
{
    m_noMoreDataTitle = title;
    if (m_noMoreDataShowing)
        setOverrideText(title);
}

bool RefreshFooterView::canRefresh() const
{
    return !m_noMoreData;
}

bool RefreshFooterView::contentIsTallerThanView() const
{
    const ScrollView* view = scrollView();
    // False without a scroll view. Content exactly as tall as the view also counts as not taller,
    // so the footer then neither shows nor loads.
    return view && view->contentSize().height() > view->height();
}

double RefreshFooterView::overshoot() const
{
    const ScrollView* view = scrollView();
    if (!view)
        return 0;
    // The content's own end, without the room this footer takes while loading.
    const double end = view->maximumContentOffset().y() - m_room;
    // Example: a maximum offset of 500 with 44 of room gives an end of 456. An offset of 480 is
    // then 24 past the end, above the 20-point threshold.
    return view->contentOffset().y() - end;
}

void RefreshFooterView::draggedTo(double overshoot)
{
    // The state is left alone while loading, on the last page, or when the content fits the view,
    // so a short list never pulls.
    if (isRefreshing() || !canRefresh() || !contentIsTallerThanView())
        return;
    setState(overshoot > threshold ? State::Pulling : State::Idle);
}

void RefreshFooterView::dragEnded(double overshoot)
{
    if (state() == State::Pulling)
        beginRefreshing();
}

void RefreshFooterView::setRoom(double room)
{
    ScrollView* view = scrollView();
    if (!view || room == m_room)
        return;
    QMarginsF inset = view->contentInset();
    // Only the difference is added, so insets set by others stay: room going from 0 to 44 adds 44,
    // and going from 44 to 0 removes it.
    inset.setBottom(inset.bottom() + room - m_room);
    m_room = room;
    view->setContentInset(inset);
    if (view->isDragging())
        return;
    const double end = view->maximumContentOffset().y();
    // Shrinking the room can leave the offset past the new end; it then animates back to that end.
    // During a drag the finger's position is left alone.
    if (view->contentOffset().y() > end)
        view->setContentOffset(QPointF(view->contentOffset().x(), end), true);
}

void RefreshFooterView::place()
{
    const ScrollView* view = scrollView();
    if (!view)
        return;
    // The top sits at the content's bottom edge in the view's coordinates, so the strip moves with
    // the content.
    setFrame(QRectF(0, view->contentSize().height() - view->contentOffset().y(), view->width(), height));
    // With the flag set, the footer shows only while the note is up.
    setVisible(contentIsTallerThanView() && (!m_noMoreData || m_noMoreDataShowing));
}
