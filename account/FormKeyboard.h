#pragma once

#include "views/TextFieldDelegate.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

class Button;
class ScrollView;
class TextField;

// The keyboard handling of a form screen, over fields kept in their order of adding:
// - while an on-screen keyboard is shown, the field being edited moves the form to the field's
//   own offset, so that the keyboard leaves it in sight, and the form goes back to the top when
//   the keyboard goes; typed on with a real keyboard, the form stays where it is;
// - the return key hands editing to the next field that takes typing; on the last one it ends
//   editing, moves the form back to the top and presses the form's submit button, as a tap would;
// - Tab and Shift+Tab go round the fields that take typing, in their order.
class FormKeyboard : public QObject, public TextFieldDelegate
{
    Q_OBJECT
public:
    explicit FormKeyboard(ScrollView* form);
    ~FormKeyboard() override;

    // Adds field (made the field's delegate) with the form offset it shows while editing under an
    // on-screen keyboard.
    void add(TextField* field, const QPointF& offset);
    // The button the return key presses on the last field (none: the return key only ends
    // editing there). A button that takes no touches is not pressed.
    void setSubmitButton(Button* button);
    // Ends editing in every field; with resetOffset the form moves back to the top.
    void endEditing(bool resetOffset);

    void textFieldDidBeginEditing(TextField* textField) override;
    bool textFieldShouldReturn(TextField* textField) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<TextField> field;
        QPointF offset;
    };

    qsizetype indexOf(const QObject* field) const;
    // The next field from index in direction step that takes typing; with wrap the search goes
    // round the ends. None when there is none other than the one at index.
    TextField* nextField(qsizetype index, int step, bool wrap) const;
    void keyboardShownChanged(bool shown);
    void moveToTop();

    QPointer<ScrollView> m_form;
    QPointer<Button> m_submitButton;
    QList<Entry> m_entries;
    // The form stands at a field's offset for the on-screen keyboard.
    bool m_movedForKeyboard = false;
};
