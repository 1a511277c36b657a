/*
 * Lays out sections of rows, each with an optional header and footer, on a vertical ScrollView,
 * asking the data source for counts and cells and the delegate for heights and section views.
 * Setters mark the geometry stale and queue a layout. layoutIfNeeded rebuilds the geometry when
 * stale, then updateLive keeps a view in m_live for each part within the visible band, and hides
 * cells that leave so dequeueReusableCell can hand them out again. Callbacks may reload, lay out
 * or destroy the table: m_inLayout, m_layoutAgain and m_reloadPending turn nested requests into
 * further rounds of the outer loop, and QPointer guards stop all work once the table is gone.
 * Selection lives in m_selected, apart from the cells, and presses from ScrollView turn into
 * highlights and selections.
 */
#include "lists/TableView.h"

#include "lists/TableViewDataSource.h"
#include "lists/TableViewDelegate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bounds how often the layout loop repeats when callbacks keep asking for another layout, so a
// callback that always asks cannot loop forever.
constexpr int tableMaximumLayoutRounds = 8;
// Views are kept live in a band reaching a quarter of the visible height past each edge: a visible
// height of 400 adds 100 points above and below.
constexpr double tableLiveMarginShare = 0.25;

// Rounds each edge and not the origin and size, so neighbouring frames keep sharing an edge: top
// 10.4 and bottom 30.8 give 10 and 31 (height 21), and a frame starting at 30.8 also starts at 31.
QRect tableWholePoints(const QRectF& frame)
{
    const int left = int(std::lround(frame.left()));
    const int top = int(std::lround(frame.top()));
    const int right = int(std::lround(frame.right()));
    const int bottom = int(std::lround(frame.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

// A View reports its bounds height, any other widget its plain height; null gives 0 and negatives
// become 0.
double heightOf(const QWidget* view)
{
    if (!view)
        return 0;
    if (const auto* asView = qobject_cast<const View*>(view))
        return std::max(0.0, asView->boundsSize().height());
    return std::max(0, view->height());
}

} // namespace

TableView::TableView(QWidget* parent) : ScrollView(parent)
{
    setBackgroundColor(Qt::white);
}

TableView::~TableView()
{
    // Nothing is told during teardown: the data source and delegate may be half gone.
    m_dataSource = nullptr;
    m_delegate = nullptr;
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    // Data setters only mark the geometry stale and queue a layout, so several calls in a row cost
    // one layout.
    m_dataSource = dataSource;
    m_geometryValid = false;
    scheduleLayout();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    m_delegate = delegate;
    m_geometryValid = false;
    scheduleLayout();
}

void TableView::setRowHeight(double height)
{
    // Negative heights are stored as 0.
    m_rowHeight = std::max(0.0, height);
    m_geometryValid = false;
    scheduleLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    m_sectionHeaderHeight = std::max(0.0, height);
    m_geometryValid = false;
    scheduleLayout();
}

void TableView::setSectionFooterHeight(double height)
{
    m_sectionFooterHeight = std::max(0.0, height);
    m_geometryValid = false;
    scheduleLayout();
}

void TableView::setTableHeaderView(QWidget* view)
{
    // The old view is only hidden, neither deleted nor reparented. The height is read once here,
    // so a later change to the view's size is not seen until it is set again. Unlike the data
    // setters, this lays out at once.
    if (m_tableHeaderView && m_tableHeaderView != view)
        m_tableHeaderView->hide();
    m_tableHeaderView = view;
    m_tableHeaderHeight = heightOf(view);
    if (view && view->parentWidget() != contentView())
        view->setParent(contentView());
    m_geometryValid = false;
    layoutIfNeeded();
}

void TableView::setTableFooterView(QWidget* view)
{
    if (m_tableFooterView && m_tableFooterView != view)
        m_tableFooterView->hide();
    m_tableFooterView = view;
    m_tableFooterHeight = heightOf(view);
    if (view && view->parentWidget() != contentView())
        view->setParent(contentView());
    m_geometryValid = false;
    layoutIfNeeded();
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    // Only live row cells are restyled; pooled cells get the style when updateLive shows them
    // again.
    for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
        if (auto* cell = qobject_cast<TableViewCell*>(it->view.data()); cell && it.key().part == Part::Row)
            applySeparator(cell);
}

void TableView::setSeparatorColor(const QColor& color)
{
    m_separatorColor = color;
    // Reapplies the current style so every live cell picks up the new colour.
    setSeparatorStyle(m_separatorStyle);
}

void TableView::setSeparatorInset(double left)
{
    m_separatorInset = left;
    setSeparatorStyle(m_separatorStyle);
}

void TableView::applySeparator(TableViewCell* cell)
{
    cell->setSeparator(m_separatorStyle == SeparatorStyle::SingleLine, m_separatorColor, m_separatorInset);
}

void TableView::registerCellClass(const QString& identifier, CellFactory factory)
{
    m_cellFactories.insert(identifier, std::move(factory));
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    // An unknown identifier gets an empty pool here and falls through to the factory.
    auto& pool = m_cellPool[identifier];
    // The pool is used last in, first out. Entries whose cell was destroyed are dropped and the
    // next is tried.
    while (!pool.isEmpty()) {
        TableViewCell* cell = pool.takeLast().data();
        if (!cell)
            continue;
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = m_cellFactories.constFind(identifier);
    // Null when no factory is registered for the identifier or the factory returns null.
    if (factory == m_cellFactories.constEnd() || !*factory)
        return nullptr;
    TableViewCell* cell = (*factory)();
    if (!cell)
        return nullptr;
    // Fresh cells get the identifier they were asked for, which is what later lets recycle pool
    // them.
    cell->setReuseIdentifier(identifier);
    cell->setParent(contentView());
    return cell;
}

void TableView::registerHeaderFooterViewClass(const QString& identifier, HeaderFooterFactory factory)
{
    m_headerFooterFactories.insert(identifier, std::move(factory));
}

CollectionReusableView* TableView::dequeueReusableHeaderFooterView(const QString& identifier)
{
    // Works like dequeueReusableCell, with its own pool and factories for header and footer views.
    auto& pool = m_headerFooterPool[identifier];
    while (!pool.isEmpty()) {
        CollectionReusableView* view = pool.takeLast().data();
        if (!view)
            continue;
        view->prepareForReuse();
        return view;
    }
    const auto factory = m_headerFooterFactories.constFind(identifier);
    if (factory == m_headerFooterFactories.constEnd() || !*factory)
        return nullptr;
    CollectionReusableView* view = (*factory)();
    if (!view)
        return nullptr;
    view->setReuseIdentifier(identifier);
    view->setParent(contentView());
    return view;
}

void TableView::reloadData()
{
    m_geometryValid = false;
    m_clampAfterLayout = true;
    // Selection, press and highlight are dropped, since index paths may mean other rows after a
    // reload.
    m_selected.clear();
    m_pressedPath = IndexPath();
    m_highlightedPath = IndexPath();
    // Inside a layout, recycling now would change m_live under the running pass; instead
    // updateLive stops after its current callback and the loop's next round recycles everything
    // and rebuilds.
    if (m_inLayout) {
        m_reloadPending = true;
        m_layoutAgain = true;
        return;
    }
    recycleAll();
    layoutIfNeeded();
}

// Coalesces any number of requests into one queued call; the flag is cleared before laying out so
// that layout may schedule another.
void TableView::scheduleLayout()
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

// Queries bring the geometry up to date at once; inside a layout they read the geometry as it
// stands.
void TableView::ensureLayout()
{
    if (!m_inLayout && !m_geometryValid)
        layoutIfNeeded();
}

void TableView::layoutIfNeeded()
{
    // A nested call (from a callback or visibleRectChanged) only asks the running loop for one
    // more round.
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    // Callbacks may destroy the table; after that, each guard returns without touching any member.
    QPointer<TableView> self(this);
    m_inLayout = true;
    for (int round = 0; round < tableMaximumLayoutRounds; ++round) {
        m_layoutAgain = false;
        if (m_reloadPending) {
            m_reloadPending = false;
            recycleAll();
            if (!self)
                return;
        }
        if (!m_geometryValid) {
            m_geometryValid = true;
            computeGeometry();
            if (!self)
                return;
            // Pulls the offset back when the content shrank, but not during a drag or glide, so a
            // bounce in progress is left alone; the flag stays set until an idle layout. Content
            // 1000 shrinking to 500 in a 400 view puts the maximum at 100, so offset 550 moves to
            // 100.
            if (m_clampAfterLayout && !isDragging() && !isDecelerating()) {
                m_clampAfterLayout = false;
                const QPointF offset = contentOffset();
                const QPointF maximum = maximumContentOffset();
                // Only the upper end is clamped; an offset above the content, such as one showing
                // a top inset, is kept.
                const QPointF clamped(std::min(offset.x(), maximum.x()), std::min(offset.y(), maximum.y()));
                if (clamped != offset)
                    setContentOffset(clamped);
            }
        }
        // Runs every round even with valid geometry, since the offset or size may have changed.
        updateLive();
        if (!self)
            return;
        if (!m_layoutAgain)
            break;
    }
    // When all rounds are used with m_layoutAgain still set, the loop simply stops.
    m_inLayout = false;
}

void TableView::computeGeometry()
{
    m_geometry.clear(m_tableHeaderHeight);
    QPointer<TableView> self(this);
    // Negative counts from the data source count as zero.
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSectionsInTableView(this)) : 0;
    // The loop ends early if a callback destroyed the table.
    for (int section = 0; section < sections && self; ++section) {
        const int rows = m_dataSource ? std::max(0, m_dataSource->numberOfRowsInSection(this, section)) : 0;
        // A delegate answering no value falls back to the table-wide height.
        const double headerHeight =
            m_delegate ? m_delegate->heightForHeaderInSection(this, section).value_or(m_sectionHeaderHeight)
                       : m_sectionHeaderHeight;
        std::vector<double> rowHeights;
        rowHeights.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row)
            rowHeights.push_back(m_delegate ? m_delegate->heightForRowAtIndexPath(this, IndexPath(row, section))
                                                  .value_or(m_rowHeight)
                                            : m_rowHeight);
        const double footerHeight =
            m_delegate ? m_delegate->heightForFooterInSection(this, section).value_or(m_sectionFooterHeight)
                       : m_sectionFooterHeight;
        m_geometry.appendSection(headerHeight, rowHeights, footerHeight);
    }
    if (!self)
        return;
    m_geometry.finish(m_tableFooterHeight);
    // The content is as wide as the view, so the table scrolls only vertically.
    setContentSize(QSizeF(width(), m_geometry.contentHeight()));
    placeTableViews();
}

// The table header fills the top of the content at full width, the table footer its bottom.
void TableView::placeTableViews()
{
    if (m_tableHeaderView) {
        if (m_tableHeaderView->parentWidget() != contentView())
            m_tableHeaderView->setParent(contentView());
        const QRect geometry = tableWholePoints(QRectF(0, 0, width(), m_tableHeaderHeight));
        if (m_tableHeaderView->geometry() != geometry)
            m_tableHeaderView->setGeometry(geometry);
        m_tableHeaderView->show();
    }
    if (m_tableFooterView) {
        if (m_tableFooterView->parentWidget() != contentView())
            m_tableFooterView->setParent(contentView());
        // Content height 1200 and footer height 80 put the footer's top at 1120.
        const QRect geometry =
            tableWholePoints(QRectF(0, m_geometry.contentHeight() - m_tableFooterHeight, width(), m_tableFooterHeight));
        if (m_tableFooterView->geometry() != geometry)
            m_tableFooterView->setGeometry(geometry);
        m_tableFooterView->show();
    }
}

int TableView::numberOfSections()
{
    ensureLayout();
    return m_geometry.sectionCount();
}

int TableView::numberOfRowsInSection(int section)
{
    ensureLayout();
    return m_geometry.rowCount(section);
}

void TableView::visibleRectChanged()
{
    // Each offset or size change lays out live views; during a layout it only requests another
    // round.
    layoutIfNeeded();
}

void TableView::updateLive()
{
    // A width change resizes the content and the table views without recomputing the stored
    // heights.
    if (contentSize().width() != width()) {
        setContentSize(QSizeF(width(), m_geometry.contentHeight()));
        placeTableViews();
    }
    const QRectF visible = visibleRect();
    const double margin = visible.height() * tableLiveMarginShare;
    const double top = visible.top() - margin;
    const double bottom = visible.bottom() + margin;

    // Section headers pin to the top of the visible part, footers to its bottom.
    const double headerPin = contentOffset().y() + contentInset().top();
    // Offset 200, height 400 and bottom inset 50 pin footers at 550.
    const double footerPin = contentOffset().y() + height() - contentInset().bottom();
    QList<std::pair<Key, QRectF>> wanted;
    QSet<Key> wantedKeys;
    for (const auto& [part, path, frame] : m_geometry.partsWithin(top, bottom, width(), headerPin, footerPin)) {
        wanted.append({Key{part, path}, frame});
        wantedKeys.insert(Key{part, path});
    }

    QList<std::pair<Key, Live>> leaving;
    // Leaving entries are removed from m_live before recycling, so callbacks in recycle see only
    // staying views; entries whose view was destroyed leave too.
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (!it->view || !wantedKeys.contains(it.key())) {
            leaving.append({it.key(), it.value()});
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
    QPointer<TableView> self(this);
    for (const auto& [key, live] : leaving) {
        recycle(key, live);
        // A reload during a callback ends this pass; the layout loop's next round recycles all and
        // rebuilds.
        if (!self || m_reloadPending)
            return;
    }

    bool rowsAdded = false;
    QList<QWidget*> newSectionViews;
    for (const auto& [key, frame] : std::as_const(wanted)) {
        const auto live = m_live.find(key);
        if (live != m_live.end()) {
            // Staying views move only when their frame changed, as for a pinned header sliding
            // along.
            if (live->frame != frame) {
                live->frame = frame;
                place(key, live->view, frame);
            }
            continue;
        }
        QWidget* view = obtain(key);
        if (!self || m_reloadPending)
            return;
        // A part with no view is skipped now and asked for again on the next update.
        if (!view)
            continue;
        m_live.insert(key, Live{view, frame});
        if (key.part == Part::Row) {
            rowsAdded = true;
            if (auto* cell = qobject_cast<TableViewCell*>(view)) {
                // Selection and highlight come from the table's own records, so a reused cell
                // shows this row's state.
                cell->setSelected(m_selected.contains(key.path), false);
                cell->setHighlighted(key.path == m_highlightedPath, false);
                applySeparator(cell);
                if (m_delegate)
                    m_delegate->willDisplayCell(this, cell, key.path);
                if (!self || m_reloadPending)
                    return;
            }
        } else {
            newSectionViews.append(view);
        }
        place(key, view, frame);
    }
    // Section headers and footers lie above the rows that pass under them.
    if (rowsAdded) {
        // Added rows may stack above headers and footers, so all live ones are raised; otherwise
        // only new section views need it.
        for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
            if (it.key().part != Part::Row && it->view)
                it->view->raise();
    } else {
        for (QWidget* view : std::as_const(newSectionViews))
            view->raise();
    }
}

QWidget* TableView::obtain(const Key& key)
{
    QWidget* view = nullptr;
    switch (key.part) {
    case Part::Row:
        view = m_dataSource ? m_dataSource->cellForRowAtIndexPath(this, key.path) : nullptr;
        break;
    case Part::Header:
        view = m_delegate ? m_delegate->viewForHeaderInSection(this, key.path.section) : nullptr;
        break;
    case Part::Footer:
        view = m_delegate ? m_delegate->viewForFooterInSection(this, key.path.section) : nullptr;
        break;
    }
    // The table header and footer views and any view already live are refused, so no widget holds
    // two places.
    if (!view || view == m_tableHeaderView || view == m_tableFooterView)
        return nullptr;
    // A view already shown elsewhere cannot take a second place.
    for (const Live& live : std::as_const(m_live))
        if (live.view == view)
            return nullptr;
    return view;
}

void TableView::place(const Key& key, QWidget* view, const QRectF& frame)
{
    if (view->parentWidget() != contentView())
        view->setParent(contentView());
    // Reusable views learn the index path they now show.
    if (auto* reusable = qobject_cast<CollectionReusableView*>(view))
        reusable->setIndexPath(key.path);
    const QRect geometry = tableWholePoints(frame);
    if (view->geometry() != geometry)
        view->setGeometry(geometry);
    if (view->isHidden())
        view->show();
}

// Rows clear their highlight and tell the delegate before being hidden; a cell with a reuse
// identifier goes to its pool with a cleared index path, any other row view is deleted.
void TableView::recycle(const Key& key, const Live& live)
{
    QWidget* view = live.view;
    if (!view)
        return;
    if (key.part == Part::Row) {
        auto* cell = qobject_cast<TableViewCell*>(view);
        if (cell && key.path == m_highlightedPath)
            cell->setHighlighted(false, false);
        if (cell && m_delegate) {
            QPointer<QWidget> guard(view);
            m_delegate->didEndDisplayingCell(this, cell, key.path);
            // The delegate destroyed the cell, so nothing is left to hide or pool.
            if (!guard)
                return;
        }
        view->hide();
        if (!cell || cell->reuseIdentifier().isEmpty()) {
            // Deleted on a later event loop turn, not at once.
            view->deleteLater();
            return;
        }
        cell->setIndexPath(IndexPath());
        m_cellPool[cell->reuseIdentifier()].append(cell);
        return;
    }
    view->hide();
    auto* reusable = qobject_cast<CollectionReusableView*>(view);
    if (reusable && !reusable->reuseIdentifier().isEmpty()) {
        reusable->setIndexPath(IndexPath());
        m_headerFooterPool[reusable->reuseIdentifier()].append(reusable);
    }
    // Any other header or footer view stays with the table; the delegate may hand it out again.
}

void TableView::recycleAll()
{
    // m_live is emptied before the loop, so callbacks during recycling see no live views.
    const auto live = std::exchange(m_live, {});
    QPointer<TableView> self(this);
    for (auto it = live.begin(); it != live.end(); ++it) {
        recycle(it.key(), it.value());
        if (!self)
            return;
    }
}

QRectF TableView::rectForSection(int section)
{
    ensureLayout();
    // Rect queries read the stored geometry at the current width.
    return m_geometry.sectionRect(section, width());
}

QRectF TableView::rectForHeaderInSection(int section)
{
    ensureLayout();
    return m_geometry.headerRect(section, width());
}

QRectF TableView::rectForFooterInSection(int section)
{
    ensureLayout();
    return m_geometry.footerRect(section, width());
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& path)
{
    ensureLayout();
    return m_geometry.rowRect(path, width());
}

TableViewCell* TableView::liveCell(const IndexPath& path) const
{
    // Does no layout: rows outside the live band give null.
    const auto it = m_live.constFind(Key{Part::Row, path});
    return it == m_live.constEnd() ? nullptr : qobject_cast<TableViewCell*>(it->view.data());
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& path)
{
    ensureLayout();
    return liveCell(path);
}

QList<IndexPath> TableView::indexPathsForVisibleRows()
{
    ensureLayout();
    // Only rows meeting the visible rect count, not the wider live band; paths come sorted.
    const QRectF visible = visibleRect();
    QList<IndexPath> paths;
    for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
        if (it.key().part == Part::Row && it->view && it->frame.intersects(visible))
            paths.append(it.key().path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

QList<TableViewCell*> TableView::visibleCells()
{
    QList<TableViewCell*> cells;
    for (const IndexPath& path : indexPathsForVisibleRows())
        if (TableViewCell* cell = liveCell(path))
            cells.append(cell);
    return cells;
}

IndexPath TableView::indexPathForCell(const TableViewCell* cell) const
{
    for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
        if (it.key().part == Part::Row && it->view == cell)
            return it.key().path;
    return IndexPath();
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF& contentPoint)
{
    ensureLayout();
    // Points left or right of the table give an invalid path.
    if (contentPoint.x() < 0 || contentPoint.x() >= width())
        return IndexPath();
    const IndexPath path = m_geometry.rowAt(contentPoint.y());
    if (!path.isValid())
        return IndexPath();
    // A pinned header or footer covers the rows beneath it.
    for (Part part : {Part::Header, Part::Footer}) {
        const auto live = m_live.constFind(Key{part, IndexPath(0, path.section)});
        if (live != m_live.constEnd() && live->view && live->frame.contains(contentPoint))
            return IndexPath();
    }
    return path;
}

QWidget* TableView::headerViewForSection(int section)
{
    ensureLayout();
    const auto it = m_live.constFind(Key{Part::Header, IndexPath(0, section)});
    return it == m_live.constEnd() ? nullptr : it->view.data();
}

QWidget* TableView::footerViewForSection(int section)
{
    ensureLayout();
    const auto it = m_live.constFind(Key{Part::Footer, IndexPath(0, section)});
    return it == m_live.constEnd() ? nullptr : it->view.data();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, ScrollPosition position, bool animated)
{
    const QRectF frame = rectForRowAtIndexPath(path);
    // A null rect (zero width and height) leaves nothing to scroll to.
    if (frame.isNull())
        return;
    QPointF target = contentOffset();
    switch (position) {
    case ScrollPosition::None: {
        // None moves the least: with visible 0 to 400 and a row from 390 to 434 the target becomes
        // 34; a row taller than the view lines up by its top.
        const QRectF visible = visibleRect();
        if (frame.bottom() > visible.bottom())
            target.setY(frame.bottom() - height());
        if (frame.top() < target.y())
            target.setY(frame.top());
        break;
    }
    case ScrollPosition::Top:
        // Top and Bottom put the row against the inset edges; every target is then clamped into
        // the range.
        target.setY(frame.top() - contentInset().top());
        break;
    case ScrollPosition::Middle:
        target.setY(frame.center().y() - height() / 2.0);
        break;
    case ScrollPosition::Bottom:
        target.setY(frame.bottom() - height() + contentInset().bottom());
        break;
    }
    setContentOffset(clampedContentOffset(target), animated);
}

void TableView::setAllowsSelection(bool allows)
{
    m_allowsSelection = allows;
    // Turning selection off deselects every row without telling the delegate.
    if (!allows)
        for (const IndexPath& path : indexPathsForSelectedRows())
            deselectRowAtIndexPath(path, false);
}

void TableView::setAllowsMultipleSelection(bool allows)
{
    m_allowsMultipleSelection = allows;
}

IndexPath TableView::indexPathForSelectedRow() const
{
    const QList<IndexPath> paths = indexPathsForSelectedRows();
    // The lowest selected path in sorted order.
    return paths.isEmpty() ? IndexPath() : paths.front();
}

QList<IndexPath> TableView::indexPathsForSelectedRows() const
{
    QList<IndexPath> paths(m_selected.begin(), m_selected.end());
    std::sort(paths.begin(), paths.end());
    return paths;
}

void TableView::selectRowAtIndexPath(const IndexPath& path, bool animated, ScrollPosition position)
{
    ensureLayout();
    // Selection by code tells the delegate nothing; paths outside the geometry are ignored.
    if (!m_allowsSelection || !m_geometry.containsRow(path))
        return;
    if (!m_allowsMultipleSelection)
        for (const IndexPath& other : indexPathsForSelectedRows())
            if (other != path)
                deselectRowAtIndexPath(other, animated);
    m_selected.insert(path);
    if (TableViewCell* cell = liveCell(path))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated)
{
    if (!m_selected.remove(path))
        return;
    if (TableViewCell* cell = liveCell(path))
        cell->setSelected(false, animated);
}

void TableView::userSelect(const IndexPath& path)
{
    if (!m_allowsSelection || !m_geometry.containsRow(path))
        return;
    QPointer<TableView> self(this);
    // With multiple selection a tap on a selected row toggles it off.
    if (m_allowsMultipleSelection && m_selected.contains(path)) {
        deselectRowAtIndexPath(path, true);
        if (m_delegate)
            m_delegate->didDeselectRowAtIndexPath(this, path);
        return;
    }
    if (!m_allowsMultipleSelection) {
        for (const IndexPath& other : indexPathsForSelectedRows()) {
            if (other == path)
                continue;
            deselectRowAtIndexPath(other, true);
            if (m_delegate)
                m_delegate->didDeselectRowAtIndexPath(this, other);
            if (!self)
                return;
        }
    }
    // Checked again because deselect callbacks may have reloaded the data, leaving the row gone.
    if (!m_geometry.containsRow(path))
        return;
    m_selected.insert(path);
    if (TableViewCell* cell = liveCell(path))
        cell->setSelected(true, true);
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(this, path);
}

void TableView::unhighlight()
{
    if (!m_highlightedPath.isValid())
        return;
    // The path is cleared before the callbacks, so a nested call finds nothing to undo.
    const IndexPath path = std::exchange(m_highlightedPath, IndexPath());
    if (TableViewCell* cell = liveCell(path))
        cell->setHighlighted(false, true);
    if (m_delegate)
        m_delegate->didUnhighlightRowAtIndexPath(this, path);
}

void TableView::pressBegan(const QPointF& contentPoint)
{
    unhighlight();
    m_pressedPath = indexPathForRowAtPoint(contentPoint);
    // Highlights only when selection is allowed and the delegate agrees.
    if (!m_pressedPath.isValid() || !m_allowsSelection)
        return;
    if (m_delegate && !m_delegate->shouldHighlightRowAtIndexPath(this, m_pressedPath))
        return;
    m_highlightedPath = m_pressedPath;
    if (TableViewCell* cell = liveCell(m_highlightedPath))
        cell->setHighlighted(true, false);
    if (m_delegate)
        m_delegate->didHighlightRowAtIndexPath(this, m_highlightedPath);
}

void TableView::pressEnded(const QPointF& contentPoint, bool tapped)
{
    const IndexPath pressed = std::exchange(m_pressedPath, IndexPath());
    QPointer<TableView> self(this);
    unhighlight();
    // unhighlight may call the delegate, which may destroy the table.
    if (!self || !tapped || !pressed.isValid())
        return;
    // The release must still be over the pressed row, so a tap that drifts onto another row
    // selects nothing.
    if (indexPathForRowAtPoint(contentPoint) != pressed)
        return;
    userSelect(pressed);
}

void TableView::pressCancelled()
{
    m_pressedPath = IndexPath();
    unhighlight();
}

// Counts live row cells plus pooled ones still alive, that is every cell the table currently
// holds.
int TableView::cellWidgetCount() const
{
    int count = 0;
    for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
        if (it.key().part == Part::Row && it->view)
            ++count;
    for (const auto& pool : m_cellPool)
        for (const auto& cell : pool)
            if (cell)
                ++count;
    return count;
}
