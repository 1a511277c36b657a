/*
 * Shows the elements a CollectionViewLayout places. It asks the data source for counts and views,
 * and keeps a view alive only for elements that meet the visible rectangle widened by a quarter of
 * its size. Views that leave are recycled into pools keyed by reuse identifier (plus kind for
 * supplementary views), and the dequeue methods hand them out again. Layout runs in rounds guarded
 * by m_inLayout: calls made from callbacks during a run only ask for another round, and each
 * callback is followed by a check that this view still exists. Selection and highlight are held by
 * index path and copied onto cells as they go live.
 */
#include "lists/CollectionView.h"

#include "base/Log.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/CollectionViewDelegate.h"
#include "lists/CollectionViewLayout.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace {

// Passes of one layout run when callbacks keep changing what is shown.
constexpr int maximumLayoutRounds = 8;
// The part around the visible rectangle whose elements also live, as a share of the view's size.
constexpr double liveMarginShare = 0.25;

// Rounds each edge rather than origin and size, so neighbours that share an edge still touch: left
// 10.4 and right 30.6 become 10 and 31, width 21, where rounding the width alone would give 20 and
// leave a gap.
QRect wholePoints(const QRectF& frame)
{
    const int left = int(std::lround(frame.left()));
    const int top = int(std::lround(frame.top()));
    const int right = int(std::lround(frame.right()));
    const int bottom = int(std::lround(frame.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

// The newline keeps the pair ("ab", "c") apart from ("a", "bc") as long as neither part holds a
// newline.
QString supplementaryKey(const QString& kind, const QString& identifier)
{
    return kind + QLatin1Char('\n') + identifier;
}

} // namespace

// Lays out at once; with no data source yet the counts are empty and nothing is shown.
CollectionView::CollectionView(CollectionViewLayout* layout, QWidget* parent) : ScrollView(parent)
{
    setCollectionViewLayout(layout);
}

CollectionView::~CollectionView()
{
    // Nothing is told during teardown: the data source and delegate may be half gone.
    m_dataSource = nullptr;
    m_delegate = nullptr;
    // The layout is owned by this view and is destroyed with its members after this body; clearing
    // its back-pointer first keeps it from reaching a half-destroyed view.
    if (m_layout)
        m_layout->m_collectionView = nullptr;
}

// Takes ownership of layout and deletes the previous one; with a null layout, later layout runs do
// nothing. Called during a run, it only asks for another round.
void CollectionView::setCollectionViewLayout(CollectionViewLayout* layout)
{
    if (layout == m_layout.get())
        return;
    if (m_layout)
        m_layout->m_collectionView = nullptr;
    m_layout.reset(layout);
    if (m_layout)
        m_layout->m_collectionView = this;
    m_layoutValid = false;
    if (!m_inLayout)
        layoutIfNeeded();
    else
        m_layoutAgain = true;
}

// Counts and layout are only marked stale here and the run is queued, so several setters in a row
// lead to one run on the event loop.
void CollectionView::setDataSource(CollectionViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    m_countsValid = false;
    m_layoutValid = false;
    scheduleLayout();
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate)
{
    m_delegate = delegate;
    m_layoutValid = false;
    scheduleLayout();
}

// A second registration under the same identifier replaces the first.
void CollectionView::registerCellClass(const QString& identifier, CellFactory factory)
{
    m_cellFactories.insert(identifier, std::move(factory));
}

// Pooled cells come back last in, first out, and entries whose view was deleted or is not a cell
// are dropped on the way. With an empty pool, the registered factory makes a new cell, which is
// tagged with the identifier and parented to the content view; with no factory there is a log line
// and null.
CollectionViewCell* CollectionView::dequeueReusableCell(const QString& identifier, const IndexPath& path)
{
    auto& pool = m_cellPool[identifier];
    while (!pool.isEmpty()) {
        auto* cell = qobject_cast<CollectionViewCell*>(pool.takeLast().data());
        if (!cell)
            continue;
        cell->prepareForReuse();
        cell->setIndexPath(path);
        return cell;
    }
    const auto factory = m_cellFactories.constFind(identifier);
    if (factory == m_cellFactories.constEnd() || !*factory) {
        yLog() << QStringLiteral("no cell class registered for the reuse identifier \"%1\"").arg(identifier);
        return nullptr;
    }
    CollectionViewCell* cell = (*factory)();
    if (!cell)
        return nullptr;
    cell->setReuseIdentifier(identifier);
    cell->setIndexPath(path);
    cell->setParent(contentView());
    return cell;
}

// Factories are keyed by kind and identifier together, so one identifier can serve several kinds.
void CollectionView::registerSupplementaryViewClass(const QString& kind, const QString& identifier,
                                                    SupplementaryViewFactory factory)
{
    m_supplementaryFactories.insert(supplementaryKey(kind, identifier), std::move(factory));
}

// Works like dequeueReusableCell with pools keyed by kind and identifier; a new view also records
// its kind in the collectionElementKind property.
CollectionReusableView* CollectionView::dequeueReusableSupplementaryView(const QString& kind,
                                                                         const QString& identifier,
                                                                         const IndexPath& path)
{
    const QString key = supplementaryKey(kind, identifier);
    auto& pool = m_supplementaryPool[key];
    while (!pool.isEmpty()) {
        CollectionReusableView* view = pool.takeLast().data();
        if (!view)
            continue;
        view->prepareForReuse();
        view->setIndexPath(path);
        return view;
    }
    const auto factory = m_supplementaryFactories.constFind(key);
    if (factory == m_supplementaryFactories.constEnd() || !*factory) {
        yLog() << QStringLiteral("no view class registered for the kind \"%1\" and the reuse identifier \"%2\"")
                      .arg(kind, identifier);
        return nullptr;
    }
    CollectionReusableView* view = (*factory)();
    if (!view)
        return nullptr;
    view->setReuseIdentifier(identifier);
    view->setProperty("collectionElementKind", kind);
    view->setIndexPath(path);
    view->setParent(contentView());
    return view;
}

// Selection, press and highlight are dropped because the same paths may now name other items. The
// content offset is clamped after the next prepare in case the content shrank.
void CollectionView::reloadData()
{
    m_countsValid = false;
    m_layoutValid = false;
    m_clampAfterLayout = true;
    m_selected.clear();
    m_pressedPath = IndexPath();
    m_highlightedPath = IndexPath();
    if (m_inLayout) {
        // A callback reloaded: the running pass starts over with the new counts.
        m_reloadPending = true;
        m_layoutAgain = true;
        return;
    }
    // Every live view goes back to its pool first, so the new counts are laid out from scratch.
    recycleAll();
    layoutIfNeeded();
}

void CollectionView::invalidateLayout()
{
    m_layoutValid = false;
    if (m_inLayout)
        m_layoutAgain = true;
    else
        scheduleLayout();
}

// m_layoutScheduled makes any number of calls before the event loop turns cost one queued
// layoutIfNeeded.
void CollectionView::scheduleLayout()
{
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutScheduled = false;
            layoutIfNeeded();
        },
        Qt::QueuedConnection);
}

