/*
 * Default delegate answers: nothing happens on begin or end, and return and clear are allowed.
 */
#include "TextFieldDelegate.h"

void TextFieldDelegate::textFieldDidBeginEditing(TextField*) {}

void TextFieldDelegate::textFieldDidEndEditing(TextField*) {}

bool TextFieldDelegate::textFieldShouldReturn(TextField*)
{
    return true;
}

bool TextFieldDelegate::textFieldShouldClear(TextField*)
{
    return true;
}
