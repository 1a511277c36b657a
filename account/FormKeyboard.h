#pragma once

#include "TextFieldDelegate.h"

#include <QList>
#include <QPointF>
#include <QPointer>

class ScrollView;
class TextField;

// The keyboard handling of a form screen: a field that begins editing moves the form to its own
// offset; the return key hands editing to the next field, and on the last field ends editing and
// moves the form back to the top. The fields keep their order of adding.
class FormKeyboard : public TextFieldDelegate
{
public:
    explicit FormKeyboard(ScrollView* form);
    ~FormKeyboard() override;

    // Adds field (made the field's delegate) with the form offset it shows while editing.
    void add(TextField* field, const QPointF& offset);
    // Ends editing in every field; with resetOffset the form moves back to the top.
    void endEditing(bool resetOffset);

    void textFieldDidBeginEditing(TextField* textField) override;
    bool textFieldShouldReturn(TextField* textField) override;

private:
    struct Entry
    {
        QPointer<TextField> field;
        QPointF offset;
    };

    QPointer<ScrollView> m_form;
    QList<Entry> m_entries;
};