// Query methods call this so they answer for the current counts and size. Inside a run it does
// nothing, so a callback sees the state of the pass in progress.
void CollectionView::ensureLayout()
{
    if (!m_inLayout && (!m_countsValid || !m_layoutValid || m_preparedSize != size()))
        layoutIfNeeded();
}

// Runs at most eight rounds, each ending with an update of the live elements; a round repeats only
// if something during it set m_layoutAgain, such as a callback that invalidates or reloads. The
// layout is prepared again only when it is marked invalid or the view size differs from the size
// it was prepared for.
void CollectionView::layoutIfNeeded()
{
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    if (!m_layout)
        return;
    QPointer<CollectionView> self(this);
    m_inLayout = true;
    for (int round = 0; round < maximumLayoutRounds; ++round) {
        m_layoutAgain = false;
        if (m_reloadPending) {
            m_reloadPending = false;
            recycleAll();
            // A callback during recycling may have deleted this view, and then nothing of it may
            // be touched.
            if (!self)
                return;
        }
        readCountsIfNeeded();
        if (!m_layoutValid || m_preparedSize != size()) {
            m_layoutValid = true;
            m_preparedSize = size();
            m_layout->prepareLayout();
            setContentSize(m_layout->collectionViewContentSize());
            // Clamping waits while a drag or deceleration is under way, and the flag stays set for
            // a later prepare. Only the upper bound is applied: offset y 900 with maximum 400
            // becomes 400.
            if (m_clampAfterLayout && !isDragging() && !isDecelerating()) {
                m_clampAfterLayout = false;
                const QPointF offset = contentOffset();
                const QPointF maximum = maximumContentOffset();
                const QPointF clamped(std::min(offset.x(), maximum.x()), std::min(offset.y(), maximum.y()));
                if (clamped != offset)
                    setContentOffset(clamped); // lays out again through visibleRectChanged
            }
        }
        updateLiveElements();
        if (!self)
            return;
        if (!m_layoutAgain)
            break;
    }
    // Also reached when eight rounds end with m_layoutAgain still set; that request then waits for
    // the next call that lays out.
    m_inLayout = false;
}

