/*
 * Counts live cells in a file-wide counter raised by each constructor and lowered by each
 * destructor, and stores the selected and highlighted flags, both of which reuse clears.
 */
#include "CollectionViewCell.h"

namespace {
int g_liveCells = 0;
}

CollectionViewCell::CollectionViewCell(QWidget* parent) : CollectionReusableView(parent)
{
    ++g_liveCells;
}

CollectionViewCell::~CollectionViewCell()
{
    --g_liveCells;
}

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
}

void CollectionViewCell::prepareForReuse()
{
    CollectionReusableView::prepareForReuse();
    setSelected(false);
    setHighlighted(false);
}

int CollectionViewCell::liveCount()
{
    return g_liveCells;
}
