/*
 * Paints the full-screen container black and, on each resize, stretches every child widget that
 * exactly covered the old bounds to the new bounds.
 */
#include "FullView.h"

#include <QResizeEvent>

FullView::FullView(QWidget* parent)
    : View(parent)
{
    setBackgroundColor(Qt::black);
}

FullView::~FullView() = default;

void FullView::resizeEvent(QResizeEvent* event)
{
    // The old bounds as a rect at the origin, to compare with each child's geometry.
    const QRect before(QPoint(0, 0), event->oldSize());
    View::resizeEvent(event);
    // The first resize has no valid old size, so nothing is stretched.
    if (!event->oldSize().isValid())
        return;
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Top-level windows are skipped, and a child that is offset or smaller keeps its geometry.
        if (child && !child->isWindow() && child->geometry() == before)
            child->setGeometry(rect());
    }
}