int CollectionView::numberOfSections()
{
    readCountsIfNeeded();
    return int(m_itemCounts.size());
}

int CollectionView::numberOfItemsInSection(int section)
{
    readCountsIfNeeded();
    // A section outside the counts has 0 items.
    return section >= 0 && section < m_itemCounts.size() ? m_itemCounts.at(section) : 0;
}

void CollectionView::readCountsIfNeeded()
{
    if (m_countsValid)
        return;
    // Marked valid before asking, so a data source that asks for counts from inside its own
    // callback gets the list being built instead of recursing.
    m_countsValid = true;
    m_itemCounts.clear();
    if (!m_dataSource)
        return;
    const int sections = std::max(0, m_dataSource->numberOfSectionsInCollectionView(this));
    for (int section = 0; section < sections; ++section) {
        // The data source is checked again because a callback may have removed it; negative counts
        // are taken as 0.
        const int items = m_dataSource ? m_dataSource->numberOfItemsInSection(this, section) : 0;
        m_itemCounts.append(std::max(0, items));
    }
}

bool CollectionView::isValidItem(const IndexPath& path)
{
    // A section out of range has 0 items, so any path in it fails.
    return path.isValid() && path.item < numberOfItemsInSection(path.section);
}

bool CollectionView::isValidSupplementary(const IndexPath& path)
{
    // Any item number from 0 up is accepted for supplementary views; only the section must exist.
    return path.section >= 0 && path.section < numberOfSections() && path.item >= 0;
}

void CollectionView::visibleRectChanged()
{
    // The layout is asked about the new bounds only when it is otherwise up to date, since a size
    // change already forces a full prepare.
    if (m_layout && m_layoutValid && m_preparedSize == size()
        && m_layout->shouldInvalidateLayoutForBoundsChange(visibleRect()))
        m_layoutValid = false;
    layoutIfNeeded();
}

