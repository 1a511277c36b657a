#pragma once

class TextField;

// Told what happens while a text field is edited. Every method has a default body.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;

    // Asked when the field is about to take the keyboard; false keeps it from editing.
    virtual bool textFieldShouldBeginEditing(TextField* textField) { return true; }
    virtual void textFieldDidBeginEditing(TextField* textField) {}
    virtual void textFieldDidEndEditing(TextField* textField) {}
    // The return key was pressed; the answer is the delegate's to give (the field does nothing
    // more either way).
    virtual bool textFieldShouldReturn(TextField* textField) { return true; }
    // The clear button was tapped; true empties the field.
    virtual bool textFieldShouldClear(TextField* textField) { return true; }
};
