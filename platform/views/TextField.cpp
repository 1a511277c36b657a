/*
 * Builds first-responder editing on QLineEdit. m_editing and the file-wide editingField record
 * which field edits. Editing begins through becomeFirstResponder or when the focus arrives in
 * focusInEvent; both ask the delegate first and resign any other editing field. It ends through
 * resignFirstResponder, which focus loss, a hide by code and callers all reach. updateClearButton
 * derives the clear button's visibility from m_clearButtonMode and m_editing. The button's clicks
 * are intercepted so that the delegate decides before the text is cleared.
 */
#include "views/TextField.h"

#include "views/TextFieldDelegate.h"

#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

namespace {
// The field editing now: one at a time, as one keyboard serves the window.
QPointer<TextField> editingField;
}

TextField::TextField(const QRectF& frame, QWidget* parent)
    : QLineEdit(parent)
{
    // A null frame leaves the geometry to the parent or a layout.
    if (!frame.isNull())
        setGeometry(frame.toRect());
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = palette();
    // A transparent base colour, with no automatic fill, lets the view behind show through.
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    setAutoFillBackground(false);
    // The window's style sheet puts every widget under Qt's style-sheet style, which paints a
    // line edit's panel from the default palette: a rule of its own keeps the field see-through.
    setStyleSheet(QStringLiteral("TextField { background: transparent; border: none; }"));
    // textEdited fires only for user edits, not for setText, which is what editingChanged
    // promises.
    connect(this, &QLineEdit::textEdited, this, &TextField::editingChanged);
}

TextField::~TextField() = default;

void TextField::setDelegate(TextFieldDelegate* delegate)
{
    m_delegate = delegate;
}

void TextField::setTextColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QColor TextField::textColor() const
{
    return palette().color(QPalette::Text);
}

void TextField::setPlaceholderColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, color);
    setPalette(p);
}

QColor TextField::placeholderColor() const
{
    return palette().color(QPalette::PlaceholderText);
}

void TextField::setKeyboardType(KeyboardType type)
{
    m_keyboardType = type;
    // Both keyboard hints are removed before one is added, so switching from PhonePad to NumberPad
    // does not leave both set.
    Qt::InputMethodHints hints = inputMethodHints() & ~(Qt::ImhDialableCharactersOnly | Qt::ImhDigitsOnly);
    if (type == KeyboardType::PhonePad)
        hints |= Qt::ImhDialableCharactersOnly;
    else if (type == KeyboardType::NumberPad)
        hints |= Qt::ImhDigitsOnly;
    setInputMethodHints(hints);
}

void TextField::setReturnKeyType(ReturnKeyType type)
{
    m_returnKeyType = type;
}

void TextField::setClearButtonMode(ClearButtonMode mode)
{
    m_clearButtonMode = mode;
    updateClearButton();
}

void TextField::setSecureTextEntry(bool secure)
{
    // In password echo mode QLineEdit refuses to copy or cut its text.
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    Qt::InputMethodHints hints = inputMethodHints();
    if (secure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    else
        hints &= ~(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    setInputMethodHints(hints);
}

bool TextField::becomeFirstResponder()
{
    // An editing field answers true without asking the delegate again.
    if (m_editing)
        return true;
    if (m_delegate && !m_delegate->textFieldShouldBeginEditing(this))
        return false;
    // The other field is resigned first, so its didEnd comes before this field's didBegin.
    if (editingField && editingField != this)
        editingField->resignFirstResponder();
    // When the window is active, setFocus can run focusInEvent at once, which begins editing; the
    // check below then finds m_editing already set.
    setFocus(Qt::OtherFocusReason);
    // The window may not be active (the focus then arrives with it): editing begins now.
    if (!m_editing) {
        m_editing = true;
        editingField = this;
        updateClearButton();
        if (m_delegate)
            m_delegate->textFieldDidBeginEditing(this);
    }
    return m_editing;
}

bool TextField::resignFirstResponder()
{
    // clearFocus delivers a focus-out that calls this method again; that inner call ends the
    // editing, so didEnd is sent once.
    if (hasFocus())
        clearFocus();
    if (m_editing) {
        m_editing = false;
        // editingField is cleared only if it still names this field.
        if (editingField == this)
            editingField = nullptr;
        updateClearButton();
        if (m_delegate)
            m_delegate->textFieldDidEndEditing(this);
    }
    return true;
}

QVariant TextField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Tells the input method which label the on-screen return key shows.
    if (query == Qt::ImEnterKeyType) {
        switch (m_returnKeyType) {
        case ReturnKeyType::Next:
            return Qt::EnterKeyNext;
        case ReturnKeyType::Done:
            return Qt::EnterKeyDone;
        case ReturnKeyType::Search:
            return Qt::EnterKeySearch;
        case ReturnKeyType::Default:
            return Qt::EnterKeyReturn;
        }
    }
    return QLineEdit::inputMethodQuery(query);
}

void TextField::focusInEvent(QFocusEvent* event)
{
    // The base handler runs first so QLineEdit's caret and selection handling stay intact.
    QLineEdit::focusInEvent(event);
    if (m_editing)
        return;
    // A field the delegate refuses gives the focus back at once.
    if (m_delegate && !m_delegate->textFieldShouldBeginEditing(this)) {
        clearFocus();
        return;
    }
    if (editingField && editingField != this)
        editingField->resignFirstResponder();
    m_editing = true;
    editingField = this;
    updateClearButton();
    if (m_delegate)
        m_delegate->textFieldDidBeginEditing(this);
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the window, or a menu of the field's own, does not end editing.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    resignFirstResponder();
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return and Enter are always consumed here, so QLineEdit's returnPressed never fires; the
        // delegate's answer is not used.
        if (m_delegate && isReturnKeyEnabled())
            m_delegate->textFieldShouldReturn(this);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::hideEvent(QHideEvent* event)
{
    QLineEdit::hideEvent(event);
    // Only a hide made by code ends editing; a spontaneous one, such as the window being
    // minimised, does not.
    if (!event->spontaneous() && m_editing)
        resignFirstResponder();
}

void TextField::updateClearButton()
{
    const bool shown = m_clearButtonMode == ClearButtonMode::Always
        || (m_clearButtonMode == ClearButtonMode::WhileEditing && m_editing);
    // Unchanged visibility does nothing, so the button is not looked up again.
    if (isClearButtonEnabled() == shown)
        return;
    // The button QLineEdit creates is found among the field's direct QToolButton children.
    setClearButtonEnabled(shown);
    // The button's taps come here first, so the delegate is asked before the field empties.
    if (shown)
        for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            button->installEventFilter(this);
}

bool TextField::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    // Events of other objects go to the base class.
    if (!button || button->parent() != this)
        return QLineEdit::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Left presses and double-clicks are swallowed, so the button never clears the field by
        // itself.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // On a later turn: the delegate may end the editing, which takes the button away.
        if (button->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            QMetaObject::invokeMethod(this, [this] { clearButtonTapped(); }, Qt::QueuedConnection);
        // The release is consumed whether or not it fell inside the button.
        return true;
    default:
        return false;
    }
}

void TextField::clearButtonTapped()
{
    // An empty field does not ask the delegate.
    if (text().isEmpty() || (m_delegate && !m_delegate->textFieldShouldClear(this)))
        return;
    clear();
    // clear() does not raise textEdited, so the signal is emitted here to report the user's
    // change.
    emit editingChanged();
}
