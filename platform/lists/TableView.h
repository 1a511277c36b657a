#pragma once

#include "lists/CollectionReusableView.h"
#include "lists/IndexPath.h"
#include "lists/ScrollView.h"
#include "lists/TableViewCell.h"
#include "lists/TableViewGeometry.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>

class TableViewDataSource;
class TableViewDelegate;

// A vertical list of rows in sections, plain style. From the top: the table header view, then
// per section its header, its rows and its footer, then the table footer view. Section headers
// stay pinned to the top of the visible part while their section passes under them (footers to
// the bottom), as plain tables do.
//
// Only the rows within the visible part (and a margin of a quarter view above and below) live as
// widgets; a row that leaves goes back to the pool of its reuse identifier. The data source and
// the delegate are not owned; they must outlive the view or be cleared. Points and rectangles
// are in content points.
class TableView : public ScrollView
{
    Q_OBJECT
public:
    using CellFactory = std::function<TableViewCell*()>;
    using HeaderFooterFactory = std::function<CollectionReusableView*()>;

    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate* delegate);

    // Heights used where the delegate gives none: rows 44, section headers and footers 0.
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height);

    // The view above all rows (below all rows), as wide as the table and as high as the view is
    // when set. The table owns it. Setting the same view again lays the table out anew with its
    // current height; another view (or null) hides the previous one, which stays with the table.
    QWidget* tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(QWidget* view);
    QWidget* tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(QWidget* view);

    // A line along the bottom of every row (on by default, RGB 200, 199, 204, 15 points in).
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& color);
    double separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(double left);

    // Cells made for identifier come from factory (a new cell each call, unparented).
    void registerCellClass(const QString& identifier, CellFactory factory);
    template <class Cell>
    void registerCellClass(const QString& identifier)
    {
        registerCellClass(identifier, [identifier] { return new Cell(TableViewCell::Style::Default, identifier); });
    }
    // A cell of identifier from the pool (after prepareForReuse()), else a new one from its
    // registered class, else null (the data source then makes one).
    TableViewCell* dequeueReusableCell(const QString& identifier);
    template <class Cell>
    Cell* dequeueReusableCell(const QString& identifier)
    {
        return qobject_cast<Cell*>(dequeueReusableCell(identifier));
    }
    void registerHeaderFooterViewClass(const QString& identifier, HeaderFooterFactory factory);
    CollectionReusableView* dequeueReusableHeaderFooterView(const QString& identifier);

    // Reads the counts and heights again, drops every shown row and the selection and shows the
    // rows now. An offset past the new end moves back to the end.
    void reloadData();
    // Runs a pending layout pass now.
    void layoutIfNeeded();

    // The counts of the last reload.
    int numberOfSections();
    int numberOfRowsInSection(int section);

    QRectF rectForSection(int section);
    QRectF rectForHeaderInSection(int section);
    QRectF rectForFooterInSection(int section);
    QRectF rectForRowAtIndexPath(const IndexPath& path);

    // The live cell of the row (shown or within the margin), else null.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& path);
    // Cells whose rows meet the visible part, in row order.
    QList<TableViewCell*> visibleCells();
    QList<IndexPath> indexPathsForVisibleRows();
    IndexPath indexPathForCell(const TableViewCell* cell) const;
    IndexPath indexPathForRowAtPoint(const QPointF& contentPoint);
    // The live header (footer) view of the section, else null.
    QWidget* headerViewForSection(int section);
    QWidget* footerViewForSection(int section);

    void scrollToRowAtIndexPath(const IndexPath& path, ScrollPosition position, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    // The first selected row; invalid when none.
    IndexPath indexPathForSelectedRow() const;
    QList<IndexPath> indexPathsForSelectedRows() const;
    // Selection by code: no delegate calls. A row outside the counts is ignored.
    void selectRowAtIndexPath(const IndexPath& path, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);

    // Cell widgets this view holds, shown or pooled.
    int cellWidgetCount() const;

protected:
    void visibleRectChanged() override;
    void pressBegan(const QPointF& contentPoint) override;
    void pressEnded(const QPointF& contentPoint, bool tapped) override;
    void pressCancelled() override;

private:
    using Part = TableViewGeometry::Part;
    struct Key
    {
        Part part;
        IndexPath path; // headers and footers: item 0 of the section
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, int(key.part), key.path);
        }
    };
    struct Live
    {
        QPointer<QWidget> view;
        QRectF frame;
    };
    void computeGeometry();
    void updateLive();
    QWidget* obtain(const Key& key);
    void place(const Key& key, QWidget* view, const QRectF& frame);
    void recycle(const Key& key, const Live& live);
    void recycleAll();
    void placeTableViews();
    void ensureLayout();
    void scheduleLayout();
    TableViewCell* liveCell(const IndexPath& path) const;
    void applySeparator(TableViewCell* cell);
    void userSelect(const IndexPath& path);
    void unhighlight();

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    double m_rowHeight = 44;
    double m_sectionHeaderHeight = 0;
    double m_sectionFooterHeight = 0;
    QPointer<QWidget> m_tableHeaderView;
    QPointer<QWidget> m_tableFooterView;
    double m_tableHeaderHeight = 0;
    double m_tableFooterHeight = 0;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor{200, 199, 204};
    double m_separatorInset = 15;

    QHash<QString, CellFactory> m_cellFactories;
    QHash<QString, HeaderFooterFactory> m_headerFooterFactories;
    QHash<QString, QList<QPointer<TableViewCell>>> m_cellPool;
    QHash<QString, QList<QPointer<CollectionReusableView>>> m_headerFooterPool;
    QHash<Key, Live> m_live;

    TableViewGeometry m_geometry;
    bool m_geometryValid = false;
    bool m_inLayout = false;
    bool m_layoutAgain = false;
    bool m_layoutScheduled = false;
    bool m_reloadPending = false;
    bool m_clampAfterLayout = false;

    QSet<IndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    IndexPath m_pressedPath;
    IndexPath m_highlightedPath;
};
