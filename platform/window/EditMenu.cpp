/*
 * Keeps one edit menu for the whole process, in a guarded pointer, and moves it to whichever
 * top-level window asks. shared() returns that menu when it already belongs to the asking window.
 * Otherwise it hides the old menu, schedules its deletion, and makes a new hidden one, added as an
 * overlay when the host is a Window. setMenuItems() rebuilds a left-to-right row of buttons.
 * setTargetRect() and rebuild() re-place the menu only while it is visible. Showing installs an
 * application-wide event filter that hides the menu on a press outside it; hiding removes the
 * filter and emits menuHidden.
 */
#include "window/EditMenu.h"

#include "time/Animation.h"
#include "views/Button.h"
#include "views/Label.h"
#include "window/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// Reads null once the menu is deleted, from here or elsewhere.
QPointer<EditMenu> sharedMenu;
// Space added on each side of a command's title.
constexpr int itemPadding = 14;
} // namespace

EditMenu* EditMenu::shared(QWidget* view)
{
    // The view's top-level window is the host. With no view, the key window is used, and that may
    // itself be null.
    QWidget* host = view ? view->window() : Window::keyWindow();
    // Reused when it already sits in that window, or, when there is no host, when it has no
    // parent.
    if (sharedMenu && (host ? sharedMenu->window() == host : !sharedMenu->parentWidget()))
        return sharedMenu;
    if (sharedMenu) {
        // Hiding first removes the old menu's application filter and emits its menuHidden.
        sharedMenu->setMenuVisible(false, false);
        sharedMenu->deleteLater();
    }
    // A null host gives a parentless menu, which place() leaves where it is.
    sharedMenu = new EditMenu(host);
    if (auto* window = qobject_cast<Window*>(host))
        window->addOverlay(sharedMenu);
    sharedMenu->hide();
    return sharedMenu;
}

QString EditMenu::standardTitle(StandardAction action)
{
    switch (action) {
    case StandardAction::Cut:
        return QStringLiteral("剪切");
    case StandardAction::Copy:
        return QStringLiteral("拷贝");
    case StandardAction::Paste:
        return QStringLiteral("粘贴");
    case StandardAction::Select:
        return QStringLiteral("选择");
    case StandardAction::SelectAll:
        return QStringLiteral("全选");
    case StandardAction::Delete:
        return QStringLiteral("删除");
    }
    // Reached only for a value outside the enum, and gives an empty title.
    return {};
}

QList<EditMenu::StandardAction> EditMenu::standardActions()
{
    return {StandardAction::Cut, StandardAction::Copy, StandardAction::Paste,
            StandardAction::Select, StandardAction::SelectAll, StandardAction::Delete};
}

EditMenu::EditMenu(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editMenu"));
    // Lets the corners outside the rounded box stay see-through.
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void EditMenu::setMenuItems(const QList<Item>& items)
{
    // The tap actions look up items by index in this copy.
    m_items = items;
    rebuild();
}

QStringList EditMenu::itemTitles() const
{
    QStringList titles;
    for (const Item& item : m_items)
        titles << item.title;
    return titles;
}

Button* EditMenu::itemButton(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void EditMenu::rebuild()
{
    // Every old button goes before the new row is built, so names and indices start again from 0.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    int x = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        auto* button = new Button(this);
        button->setObjectName(QStringLiteral("editMenuItem%1").arg(i));
        button->setTitle(m_items.at(i).title);
        button->setTitleFont(Label::systemFont(14));
        button->setTitleColor(QColor(180, 180, 180), Button::Highlighted);
        // Each button is its title's width plus 14 on each side: a title 28 wide gives 56.
        const int width = int(button->sizeHint().width()) + 2 * itemPadding;
        button->setGeometry(x, 0, width, itemHeight);
        button->setTapAction([this, i] {
            // The menu goes first: the command may well point it elsewhere.
            std::function<void()> action = i < m_items.size() ? m_items.at(i).action : nullptr;
            setMenuVisible(false, false);
            if (action)
                action();
        });
        button->show();
        m_buttons << button;
        x += width;
    }
    // At least 1 wide, so an empty menu still has a size.
    resize(std::max(x, 1), itemHeight);
    // A hidden menu is placed when it is shown instead.
    if (m_visible)
        place();
}

void EditMenu::setTargetRect(const QRect& rect, QWidget* view)
{
    m_targetRect = rect;
    // Held through QPointer. Once the view is deleted, rect is taken as in the host's own
    // coordinates.
    m_targetView = view;
    if (m_visible)
        place();
}

void EditMenu::place()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    QRect target = m_targetRect;
    // Through the screen: the target need not lie on the menu's own parent.
    if (m_targetView)
        target = QRect(host->mapFromGlobal(m_targetView->mapToGlobal(target.topLeft())), target.size());
    // Centred on the target: a target at x 100 and 80 wide, with a menu 200 wide, gives 100 + (80
    // - 200) / 2 = 40.
    int x = target.left() + (target.width() - width()) / 2;
    int y = target.top() - arrowGap - height();
    // When there is no room above the host's top, the menu goes below: bottom() + 1 is the first
    // row under the target, then the gap.
    if (y < 0)
        y = target.bottom() + 1 + arrowGap;
    // Kept inside the host. A menu wider than the host sticks to the left edge, because of max(0,
    // ...).
    x = std::clamp(x, 0, std::max(0, host->width() - width()));
    y = std::clamp(y, 0, std::max(0, host->height() - height()));
    move(x, y);
}

void EditMenu::setMenuVisible(bool visible, bool animated)
{
    // A repeated call does nothing, so the filter is never installed twice.
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (visible) {
        place();
        show();
        raise();
        // Sees the events of every object in the application, to catch presses outside the menu.
        qApp->installEventFilter(this);
        return;
    }
    qApp->removeEventFilter(this);
    hide();
    // Emitted only on a change from visible to hidden.
    emit menuHidden();
}

bool EditMenu::eventFilter(QObject* watched, QEvent* event)
{
    // A press anywhere but on the menu closes it, and goes on to where it was meant.
    if (m_visible && event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Objects that are not widgets are ignored. The menu's own buttons are its descendants, so
        // presses on them do not close it.
        if (widget && widget != this && !isAncestorOf(widget))
            setMenuVisible(false, false);
    }
    // The event is never consumed.
    return QWidget::eventFilter(watched, event);
}

void EditMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 30, 235));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setPen(QColor(90, 90, 90));
    // Draws a divider at the left edge of each button after the first, inset 6 at top and bottom.
    for (int i = 1; i < m_buttons.size(); ++i) {
        const int x = m_buttons.at(i)->x();
        painter.drawLine(x, 6, x, height() - 6);
    }
}
