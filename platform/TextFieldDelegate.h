#pragma once

class TextField;

// Hears a text field's editing. Every method has a default body.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;

    virtual void textFieldDidBeginEditing(TextField* textField);
    virtual void textFieldDidEndEditing(TextField* textField);
    // The return key was pressed (while it is enabled). The answer is not used by a one-line
    // field; default true.
    virtual bool textFieldShouldReturn(TextField* textField);
    // The clear button was tapped; true empties the field. Default true.
    virtual bool textFieldShouldClear(TextField* textField);
};
