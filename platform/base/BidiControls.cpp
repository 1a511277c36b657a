#include "base/BidiControls.h"

#include <algorithm>

bool BidiControls::isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C                      // Arabic letter mark
        || u == 0x200E || u == 0x200F       // left-to-right and right-to-left marks
        || (u >= 0x202A && u <= 0x202E)     // embeddings, overrides and their end
        || (u >= 0x2066 && u <= 0x2069);    // isolates and their end
}

QString BidiControls::removed(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString kept = text;
    kept.removeIf(isControl);
    return kept;
}
