/*
 * Recognises taps by filtering every event of the application and never consuming one. A left
 * press landing in the view's subtree records the widget it reached, its global position and its
 * timestamp. The matching release ends tracking and runs the action only if it lies within
 * allowableMovement of the press, the touched widget is not a control, and the optional filter
 * agrees. Every other event passes untouched.
 */
#include "views/TapGestureRecognizer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

TapGestureRecognizer::TapGestureRecognizer(QWidget* view, std::function<void()> action)
    : QObject(view)
    , m_view(view)
    , m_action(std::move(action))
{
    // An application filter sees each delivery of a mouse event to any widget, including presses a
    // child accepts before the view would get them.
    qApp->installEventFilter(this);
}

TapGestureRecognizer::~TapGestureRecognizer()
{
    // The filter is removed when the recogniser goes; as a child of the view, it is destroyed with
    // the view.
    qApp->removeEventFilter(this);
}

void TapGestureRecognizer::setShouldReceiveTouch(std::function<bool(QWidget*)> filter)
{
    m_filter = std::move(filter);
}

bool TapGestureRecognizer::isControl(QWidget* widget) const
{
    // Walks from the touched widget up to the view, excluding the view itself, so a view that is a
    // control does not block its own taps.
    for (QWidget* w = widget; w && w != m_view; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QPlainTextEdit*>(w))
            return true;
    }
    return false;
}

bool TapGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (!widget || !m_view || mouse->button() != Qt::LeftButton)
        return false;

    if (type == QEvent::MouseButtonPress) {
        // A press travels up from the view under it to its parents: the first one counts. (One
        // whose release never came, taken by a drag, is over when the next press comes.)
        if (m_tracking && m_touched && (widget == m_touched || widget->isAncestorOf(m_touched))
            && mouse->timestamp() == m_pressTimestamp)
            return false;
        // Any new press cancels the previous one; it is tracked again only if it lands in the
        // view's subtree.
        m_tracking = false;
        // A hidden view, or a press outside the view and its descendants, starts no tap.
        if (!m_view->isVisible() || (widget != m_view && !m_view->isAncestorOf(widget)))
            return false;
        m_tracking = true;
        m_touched = widget;
        m_pressGlobal = mouse->globalPosition().toPoint();
        m_pressTimestamp = mouse->timestamp();
        return false;
    }

    if (!m_tracking)
        return false;
    m_tracking = false;
    // The touched widget is copied and cleared first, so a refused or far-moved tap still leaves a
    // fresh start for the next press.
    QPointer<QWidget> touched = m_touched;
    m_touched = nullptr;
    // Distance is Manhattan: a press at (0, 0) and a release at (6, 5) give 11, over 10, so no
    // tap.
    if (!touched || (mouse->globalPosition().toPoint() - m_pressGlobal).manhattanLength() > allowableMovement)
        return false;
    if (isControl(touched))
        return false;
    if (m_filter && !m_filter(touched))
        return false;
    if (m_action)
        m_action();
    // Returning false lets the release reach its widget as usual.
    return false;
}