// Sets the live views to what the layout returns for the widened area: a visible 400 by 800 gives
// an area of 600 by 1200. Leaving views are recycled before new ones are obtained, so the data
// source can dequeue them again in the same pass.
void CollectionView::updateLiveElements()
{
    const QRectF visible = visibleRect();
    const double marginX = visible.width() * liveMarginShare;
    const double marginY = visible.height() * liveMarginShare;
    const QRectF area = visible.adjusted(-marginX, -marginY, marginX, marginY);
    const QList<CollectionViewLayoutAttributes> attributes =
        m_layout->layoutAttributesForElementsInRect(area);

    // What should live: elements of the current counts that meet the area (a layout may return
    // more than asked; only the first of two answers for one place counts).
    QHash<ElementKey, qsizetype> wanted;
    wanted.reserve(attributes.size());
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        const CollectionViewLayoutAttributes& element = attributes.at(i);
        if (element.hidden || !element.frame.intersects(area))
            continue;
        if (element.isCell() ? !isValidItem(element.indexPath) : !isValidSupplementary(element.indexPath))
            continue;
        // Cells are keyed with an empty kind, and recycle uses that empty kind to tell cells from
        // supplementary views.
        const ElementKey key{element.isCell() ? QString() : element.representedElementKind, element.indexPath};
        if (!wanted.contains(key))
            wanted.insert(key, i);
    }

    QList<std::pair<ElementKey, LiveElement>> leaving;
    for (auto it = m_live.begin(); it != m_live.end();) {
        // A live view that was deleted from elsewhere also leaves the map.
        if (!it->view || !wanted.contains(it.key())) {
            leaving.append({it.key(), it.value()});
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
    QPointer<CollectionView> self(this);
    for (const auto& [key, element] : leaving) {
        recycle(key, element);
        // After a reload asked for by a callback, the next round recycles everything, so the rest
        // of this pass is not needed.
        if (!self || m_reloadPending)
            return;
    }

    for (qsizetype i = 0; i < attributes.size(); ++i) {
        const CollectionViewLayoutAttributes& element = attributes.at(i);
        const ElementKey key{element.isCell() ? QString() : element.representedElementKind, element.indexPath};
        // Skips unwanted elements and later duplicates of a place, because only the index stored
        // for the key matches.
        if (wanted.value(key, -1) != i)
            continue;
        const auto live = m_live.find(key);
        if (live != m_live.end()) {
            if (live->attributes != element) {
                live->attributes = element;
                place(live->view, element);
            }
            continue;
        }
        CollectionReusableView* view = obtainView(element);
        if (!self || m_reloadPending)
            return;
        if (!view)
            continue;
        m_live.insert(key, LiveElement{view, element});
        // Selection and highlight held by path are copied onto a cell as it goes live, before the
        // delegate sees it.
        if (auto* cell = qobject_cast<CollectionViewCell*>(view); cell && element.isCell()) {
            cell->setSelected(m_selected.contains(element.indexPath));
            cell->setHighlighted(element.indexPath == m_highlightedPath);
            if (m_delegate)
                m_delegate->willDisplayCell(this, cell, element.indexPath);
            if (!self || m_reloadPending)
                return;
        }
        place(view, element);
    }
    restack();
}

// Returns null when there is no data source, when it returns null, or when it returns a view
// already live elsewhere; the element then has no view this pass.
CollectionReusableView* CollectionView::obtainView(const CollectionViewLayoutAttributes& attributes)
{
    if (!m_dataSource)
        return nullptr;
    CollectionReusableView* view =
        attributes.isCell()
            ? m_dataSource->cellForItemAtIndexPath(this, attributes.indexPath)
            : m_dataSource->viewForSupplementaryElementOfKind(this, attributes.representedElementKind,
                                                              attributes.indexPath);
    if (!view)
        return nullptr;
    // A view already shown elsewhere cannot take a second place.
    for (const LiveElement& element : std::as_const(m_live)) {
        if (element.view == view)
            return nullptr;
    }
    if (!attributes.isCell())
        view->setProperty("collectionElementKind", attributes.representedElementKind);
    return view;
}

// Geometry is set only when it differs. Alpha below 1 gets an opacity effect, clamped at 0, and an
// alpha of 1 or more removes the effect. The view is shown again because recycle hid it.
void CollectionView::place(CollectionReusableView* view, const CollectionViewLayoutAttributes& attributes)
{
    if (view->parentWidget() != contentView())
        view->setParent(contentView());
    view->setIndexPath(attributes.indexPath);
    const QRect geometry = wholePoints(attributes.frame);
    if (view->geometry() != geometry)
        view->setGeometry(geometry);
    view->applyLayoutAttributes(attributes);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (attributes.alpha < 1.0) {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(view);
            view->setGraphicsEffect(effect);
        }
        effect->setOpacity(std::max(0.0, attributes.alpha));
    } else if (effect) {
        view->setGraphicsEffect(nullptr);
    }
    if (view->isHidden())
        view->show();
}

