#pragma once

#include "lists/CollectionViewCell.h"
#include "lists/CollectionViewLayoutAttributes.h"
#include "lists/IndexPath.h"
#include "lists/ScrollView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class CollectionViewDataSource;
class CollectionViewDelegate;
class CollectionViewLayout;

// A scrolling list of items placed by a pluggable layout. Only the elements within the visible
// part (and a margin of a quarter view around it) live as widgets; an element that leaves goes
// back to the pool of its reuse identifier and is handed out again by dequeueReusableCell().
//
// The data source and the delegate are not owned; they must outlive the view or be cleared.
// Points (indexPathForItemAtPoint, frames) are in content points.
class CollectionView : public ScrollView
{
    Q_OBJECT
public:
    using CellFactory = std::function<CollectionViewCell*()>;
    using SupplementaryViewFactory = std::function<CollectionReusableView*()>;

    enum class ScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

    // The view owns the layout.
    explicit CollectionView(CollectionViewLayout* layout, QWidget* parent = nullptr);
    ~CollectionView() override;

    CollectionViewLayout* collectionViewLayout() const { return m_layout.get(); }
    // Replaces (and deletes) the layout; the items are laid out anew.
    void setCollectionViewLayout(CollectionViewLayout* layout);

    CollectionViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(CollectionViewDelegate* delegate);

    // Cells made for identifier come from factory (a new cell each call, unparented).
    void registerCellClass(const QString& identifier, CellFactory factory);
    template <class Cell>
    void registerCellClass(const QString& identifier)
    {
        registerCellClass(identifier, [] { return new Cell(); });
    }
    // A cell of identifier for path: one from the pool (after prepareForReuse()), else a new one.
    // Null for an identifier never registered.
    CollectionViewCell* dequeueReusableCell(const QString& identifier, const IndexPath& path);
    template <class Cell>
    Cell* dequeueReusableCell(const QString& identifier, const IndexPath& path)
    {
        return qobject_cast<Cell*>(dequeueReusableCell(identifier, path));
    }

    void registerSupplementaryViewClass(const QString& kind, const QString& identifier,
                                        SupplementaryViewFactory factory);
    CollectionReusableView* dequeueReusableSupplementaryView(const QString& kind,
                                                             const QString& identifier,
                                                             const IndexPath& path);

    // Reads the counts again, drops every shown element and the selection, prepares the layout
    // and shows the items now. An offset past the new end moves back to the end.
    void reloadData();
    // Prepares the layout again at the next layout pass, keeping the counts.
    void invalidateLayout();
    // Runs a pending layout pass now.
    void layoutIfNeeded();

    // The counts of the last reload.
    int numberOfSections();
    int numberOfItemsInSection(int section);

    // The live cell at path (shown or within the margin), else null.
    CollectionViewCell* cellForItemAtIndexPath(const IndexPath& path);
    // Cells whose frames meet the visible part, in item order.
    QList<CollectionViewCell*> visibleCells();
    QList<IndexPath> indexPathsForVisibleItems();
    CollectionReusableView* supplementaryViewForElementKind(const QString& kind, const IndexPath& path);
    IndexPath indexPathForCell(const CollectionViewCell* cell) const;
    // The topmost item whose frame holds point; invalid when none.
    IndexPath indexPathForItemAtPoint(const QPointF& contentPoint);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& path);

    void scrollToItem(const IndexPath& path, ScrollPosition position, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    QList<IndexPath> indexPathsForSelectedItems() const;
    // Selection by code: no delegate calls.
    void selectItemAtIndexPath(const IndexPath& path, bool animated,
                               ScrollPosition position = ScrollPosition::None);
    void deselectItemAtIndexPath(const IndexPath& path, bool animated);

    // Cell widgets this view holds, shown or pooled.
    int cellWidgetCount() const;

protected:
    void visibleRectChanged() override;
    void pressBegan(const QPointF& contentPoint) override;
    void pressEnded(const QPointF& contentPoint, bool tapped) override;
    void pressCancelled() override;

private:
    struct ElementKey
    {
        QString kind; // empty for cells
        IndexPath path;
        bool operator==(const ElementKey&) const = default;
        friend size_t qHash(const ElementKey& key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.kind, key.path);
        }
    };
    struct LiveElement
    {
        QPointer<CollectionReusableView> view;
        CollectionViewLayoutAttributes attributes;
    };

    void readCountsIfNeeded();
    bool isValidItem(const IndexPath& path);
    bool isValidSupplementary(const IndexPath& path);
    void updateLiveElements();
    CollectionReusableView* obtainView(const CollectionViewLayoutAttributes& attributes);
    void place(CollectionReusableView* view, const CollectionViewLayoutAttributes& attributes);
    void recycle(const ElementKey& key, const LiveElement& element);
    void recycleAll();
    void restack();
    void scheduleLayout();
    // Runs the layout pass when one is pending and none is running (queries call it).
    void ensureLayout();
    void userSelect(const IndexPath& path);
    void unhighlight();
    CollectionViewCell* liveCell(const IndexPath& path) const;
    QPointF targetOffsetFor(const QRectF& frame, ScrollPosition position) const;

    std::unique_ptr<CollectionViewLayout> m_layout;
    CollectionViewDataSource* m_dataSource = nullptr;
    CollectionViewDelegate* m_delegate = nullptr;

    QHash<QString, CellFactory> m_cellFactories;
    QHash<QString, SupplementaryViewFactory> m_supplementaryFactories; // key: kind + '\n' + id
    QHash<QString, QList<QPointer<CollectionReusableView>>> m_cellPool;
    QHash<QString, QList<QPointer<CollectionReusableView>>> m_supplementaryPool;
    QHash<ElementKey, LiveElement> m_live;
    QList<CollectionReusableView*> m_stack;

    QList<int> m_itemCounts; // per section, from the last reload
    bool m_countsValid = false;
    bool m_layoutValid = false;
    bool m_inLayout = false;
    bool m_layoutAgain = false;
    bool m_layoutScheduled = false;
    bool m_clampAfterLayout = false;
    bool m_reloadPending = false;
    QSize m_preparedSize;

    QSet<IndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    IndexPath m_pressedPath;
    IndexPath m_highlightedPath;
};
