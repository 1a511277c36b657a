/*
 * Drives the pull-to-refresh header. It sits just above the content's top and switches between
 * idle and pulling while the user drags down past that top. On release while pulling it starts
 * loading. While loading it holds a top content inset the strip's height.
 */
#include "lists/RefreshHeaderView.h"

#include "lists/ScrollView.h"

RefreshHeaderView::RefreshHeaderView(RefreshViewDelegate* delegate, ScrollView* scrollView)
    : RefreshView(delegate, scrollView, height)
{
    setObjectName(QStringLiteral("refreshHeader"));
    setTitle(QStringLiteral("下拉刷新"), State::Idle);
    setTitle(QStringLiteral("松开刷新"), State::Pulling);
    setTitle(QStringLiteral("加载中..."), State::Refreshing);
    place();
}

RefreshHeaderView::~RefreshHeaderView() = default;

double RefreshHeaderView::overshoot() const
{
    const ScrollView* view = scrollView();
    if (!view)
        return 0;
    // The content's own top, without the room this header takes while loading.
    const double top = view->minimumContentOffset().y() + m_room;
    // Example: with a top inset of 0, an offset of -60 gives 60, past the 54-point height, so the
    // header pulls. While loading, the minimum offset of -54 and the 54 of room cancel out.
    return top - view->contentOffset().y();
}

void RefreshHeaderView::draggedTo(double overshoot)
{
    if (!isRefreshing())
        setState(overshoot > height ? State::Pulling : State::Idle);
}

void RefreshHeaderView::dragEnded(double overshoot)
{
    if (state() == State::Pulling)
        beginRefreshing();
}

void RefreshHeaderView::setRoom(double room)
{
    ScrollView* view = scrollView();
    if (!view || room == m_room)
        return;
    // Read before the inset changes, because overshoot() uses m_room. It is true when the content
    // sits at its top or is pulled down.
    const bool atTop = overshoot() >= 0;
    QMarginsF inset = view->contentInset();
    inset.setTop(inset.top() + room - m_room);
    m_room = room;
    view->setContentInset(inset);
    if (view->isDragging())
        return; // the scroller settles within the new range when the finger is lifted
    const double top = view->minimumContentOffset().y();
    // Scrolls to the new top in two cases. One is when room is added while at the top, which
    // reveals the strip. The other is when removing room leaves the offset above the new top, for
    // example -54 against a new minimum of 0.
    if ((room > 0 && atTop) || view->contentOffset().y() < top)
        view->setContentOffset(QPointF(view->contentOffset().x(), top), true);
}

void RefreshHeaderView::place()
{
    const ScrollView* view = scrollView();
    if (!view)
        return;
    setFrame(QRectF(0, -view->contentOffset().y() - height, view->width(), height));
}
