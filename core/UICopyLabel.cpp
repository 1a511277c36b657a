/*
 * Turns presses on the label into a copy menu. A left press starts the long-press timer, and
 * moving more than 10 points or releasing cancels it; a left double click skips the timer. Either
 * path runs handleTap, which takes focus, highlights the label and shows the shared edit menu. A
 * copy from the menu, or losing focus, ends the first-responder state and clears the highlight.
 */
#include "UICopyLabel.h"

#include "time/Timer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {
// The distance in points a held press may move before the long press is cancelled.
constexpr double allowableMovement = 10;
}

UICopyLabel::UICopyLabel(const QRectF& frame, QWidget* parent)
    : Label(frame, parent)
{
    attachTapHandler();
}

UICopyLabel::~UICopyLabel() = default;

void UICopyLabel::attachTapHandler()
{
    setUserInteractionEnabled(true);
    // With no focus policy, clicks never give the label focus; becomeFirstResponder asks for it
    // explicitly.
    setFocusPolicy(Qt::NoFocus); // focus is taken by hand, as first responder
    m_longPress = new Timer(this);
}

void UICopyLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPosition = event->position();
    // A new left press restarts the timer, and the stored position is the centre the movement
    // limit is measured from.
    m_longPress->start(longPressMs, false, [this] { handleTap(); });
}

void UICopyLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // The distance is checked only while the timer still runs; once the menu is up, movement
    // changes nothing.
    if (m_longPress->isActive() && QLineF(event->position(), m_pressPosition).length() > allowableMovement)
        m_longPress->stop();
}

void UICopyLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_longPress->stop();
}

void UICopyLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // The timer is stopped first so a press that began this double click cannot open the menu a
    // second time.
    m_longPress->stop();
    if (event->button() == Qt::LeftButton)
        handleTap();
}

void UICopyLabel::handleTap()
{
    becomeFirstResponder();
    setBackgroundColor(highlightColor());
    EditMenu* menu = EditMenu::shared(this);
    QList<EditMenu::Item> items;
    // The menu may outlive the label, so each item holds a guarded pointer and does nothing once
    // the label is gone.
    QPointer<UICopyLabel> self(this);
    for (EditMenu::StandardAction action : EditMenu::standardActions()) {
        // canPerformAction admits only Copy, so the menu holds one item.
        if (!canPerformAction(action, this))
            continue;
        items.append({EditMenu::standardTitle(action), [self] {
                          if (self)
                              self->copy(self);
                      }});
    }
    menu->setMenuItems(items);
    // The menu points at the label's geometry in its parent's coordinates.
    menu->setTargetRect(geometry(), parentWidget());
    menu->setMenuVisible(true, true);
}

bool UICopyLabel::becomeFirstResponder()
{
    m_firstResponder = true;
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool UICopyLabel::resignFirstResponder()
{
    m_firstResponder = false;
    setBackgroundColor(QColor()); // clear
    if (hasFocus())
        clearFocus();
    return true;
}

void UICopyLabel::focusOutEvent(QFocusEvent* event)
{
    Label::focusOutEvent(event);
    // The flag check keeps a focus loss outside the menu flow from repainting the background.
    if (m_firstResponder)
        resignFirstResponder();
}

bool UICopyLabel::canPerformAction(EditMenu::StandardAction action, QObject*) const
{
    return action == EditMenu::StandardAction::Copy;
}

void UICopyLabel::copy(QObject*)
{
    // The label's text is copied as it stands, and the highlight is cleared straight afterwards.
    QGuiApplication::clipboard()->setText(text());
    resignFirstResponder();
}