// Takes the view out of the stack order. For a cell it clears the highlight and tells the delegate
// the cell ended display, and stops if the delegate deleted the view. A view with no reuse
// identifier is deleted later instead of pooled; the others go to the pool that their identifier,
// and their kind for supplementary views, names.
void CollectionView::recycle(const ElementKey& key, const LiveElement& element)
{
    CollectionReusableView* view = element.view;
    if (!view)
        return;
    m_stack.removeAll(view);
    if (key.kind.isEmpty()) {
        auto* cell = qobject_cast<CollectionViewCell*>(view);
        if (cell && key.path == m_highlightedPath)
            cell->setHighlighted(false);
        if (cell && m_delegate) {
            QPointer<CollectionReusableView> guard(view);
            m_delegate->didEndDisplayingCell(this, cell, key.path);
            if (!guard)
                return;
        }
    }
    view->hide();
    view->setIndexPath(IndexPath());
    if (view->reuseIdentifier().isEmpty()) {
        view->deleteLater();
        return;
    }
    if (key.kind.isEmpty())
        m_cellPool[view->reuseIdentifier()].append(view);
    else
        m_supplementaryPool[supplementaryKey(key.kind, view->reuseIdentifier())].append(view);
}

void CollectionView::recycleAll()
{
    // m_live is emptied before any callback runs, so callbacks see no live views.
    const auto live = std::exchange(m_live, {});
    QPointer<CollectionView> self(this);
    for (auto it = live.begin(); it != live.end(); ++it) {
        recycle(it.key(), it.value());
        if (!self)
            return;
    }
    m_stack.clear();
}

// Raises views in z order only when some element has a non-zero zIndex or an order was applied
// before; otherwise sibling order is left alone.
void CollectionView::restack()
{
    bool layered = !m_stack.isEmpty();
    for (const LiveElement& element : std::as_const(m_live))
        layered = layered || element.attributes.zIndex != 0;
    if (!layered)
        return;
    QList<const LiveElement*> order;
    order.reserve(m_live.size());
    for (const LiveElement& element : std::as_const(m_live))
        if (element.view)
            order.append(&element);
    // Lower zIndex comes first, then cells before supplementary views at the same zIndex, then
    // index path order. The view raised last ends on top, so a cell at zIndex -50 lies below one
    // at 0.
    std::sort(order.begin(), order.end(), [](const LiveElement* a, const LiveElement* b) {
        if (a->attributes.zIndex != b->attributes.zIndex)
            return a->attributes.zIndex < b->attributes.zIndex;
        if (a->attributes.isCell() != b->attributes.isCell())
            return a->attributes.isCell();
        return a->attributes.indexPath < b->attributes.indexPath;
    });
    QList<CollectionReusableView*> stack;
    stack.reserve(order.size());
    for (const LiveElement* element : order)
        stack.append(element->view);
    // Views are raised only when the order differs from the last one applied.
    if (stack == m_stack)
        return;
    m_stack = stack;
    for (CollectionReusableView* view : std::as_const(m_stack))
        view->raise();
}

CollectionViewCell* CollectionView::liveCell(const IndexPath& path) const
{
    const auto it = m_live.constFind(ElementKey{QString(), path});
    return it == m_live.constEnd() ? nullptr : qobject_cast<CollectionViewCell*>(it->view.data());
}

CollectionViewCell* CollectionView::cellForItemAtIndexPath(const IndexPath& path)
{
    ensureLayout();
    return liveCell(path);
}

// Returns only cells whose frames meet the visible rectangle itself, not the wider live area, in
// index path order.
QList<CollectionViewCell*> CollectionView::visibleCells()
{
    ensureLayout();
    QList<CollectionViewCell*> cells;
    for (const IndexPath& path : indexPathsForVisibleItems())
        if (CollectionViewCell* cell = liveCell(path))
            cells.append(cell);
    return cells;
}

