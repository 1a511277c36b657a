#include "FormKeyboard.h"

#include "FormScreenParts.h"
#include "ScrollView.h"
#include "TextField.h"

FormKeyboard::FormKeyboard(ScrollView* form)
    : m_form(form)
{
}

FormKeyboard::~FormKeyboard()
{
    for (const Entry& e : m_entries)
        if (e.field && e.field->delegate() == this)
            e.field->setDelegate(nullptr);
}

void FormKeyboard::add(TextField* field, const QPointF& offset)
{
    field->setDelegate(this);
    m_entries.append({field, offset});
}

void FormKeyboard::endEditing(bool resetOffset)
{
    for (const Entry& e : m_entries)
        if (e.field)
            e.field->resignFirstResponder();
    if (resetOffset)
        FormScreenParts::animateOffset(m_form, QPointF(0, 0));
}

void FormKeyboard::textFieldDidBeginEditing(TextField* textField)
{
    for (const Entry& e : m_entries)
        if (e.field == textField)
            FormScreenParts::animateOffset(m_form, e.offset);
}

bool FormKeyboard::textFieldShouldReturn(TextField* textField)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].field != textField)
            continue;
        if (i + 1 < m_entries.size() && m_entries[i + 1].field) {
            m_entries[i + 1].field->becomeFirstResponder();
        } else {
            textField->resignFirstResponder();
            FormScreenParts::animateOffset(m_form, QPointF(0, 0));
        }
        break;
    }
    return true;
}
