#pragma once

#include <QChar>
#include <QString>

// The invisible characters that set the direction of the text around them: the embeddings,
// overrides and isolates with the characters that end them, and the direction marks (Unicode's
// Bidi_Control characters). In a text from outside they make what is shown read otherwise than
// what the text is: "gnp.exe" after a right-to-left override shows as "exe.png", and an override
// left open turns the words after it too. Outside text is shown without them: labels, buttons and
// attributed strings drop them (each lays its text out on its own, in the window's direction, so
// the characters of one text then reorder nothing but that text's own right-to-left words), the
// log blanks them with the other invisible characters.
class BidiControls
{
public:
    static bool isControl(QChar c);
    // text without them; text itself when it has none.
    static QString removed(const QString& text);
};
