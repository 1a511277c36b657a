#pragma once

#include "lists/IndexPath.h"
#include "views/View.h"

#include <QString>

struct CollectionViewLayoutAttributes;

// A view that a list keeps in a pool and hands out again for another place: cells, section
// headers and footers. The list sets the reuse identifier and the index path; a subclass clears
// its per-item state in prepareForReuse() and lays its children out in applyLayoutAttributes().
// Like every View it has a background colour, a border and rounded corners.
class CollectionReusableView : public View
{
    Q_OBJECT
public:
    explicit CollectionReusableView(QWidget* parent = nullptr);
    ~CollectionReusableView() override;

    // The identifier the view was registered and dequeued under ("" for a view made by hand).
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const QString& identifier) { m_reuseIdentifier = identifier; }

    // The place the view currently shows; invalid while it waits in the pool.
    IndexPath indexPath() const { return m_indexPath; }
    void setIndexPath(const IndexPath& path) { m_indexPath = path; }

    // Called before the view is handed out again from the pool. The default does nothing.
    virtual void prepareForReuse();

    // Called by the list each time it places the view, after the view's geometry has been set
    // from attributes.frame (rounded to whole points). The default does nothing.
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes);

private:
    QString m_reuseIdentifier;
    IndexPath m_indexPath;
};