QList<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    ensureLayout();
    const QRectF visible = visibleRect();
    QList<IndexPath> paths;
    for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
        if (it.key().kind.isEmpty() && it->view && it->attributes.frame.intersects(visible))
            paths.append(it.key().path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

CollectionReusableView* CollectionView::supplementaryViewForElementKind(const QString& kind,
                                                                        const IndexPath& path)
{
    ensureLayout();
    const auto it = m_live.constFind(ElementKey{kind, path});
    return it == m_live.constEnd() ? nullptr : it->view.data();
}

// Only a live cell has a path; a pooled or unknown cell gives an invalid path, and no layout is
// run first.
IndexPath CollectionView::indexPathForCell(const CollectionViewCell* cell) const
{
    for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
        if (it.key().kind.isEmpty() && it->view == cell)
            return it.key().path;
    return IndexPath();
}

// Where elements overlap, the highest zIndex wins and ties go to the later one; in the carousel
// the item nearer the middle wins.
IndexPath CollectionView::indexPathForItemAtPoint(const QPointF& contentPoint)
{
    ensureLayout();
    if (!m_layout)
        return IndexPath();
    // A zero-size rectangle meets nothing, so the probe around the point gets a tiny size.
    const QRectF probe(contentPoint, QSizeF(0.01, 0.01));
    IndexPath found;
    int foundZ = 0;
    for (const CollectionViewLayoutAttributes& element : m_layout->layoutAttributesForElementsInRect(probe)) {
        if (!element.isCell() || element.hidden || !element.frame.contains(contentPoint)
            || !isValidItem(element.indexPath))
            continue;
        if (!found.isValid() || element.zIndex >= foundZ) {
            found = element.indexPath;
            foundZ = element.zIndex;
        }
    }
    return found;
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& path)
{
    ensureLayout();
    if (!m_layout || !isValidItem(path))
        return std::nullopt;
    return m_layout->layoutAttributesForItemAtIndexPath(path);
}

// None scrolls as little as needed: visible y 0 to 600 and frame y 550 to 700 give offset y 100,
// and a frame taller than the view keeps its top in sight. Top, Bottom, Left and Right include the
// content insets, and the result is clamped to the scroll range.
QPointF CollectionView::targetOffsetFor(const QRectF& frame, ScrollPosition position) const
{
    QPointF target = contentOffset();
    const QSizeF view(size());
    const QMarginsF inset = contentInset();
    switch (position) {
    case ScrollPosition::None: {
        const QRectF visible = visibleRect();
        if (frame.bottom() > visible.bottom())
            target.setY(frame.bottom() - view.height());
        if (frame.top() < target.y())
            target.setY(frame.top());
        if (frame.right() > visible.right())
            target.setX(frame.right() - view.width());
        if (frame.left() < target.x())
            target.setX(frame.left());
        break;
    }
    case ScrollPosition::Top:
        target.setY(frame.top() - inset.top());
        break;
    case ScrollPosition::CenteredVertically:
        target.setY(frame.center().y() - view.height() / 2);
        break;
    case ScrollPosition::Bottom:
        target.setY(frame.bottom() - view.height() + inset.bottom());
        break;
    case ScrollPosition::Left:
        target.setX(frame.left() - inset.left());
        break;
    case ScrollPosition::CenteredHorizontally:
        target.setX(frame.center().x() - view.width() / 2);
        break;
    case ScrollPosition::Right:
        target.setX(frame.right() - view.width() + inset.right());
        break;
    }
    return clampedContentOffset(target);
}

void CollectionView::scrollToItem(const IndexPath& path, ScrollPosition position, bool animated)
{
    const auto attributes = layoutAttributesForItemAtIndexPath(path);
    if (!attributes)
        return;
    setContentOffset(targetOffsetFor(attributes->frame, position), animated);
}

void CollectionView::setAllowsSelection(bool allows)
{
    m_allowsSelection = allows;
    // Turning selection off deselects everything without telling the delegate.
    if (!allows) {
        for (const IndexPath& path : indexPathsForSelectedItems())
            deselectItemAtIndexPath(path, false);
    }
}

void CollectionView::setAllowsMultipleSelection(bool allows)
{
    m_allowsMultipleSelection = allows;
}

QList<IndexPath> CollectionView::indexPathsForSelectedItems() const
{
    QList<IndexPath> paths(m_selected.begin(), m_selected.end());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Programmatic selection: the delegate is neither asked nor told. The path is kept while its cell
// is not live and is copied onto the cell when it goes live.
void CollectionView::selectItemAtIndexPath(const IndexPath& path, bool animated, ScrollPosition position)
{
    ensureLayout();
    if (!m_allowsSelection || !isValidItem(path))
        return;
    if (!m_allowsMultipleSelection) {
        for (const IndexPath& other : indexPathsForSelectedItems())
            if (other != path)
                deselectItemAtIndexPath(other, animated);
    }
    m_selected.insert(path);
    if (CollectionViewCell* cell = liveCell(path))
        cell->setSelected(true);
    if (position != ScrollPosition::None)
        scrollToItem(path, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& path, bool)
{
    if (!m_selected.remove(path))
        return;
    if (CollectionViewCell* cell = liveCell(path))
        cell->setSelected(false);
}

// Selection from a tap, with the delegate asked and told. With multiple selection, a tap on a
// selected item deselects it. With single selection, each other selected item is deselected and
// reported before this one is selected. The path is checked again after callbacks, which may have
// reloaded.
void CollectionView::userSelect(const IndexPath& path)
{
    if (!m_allowsSelection || !isValidItem(path))
        return;
    QPointer<CollectionView> self(this);
    if (m_allowsMultipleSelection && m_selected.contains(path)) {
        if (m_delegate && !m_delegate->shouldDeselectItemAtIndexPath(this, path))
            return;
        if (!self)
            return;
        deselectItemAtIndexPath(path, true);
        if (m_delegate)
            m_delegate->didDeselectItemAtIndexPath(this, path);
        return;
    }
    if (m_delegate && !m_delegate->shouldSelectItemAtIndexPath(this, path))
        return;
    if (!self || !isValidItem(path))
        return;
    if (!m_allowsMultipleSelection) {
        for (const IndexPath& other : indexPathsForSelectedItems()) {
            if (other == path)
                continue;
            deselectItemAtIndexPath(other, true);
            if (m_delegate)
                m_delegate->didDeselectItemAtIndexPath(this, other);
            if (!self)
                return;
        }
    }
    if (!isValidItem(path))
        return;
    m_selected.insert(path);
    if (CollectionViewCell* cell = liveCell(path))
        cell->setSelected(true);
    if (m_delegate)
        m_delegate->didSelectItemAtIndexPath(this, path);
}

void CollectionView::unhighlight()
{
    if (!m_highlightedPath.isValid())
        return;
    const IndexPath path = std::exchange(m_highlightedPath, IndexPath());
    if (CollectionViewCell* cell = liveCell(path))
        cell->setHighlighted(false);
    if (m_delegate)
        m_delegate->didUnhighlightItemAtIndexPath(this, path);
}

// Highlights the item under the press only when selection is allowed and the delegate agrees. The
// pressed path is kept even without a highlight, for pressEnded.
void CollectionView::pressBegan(const QPointF& contentPoint)
{
    unhighlight();
    m_pressedPath = indexPathForItemAtPoint(contentPoint);
    if (!m_pressedPath.isValid() || !m_allowsSelection)
        return;
    if (m_delegate && !m_delegate->shouldHighlightItemAtIndexPath(this, m_pressedPath))
        return;
    m_highlightedPath = m_pressedPath;
    if (CollectionViewCell* cell = liveCell(m_highlightedPath))
        cell->setHighlighted(true);
    if (m_delegate)
        m_delegate->didHighlightItemAtIndexPath(this, m_highlightedPath);
}

void CollectionView::pressEnded(const QPointF& contentPoint, bool tapped)
{
    const IndexPath pressed = std::exchange(m_pressedPath, IndexPath());
    QPointer<CollectionView> self(this);
    unhighlight();
    if (!self || !tapped || !pressed.isValid())
        return;
    // A release over a different item, or over none, selects nothing.
    if (indexPathForItemAtPoint(contentPoint) != pressed)
        return;
    userSelect(pressed);
}

void CollectionView::pressCancelled()
{
    m_pressedPath = IndexPath();
    unhighlight();
}

// Counts live and pooled cells but not supplementary views; deleted pool entries are skipped.
int CollectionView::cellWidgetCount() const
{
    int count = 0;
    for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
        if (it.key().kind.isEmpty() && it->view)
            ++count;
    for (const auto& pool : m_cellPool)
        for (const auto& cell : pool)
            if (cell)
                ++count;
    return count;
}
