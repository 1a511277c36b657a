#pragma once

#include <QString>

// A title of length characters, Chinese and Latin words in turn, as a server may send one that no
// view can show whole.
inline QString longTitle(qsizetype length)
{
    QString text;
    text.reserve(length + 32);
    while (text.size() < length)
        text += QStringLiteral("一个很长的片名 A long title ");
    return text.left(length);
}
