/*
 * Builds and runs an alert drawn inside the key window. The constructor collects the button titles
 * with the cancel title first, and build() makes the box, the text labels and the buttons. show()
 * covers the window's canvas and takes the focus, and layoutBox() fits texts and buttons to the
 * present height on each resize. Keys reach keyPressEvent directly and through the event filter on
 * each button. clickButtonAtIndex() hides and deletes the alert, passes the focus on, then tells
 * the delegate. A static list of weak pointers keeps the shown alerts in the order they appeared.
 */
#include "window/AlertView.h"

#include "lists/ScrollView.h"
#include "views/Label.h"
#include "views/ViewTag.h"
#include "window/Window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Built on first use; its entries are weak, so visibleAlerts() can skip any alert already
// destroyed.
QList<QPointer<AlertView>>& shownAlerts()
{
    static QList<QPointer<AlertView>> alerts;
    return alerts;
}

// Room around the texts inside the box, and between the title and the message.
constexpr double textMargin = 16;
constexpr double textTop = 16;
constexpr double textBottom = 10;
constexpr double textSpacing = 6;
// How far the arrow keys scroll the texts.
constexpr double arrowStep = 40;

// An empty text gives no label, so layoutBox() skips that text and adds no spacing for it.
Label* makeLabel(const QString& text, bool title, QWidget* parent)
{
    if (text.isEmpty())
        return nullptr;
    auto* label = new Label(parent);
    label->setObjectName(title ? "alertTitle" : "alertMessage");
    label->setFont(Label::systemFont(title ? 17 : 13, title));
    label->setTextColor(Qt::black);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}
}

// An empty cancel title means no cancel button, and the other buttons then start at index 0. The
// cast records whether the delegate is also a QObject, so its deletion can be noticed.
AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : m_title(title)
    , m_message(message)
    , m_hasCancel(!cancelButtonTitle.isEmpty())
    , m_delegate(delegate)
    , m_delegateObject(dynamic_cast<QObject*>(delegate))
    , m_delegateIsObject(m_delegateObject != nullptr)
{
    if (m_hasCancel)
        m_buttonTitles.append(cancelButtonTitle);
    m_buttonTitles.append(otherButtonTitles);
    setObjectName("alertView");
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet("#alertView { background: rgba(0, 0, 0, 100); }"
                  "#alertBox { background: rgba(248, 248, 248, 245); border-radius: 12px; }"
                  "#alertBox QPushButton { color: rgb(0, 122, 255); background: transparent;"
                  " border: none; border-top: 1px solid rgb(210, 210, 210); font-size: 16px; min-height: 40px; }"
                  "#alertBox QPushButton:focus { background: rgba(0, 0, 0, 14); }");
    // Needs m_buttonTitles filled first, because build() makes one button per title.
    build();
}

AlertView::~AlertView()
{
    // An alert deleted while shown leaves the list at once, instead of lingering as a null
    // pointer.
    shownAlerts().removeAll(this);
}

void AlertView::setTag(int value)
{
    ::setTag(this, value);
}

int AlertView::tag() const
{
    return ::tag(this);
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttonTitles.size() ? m_buttonTitles[index] : QString();
}

QPushButton* AlertView::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void AlertView::build()
{
    // The box belongs to the alert, and the text area and button area belong to the box. The
    // labels sit in the scroll view's content view, so they scroll together.
    m_box = new QWidget(this);
    m_box->setObjectName("alertBox");
    m_box->setAttribute(Qt::WA_StyledBackground, true);

    m_textArea = new ScrollView(m_box);
    m_textArea->setObjectName("alertTexts");
    m_textArea->setBounces(false);
    m_textArea->setShowsHorizontalScrollIndicator(false);
    m_titleLabel = makeLabel(m_title, true, m_textArea->contentView());
    m_messageLabel = makeLabel(m_message, false, m_textArea->contentView());

    m_buttonArea = new QWidget(m_box);
    m_buttonArea->setObjectName("alertButtons");
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        auto* button = new QPushButton(m_buttonTitles[i], m_buttonArea);
        button->setObjectName(QString("alertButton%1").arg(i));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        button->installEventFilter(this);
        if (i == 0 && m_hasCancel) {
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
        }
        // Each button carries its index into m_buttonTitles, not its place on screen, so the
        // delegate always gets the title order.
        connect(button, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
        m_buttons.append(button);
    }
    // Two buttons stand side by side, cancel on the left; otherwise they stack, cancel last.
    if (m_buttons.size() == 2) {
        auto* row = new QHBoxLayout(m_buttonArea);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(m_buttons[0]);
        row->addWidget(m_buttons[1]);
    } else {
        auto* column = new QVBoxLayout(m_buttonArea);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int i = m_hasCancel ? 1 : 0; i < m_buttons.size(); ++i)
            column->addWidget(m_buttons[i]);
        if (m_hasCancel && !m_buttons.isEmpty())
            column->addWidget(m_buttons[0]);
    }
    // Only the width is fixed here; layoutBox() sets the height once the alert's own height is
    // known.
    m_box->setFixedWidth(boxWidth);
}

