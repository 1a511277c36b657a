#include "views/ShownText.h"

#include <QFont>
#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace {
const QChar ellipsis(0x2026);

// The narrowest a character that shows can be, as a part of the font's size.
constexpr double narrowest = 0.1;

// The first length characters of text, one fewer where the cut would split a surrogate pair.
qsizetype cutBefore(const QString& text, qsizetype length)
{
    return length > 0 && text.at(length - 1).isHighSurrogate() ? length - 1 : length;
}

// Where the last length characters of text start, one later where that would split a pair.
qsizetype cutAfter(const QString& text, qsizetype length)
{
    const qsizetype from = text.size() - length;
    return from < text.size() && text.at(from).isLowSurrogate() ? from + 1 : from;
}
}

qsizetype ShownText::capacity(const QFont& font, double width, int lines)
{
    if (width <= 0 && lines <= 0)
        return longest;
    double perLine = double(longest);
    if (width > 0) {
        const double em = std::max(1, QFontInfo(font).pixelSize());
        perLine = std::min(perLine, std::floor(width / (narrowest * em)) + 1);
    }
    const double total = lines > 0 ? perLine * lines : double(longest);
    return qsizetype(std::min(total, double(longest)));
}

QString ShownText::start(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    return text.left(cutBefore(text, length)) + ellipsis;
}

QString ShownText::ends(const QString& text, qsizetype length)
{
    if (text.size() <= 2 * length)
        return text;
    return text.left(cutBefore(text, length)) + ellipsis + text.mid(cutAfter(text, length));
}

std::optional<QString> ShownText::kept(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return start(*text, longest);
}

QString ShownText::forLines(const QString& text, const QFont& font, double width, int lines)
{
    return start(text, capacity(font, width, lines));
}
