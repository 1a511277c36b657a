/*
 * Default answers for the table's delegate. Every height is empty, so the table's own heights
 * apply, and there are no header or footer views. Every row may be highlighted, and every
 * notification does nothing.
 */
#include "lists/TableViewDelegate.h"

std::optional<double> TableViewDelegate::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return std::nullopt;
}

std::optional<double> TableViewDelegate::heightForHeaderInSection(TableView*, int)
{
    return std::nullopt;
}

std::optional<double> TableViewDelegate::heightForFooterInSection(TableView*, int)
{
    return std::nullopt;
}

QWidget* TableViewDelegate::viewForHeaderInSection(TableView*, int)
{
    return nullptr;
}

QWidget* TableViewDelegate::viewForFooterInSection(TableView*, int)
{
    return nullptr;
}

// True lets a press highlight any row unless a subclass refuses it.
bool TableViewDelegate::shouldHighlightRowAtIndexPath(TableView*, const IndexPath&)
{
    return true;
}

void TableViewDelegate::didHighlightRowAtIndexPath(TableView*, const IndexPath&) {}

void TableViewDelegate::didUnhighlightRowAtIndexPath(TableView*, const IndexPath&) {}

void TableViewDelegate::didSelectRowAtIndexPath(TableView*, const IndexPath&) {}

void TableViewDelegate::didDeselectRowAtIndexPath(TableView*, const IndexPath&) {}

void TableViewDelegate::willDisplayCell(TableView*, TableViewCell*, const IndexPath&) {}

void TableViewDelegate::didEndDisplayingCell(TableView*, TableViewCell*, const IndexPath&) {}