void AlertView::show()
{
    // A second call does nothing, so the alert is never listed twice.
    if (m_shown)
        return;
    m_shown = true;
    shownAlerts().append(this);
    // Read before the first button takes the focus, so clickButtonAtIndex() can hand it back.
    m_previousFocus = QApplication::focusWidget();
    if (Window* window = Window::keyWindow()) {
        if (!m_previousFocus)
            m_previousFocus = window->focusWidget();
        // Covers the whole canvas, so the backdrop dims all of it.
        setGeometry(window->canvas()->rect());
        window->addOverlay(this);
        // The canvas turns with a screen that stands upright: the alert turns with it.
        window->canvas()->installEventFilter(this);
    } else {
        // With no window, the alert is a window of its own: 20 px on each side of the box, 200 px
        // high.
        resize(boxWidth + 40, 200);
        QWidget::show();
    }
    // Runs after the geometry is set, so the box is fitted to the real height.
    layoutBox();
    // Index 0 is the cancel button when there is one. With no buttons the alert itself takes the
    // keys, so Escape and scrolling still work.
    if (QPushButton* first = buttonAtIndex(0))
        first->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void AlertView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBox();
}

void AlertView::layoutBox()
{
    const double buttonsHeight = m_buttons.isEmpty() ? 0 : m_buttonArea->sizeHint().height();
    // Window 600 high, two stacked 40 px buttons: 600 − 20 − 80 = 500 px for texts. Never negative
    // on a tiny window.
    const double roomForTexts = std::max(0.0, height() - 2.0 * windowMargin - buttonsHeight);

    // The texts as tall as they need at the box's width; cut to what the box holds, they scroll.
    const double textWidth = boxWidth - 2 * textMargin;
    // Texts are 270 − 32 = 238 wide.
    double y = textTop;
    for (Label* label : {m_titleLabel, m_messageLabel}) {
        if (!label)
            continue;
        if (label == m_messageLabel && m_titleLabel)
            y += textSpacing;
        const double labelHeight = label->sizeThatFits(textWidth).height();
        label->setFrame(QRectF(textMargin, y, textWidth, labelHeight));
        y += labelHeight;
    }
    // Title 22 high, message 40 high: y = 16 + 22 + 6 + 40 = 84, so the content is 94 px.
    const double contentHeight = std::ceil(y + textBottom);
    // With 500 px of room the text area is 94 px; with 60 px of room it is 60 px and the rest
    // scrolls.
    const double textsHeight = std::min(contentHeight, std::floor(roomForTexts));
    m_textArea->setFrame(QRectF(0, 0, boxWidth, textsHeight));
    m_textArea->setContentSize(QSizeF(boxWidth, contentHeight));
    // A resize or a taller frame can leave the old offset past the end of the content; clamping
    // pulls it back.
    m_textArea->setContentOffset(m_textArea->clampedContentOffset(m_textArea->contentOffset()));
    m_buttonArea->setGeometry(0, int(textsHeight), boxWidth, int(buttonsHeight));

    // The box is exactly texts plus buttons, so the buttons always lie inside it.
    const int boxHeight = int(textsHeight + buttonsHeight);
    m_box->setFixedHeight(boxHeight);
    m_box->move((width() - boxWidth) / 2, (height() - boxHeight) / 2);
}

