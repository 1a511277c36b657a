/*
 * Watches one view through an event filter and turns a left press, then a left release inside the
 * view with no move beyond slop in between, into one call of the action.
 */
#include "TapGesture.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

TapGesture::TapGesture(QWidget* view, std::function<void()> action)
    : QObject(view)
    , m_view(view)
    , m_action(std::move(action))
{
    view->installEventFilter(this);
}

TapGesture::~TapGesture() = default;

bool TapGesture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_pressAt = mouse->globalPosition();
        // The press is consumed, so the view itself never sees it.
        return true;
    }
    case QEvent::MouseMove:
        // A move of exactly slop still counts: from (0,0), (6,8) is 10 away and keeps the tap,
        // while (6,9) cancels it.
        if (m_pressed && QLineF(m_pressAt, static_cast<QMouseEvent*>(event)->globalPosition()).length() > slop)
            m_pressed = false;
        return m_pressed;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || mouse->button() != Qt::LeftButton)
            return false;
        m_pressed = false;
        if (!m_view->rect().contains(mouse->position().toPoint()))
            return true;
        // The action may delete the view, and with it this gesture.
        const auto action = m_action;
        action();
        return true;
    }
    default:
        return false;
    }
}
