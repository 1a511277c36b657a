#pragma once

#include "lists/IndexPath.h"

class TableView;
class TableViewCell;

// What a table view shows. The view asks the counts at each reload and keeps them until the
// next one; it asks for a cell only for index paths within those counts. cellForRowAtIndexPath
// normally takes tableView->dequeueReusableCell(identifier), makes a new cell with that
// identifier when it gives none, and fills it.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView* tableView);
    virtual int numberOfRowsInSection(TableView* tableView, int section);
    // Null leaves the row empty.
    virtual TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& path);
};
