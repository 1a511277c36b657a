/*
 * Cells get a content view that always fills them and two optional background views stacked
 * beneath it. restack() reparents and orders the background views, and resizeEvent keeps all three
 * views at the cell's bounds. Selection and highlight only set flags and show the selected
 * background while either is true; prepareForReuse clears both. A counter shared by the whole
 * program rises in every constructor and falls in every destructor, which is what liveCount()
 * reports.
 */
#include "lists/CollectionViewCell.h"

#include <QResizeEvent>

namespace {
// Shared by instances of this class and of every subclass, since all of them run this constructor
// and destructor.
int g_liveCells = 0;
}

CollectionViewCell::CollectionViewCell(QWidget* parent)
    : CollectionReusableView(parent), m_contentView(new View(this))
{
    ++g_liveCells;
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // Sizes the content view to the cell's size at construction; later sizes come through
    // resizeEvent.
    m_contentView->setGeometry(rect());
}

CollectionViewCell::~CollectionViewCell()
{
    --g_liveCells;
}

void CollectionViewCell::setBackgroundView(QWidget* view)
{
    if (view == m_backgroundView)
        return;
    // If the old view was already destroyed elsewhere, the QPointer reads null and this delete
    // does nothing.
    delete m_backgroundView.data();
    m_backgroundView = view;
    // Parents the new view to the cell, so it is deleted with it, sizes it and puts it below the
    // selected background.
    restack();
}

void CollectionViewCell::setSelectedBackgroundView(QWidget* view)
{
    if (view == m_selectedBackgroundView)
        return;
    delete m_selectedBackgroundView.data();
    m_selectedBackgroundView = view;
    restack();
    // Needed after restack(), because reparenting a Qt widget hides it; this shows it again only
    // while the cell is selected or highlighted.
    updateSelectedBackground();
}

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    updateSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateSelectedBackground();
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

void CollectionViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionReusableView::resizeEvent(event);
    const QRect bounds(QPoint(0, 0), event->size());
    m_contentView->setGeometry(bounds);
    if (m_backgroundView)
        m_backgroundView->setGeometry(bounds);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setGeometry(bounds);
}

void CollectionViewCell::restack()
{
    for (QWidget* view : {m_backgroundView.data(), m_selectedBackgroundView.data()}) {
        if (view) {
            view->setParent(this);
            view->setGeometry(rect());
        }
    }
    // lower() in reverse order of the wanted stack puts the background at the very bottom.
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->lower();
    if (m_backgroundView)
        m_backgroundView->lower();
    // Keeps the content view above both backgrounds whatever the order in which they were set.
    m_contentView->raise();
}

void CollectionViewCell::updateSelectedBackground()
{
    // Either state alone shows the selected background, so a pressed but unselected cell looks
    // selected until the press ends.
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setVisible(m_selected || m_highlighted);
}