bool AlertView::event(QEvent* event)
{
    // While the alert has the keyboard its keys are its own, before the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override turns these keys into key presses for the alert, so no window
        // shortcut fires on them.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool AlertView::eventFilter(QObject* watched, QEvent* event)
{
    // Follows the canvas's size, as when the screen turns, but only while shown.
    if (m_shown && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The buttons' keys are the alert's: a button alone would take Return only in a dialog.
    if (event->type() == QEvent::KeyPress && m_buttons.contains(watched)) {
        // Keys the alert leaves ignored still reach the button. Space is consumed here, so it
        // causes a single click, not the button's own click as well.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return event->isAccepted();
    }
    return QWidget::eventFilter(watched, event);
}

void AlertView::keyPressEvent(QKeyEvent* event)
{
    // Accepted up front; only the default case ignores the key.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape:
        // Without a cancel, Escape acts only when there is exactly one button.
        if (escapeButton() >= 0)
            clickButtonAtIndex(escapeButton());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const int focused = focusedButton();
        // With no button focused, firstFocusButton() is used; with no buttons that is −1, which
        // clickButtonAtIndex() rejects.
        clickButtonAtIndex(focused >= 0 ? focused : firstFocusButton());
        return;
    }
    case Qt::Key_Tab:
    case Qt::Key_Right:
        moveFocus(1);
        return;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
        moveFocus(-1);
        return;
    case Qt::Key_Up:
        scrollTextBy(-arrowStep);
        return;
    case Qt::Key_Down:
        scrollTextBy(arrowStep);
        return;
    case Qt::Key_PageUp:
        // A page keeps one step of overlap, but moves at least one step: a 94 px area moves
        // max(40, 54) = 54.
        scrollTextBy(-std::max(arrowStep, m_textArea->height() - arrowStep));
        return;
    case Qt::Key_PageDown:
        scrollTextBy(std::max(arrowStep, m_textArea->height() - arrowStep));
        return;
    default:
        event->ignore();
        QWidget::keyPressEvent(event);
    }
}

bool AlertView::focusNextPrevChild(bool next)
{
    // Before it is shown, Tab moves the focus as usual.
    if (!m_shown)
        return QWidget::focusNextPrevChild(next);
    // The keyboard stays on the alert's buttons while it is up.
    moveFocus(next ? 1 : -1);
    return true;
}

int AlertView::escapeButton() const
{
    if (m_hasCancel)
        return 0;
    return m_buttons.size() == 1 ? 0 : -1;
}

int AlertView::firstFocusButton() const
{
    // The cancel button when there is one: it is index 0, as is the first button otherwise.
    return m_buttons.isEmpty() ? -1 : 0;
}

int AlertView::focusedButton() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->hasFocus())
            return i;
    return -1;
}

void AlertView::moveFocus(int step)
{
    if (m_buttons.isEmpty())
        return;
    // In the order the buttons stand on the screen.
    QList<QPushButton*> order;
    // Matches the layout in build(). Cancel with two others gives the order [1, 2, 0]; exactly two
    // buttons give [0, 1].
    for (int i = m_hasCancel && m_buttons.size() != 2 ? 1 : 0; i < m_buttons.size(); ++i)
        order << m_buttons[i];
    if (m_hasCancel && m_buttons.size() != 2)
        order << m_buttons[0];
    const int size = int(order.size());
    const int at = int(order.indexOf(buttonAtIndex(focusedButton())));
    // When no button has the focus, the first on screen gets it. Wrapping with size 3, at 0 and
    // step −1: (−1 % 3 + 3) % 3 = 2, since C++ keeps the minus sign of −1 % 3.
    const int next = at < 0 ? 0 : ((at + step) % size + size) % size;
    order[next]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void AlertView::scrollTextBy(double dy)
{
    const QPointF offset = m_textArea->contentOffset() + QPointF(0, dy);
    m_textArea->setContentOffset(m_textArea->clampedContentOffset(offset));
}

void AlertView::clickButtonAtIndex(int index)
{
    // A second tap, whether by key or by mouse, arrives after m_shown was cleared and is ignored,
    // as is an index with no title.
    if (!m_shown || index < 0 || index >= m_buttonTitles.size())
        return;
    // Cleared first, so any call that re-enters during focus changes or the delegate call returns
    // at once.
    m_shown = false;
    shownAlerts().removeAll(this);
    // Stops resize events of the parent from reaching eventFilter.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    // Deferred, so the alert stays valid for the rest of this function and for the delegate, which
    // receives it.
    deleteLater();
    // The keyboard goes to the alert below, or back where it was before the alerts.
    const QList<AlertView*> others = visibleAlerts();
    if (!others.isEmpty()) {
        AlertView* top = others.last();
        // If the alert below has no focused button, its button 0 gets the focus.
        if (QPushButton* button = top->buttonAtIndex(std::max(0, top->focusedButton())))
            button->setFocus(Qt::OtherFocusReason);
    } else if (m_previousFocus && m_previousFocus->isVisible()) {
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    }
    // A delegate that is a QObject may have gone away while the alert was up.
    if (m_delegate && (!m_delegateIsObject || m_delegateObject))
        m_delegate->alertViewClickedButtonAtIndex(this, index);
}

QList<AlertView*> AlertView::visibleAlerts()
{
    QList<AlertView*> result;
    // Skips alerts already destroyed.
    for (const auto& alert : shownAlerts())
        if (alert)
            result.append(alert);
    return result;
}
