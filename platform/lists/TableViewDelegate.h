#pragma once

#include "lists/IndexPath.h"

#include <optional>

class QWidget;
class TableView;
class TableViewCell;

// Heights, section headers and footers of a table view, and what the user does with its rows.
// Every method has a default body; an empty height leaves the table's own value (rowHeight,
// sectionHeaderHeight, sectionFooterHeight). The scrolling itself is told by the view's signals
// (ScrollView).
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;

    virtual std::optional<double> heightForRowAtIndexPath(TableView* tableView, const IndexPath& path);
    virtual std::optional<double> heightForHeaderInSection(TableView* tableView, int section);
    virtual std::optional<double> heightForFooterInSection(TableView* tableView, int section);
    // Asked each time the section's header (footer) comes into the visible part. A view whose
    // reuse identifier is set (a CollectionReusableView from dequeueReusableHeaderFooterView)
    // returns to the pool when it leaves; any other view stays with the table, hidden, and may be
    // returned again. Null shows nothing in the header's room.
    virtual QWidget* viewForHeaderInSection(TableView* tableView, int section);
    virtual QWidget* viewForFooterInSection(TableView* tableView, int section);

    virtual bool shouldHighlightRowAtIndexPath(TableView* tableView, const IndexPath& path);
    virtual void didHighlightRowAtIndexPath(TableView* tableView, const IndexPath& path);
    virtual void didUnhighlightRowAtIndexPath(TableView* tableView, const IndexPath& path);
    virtual void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& path);
    virtual void didDeselectRowAtIndexPath(TableView* tableView, const IndexPath& path);
    virtual void willDisplayCell(TableView* tableView, TableViewCell* cell, const IndexPath& path);
    virtual void didEndDisplayingCell(TableView* tableView, TableViewCell* cell, const IndexPath& path);
};
