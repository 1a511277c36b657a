/*
 * Coordinates a form's text fields with the shared on-screen keyboard. Each added field gets this
 * object as delegate and event filter, and its entry keeps the offset the form scrolls to. Showing
 * the keyboard, or starting to edit a field while it is shown, animates the form to that field's
 * offset; m_movedForKeyboard records this, so hiding the keyboard returns the form to the top only
 * when it was moved. Return and Tab go through nextField, which walks the entries in adding order
 * and skips fields that are disabled, hidden, read-only or destroyed.
 */
#include "FormKeyboard.h"

#include "FormScreenParts.h"
#include "lists/ScrollView.h"
#include "views/Button.h"
#include "views/OnScreenKeyboard.h"
#include "views/TextField.h"

#include <QKeyEvent>

namespace {
bool takesTyping(const TextField* field)
{
    return field && field->isEnabled() && !field->isHidden() && !field->isReadOnly();
}
}

FormKeyboard::FormKeyboard(ScrollView* form)
    : m_form(form)
{
    connect(&OnScreenKeyboard::shared(), &OnScreenKeyboard::shownChanged, this, &FormKeyboard::keyboardShownChanged);
}

FormKeyboard::~FormKeyboard()
{
    // Only fields still pointing at this object are cleared, so a field handed to another delegate
    // since then keeps that delegate.
    for (const Entry& e : m_entries)
        if (e.field && e.field->delegate() == this)
            e.field->setDelegate(nullptr);
}

void FormKeyboard::add(TextField* field, const QPointF& offset)
{
    field->setDelegate(this);
    field->installEventFilter(this);
    m_entries.append({field, offset});
}

void FormKeyboard::setSubmitButton(Button* button)
{
    m_submitButton = button;
}

void FormKeyboard::endEditing(bool resetOffset)
{
    for (const Entry& e : m_entries)
        if (e.field)
            e.field->resignFirstResponder();
    if (resetOffset)
        moveToTop();
}

void FormKeyboard::textFieldDidBeginEditing(TextField* textField)
{
    // With a hardware keyboard nothing moves; keyboardShownChanged covers a keyboard that appears
    // after editing began.
    if (!OnScreenKeyboard::shared().isShown())
        return;
    const qsizetype i = indexOf(textField);
    if (i < 0)
        return;
    FormScreenParts::animateOffset(m_form, m_entries[i].offset);
    m_movedForKeyboard = true;
}

bool FormKeyboard::textFieldShouldReturn(TextField* textField)
{
    const qsizetype i = indexOf(textField);
    if (i < 0)
        return true;
    // Without wrap, the return key stops at the last field instead of jumping back to the first.
    if (TextField* next = nextField(i, 1, false)) {
        next->becomeFirstResponder();
        return true;
    }
    textField->resignFirstResponder();
    moveToTop();
    // click() does nothing for a button that takes no touches.
    if (m_submitButton)
        m_submitButton->click();
    return true;
}

bool FormKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key combinations with Control, Alt or Meta pass through to the field untouched.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool backwards =
        key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (!backwards && key->key() != Qt::Key_Tab)
        return false;
    const qsizetype i = indexOf(watched);
    if (i < 0)
        return false;
    // Tab stays among the form's fields.
    if (TextField* next = nextField(i, backwards ? -1 : 1, true))
        next->becomeFirstResponder();
    // Tab is consumed even when no other field takes typing, so focus never leaves the form by
    // Tab.
    return true;
}

qsizetype FormKeyboard::indexOf(const QObject* field) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].field && m_entries[i].field == field)
            return i;
    return -1;
}

TextField* FormKeyboard::nextField(qsizetype index, int step, bool wrap) const
{
    const qsizetype n = m_entries.size();
    // k runs from 1 to n − 1, so the field at index itself is never returned.
    for (qsizetype k = 1; k < n; ++k) {
        qsizetype j = index + step * k;
        // A double modulo is used because % can give a negative result: with n 4, index 0 and step
        // −1, j is −1 and becomes 3.
        if (wrap)
            j = ((j % n) + n) % n;
        else if (j < 0 || j >= n)
            return nullptr;
        if (TextField* field = m_entries[j].field; takesTyping(field))
            return field;
    }
    return nullptr;
}

void FormKeyboard::keyboardShownChanged(bool shown)
{
    if (!shown) {
        if (m_movedForKeyboard)
            moveToTop();
        return;
    }
    for (const Entry& e : m_entries) {
        // Only the field that is first responder decides the offset; when no field is being
        // edited, the form stays where it is.
        if (e.field && e.field->isFirstResponder()) {
            FormScreenParts::animateOffset(m_form, e.offset);
            m_movedForKeyboard = true;
            return;
        }
    }
}

void FormKeyboard::moveToTop()
{
    FormScreenParts::animateOffset(m_form, QPointF(0, 0));
    m_movedForKeyboard = false;
}
