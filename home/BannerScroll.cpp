/*
 * Sends a press or release that comes while the content is not being dragged to the parent widget
 * as a copied event, then lets ScrollView handle the original as usual.
 */
#include "BannerScroll.h"

#include <QCoreApplication>
#include <QMouseEvent>

BannerScroll::BannerScroll(QWidget* parent) : ScrollView(parent) {}

BannerScroll::~BannerScroll() = default;

void BannerScroll::mousePressEvent(QMouseEvent* event)
{
    if (!isDragging())
        passOn(event);
    ScrollView::mousePressEvent(event);
}

void BannerScroll::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isDragging())
        passOn(event);
    ScrollView::mouseReleaseEvent(event);
}

void BannerScroll::passOn(QMouseEvent* event)
{
    QWidget* next = parentWidget();
    if (!next)
        return;
    // mapTo takes whole points, so the fraction that toPoint drops is added back: a press at
    // (10.4, 5.7) maps (10, 5) and adds (0.4, 0.7).
    const QPointF position = mapTo(next, event->position().toPoint()) + (event->position() - event->position().toPoint());
    QMouseEvent copy(event->type(), position, event->scenePosition(), event->globalPosition(), event->button(),
                     event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(next, &copy);
}
