#pragma once

#include <QString>

class TextView;

// Told what happens while a text view is edited, and asked before each change. Every method has
// a default body.
class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;

    // Asked when the view is about to take the keyboard; false keeps it from editing.
    virtual bool textViewShouldBeginEditing(TextView* textView) { return true; }
    virtual void textViewDidBeginEditing(TextView* textView) {}
    virtual void textViewDidEndEditing(TextView* textView) {}
    // Asked before the user's change replaces the text from location (UTF-16 units), length
    // units long, with replacementText (empty for a deletion; "\n" for the return key); false
    // refuses the change and the text stays as it was.
    virtual bool textViewShouldChangeTextInRange(TextView* textView, int location, int length,
                                                 const QString& replacementText)
    {
        return true;
    }
    // The user changed the text.
    virtual void textViewDidChange(TextView* textView) {}
};
