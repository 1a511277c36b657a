/*
 * Defaults: one section, no rows and no cell; subclasses override what they show.
 */
#include "lists/TableViewDataSource.h"

int TableViewDataSource::numberOfSectionsInTableView(TableView*)
{
    return 1;
}

int TableViewDataSource::numberOfRowsInSection(TableView*, int)
{
    return 0;
}

TableViewCell* TableViewDataSource::cellForRowAtIndexPath(TableView*, const IndexPath&)
{
    return nullptr;
}
