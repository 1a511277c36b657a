#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QFont;

// The part of a text a view can show. Laying a text out or measuring it costs in proportion to
// its length, and an outside text (a title, a name, a keyword) can be a megabyte long; a view
// hands its layout only the start a box of its size can show, so that any text longer than that
// costs what a box full of text costs.
//
// No character that shows is narrower than a tenth of the font's size (the thinnest spaces are a
// fifth to a tenth of it), so `lines` lines `width` wide never show more characters than
// capacity() gives. A text of narrower ones (joiners, combining marks) shows a shorter start; a
// cut text always ends in "…", so the cut shows either way.
class ShownText
{
public:
    // The most characters a view lays out of one text, for a box without bounds (a natural width,
    // the height a text needs): more than a screen of the smallest readable text holds.
    static constexpr qsizetype longest = 10000;

    // The most characters `lines` lines `width` wide can show in font; width <= 0 or lines <= 0
    // means unbounded in that direction. Never more than longest.
    static qsizetype capacity(const QFont& font, double width, int lines);

    // text itself when it has at most length characters; else its first length characters
    // followed by "…" (a character outside the basic plane is kept whole).
    static QString start(const QString& text, qsizetype length);
    // For a text cut in its middle: text itself when it has at most 2 * length characters; else
    // its first and its last length characters with "…" between them.
    static QString ends(const QString& text, qsizetype length);

    // An outside text kept to be shown later (in a list's cache, say): start(text, longest), so
    // that reading it back costs no more than showing it; absent stays absent.
    static std::optional<QString> kept(const std::optional<QString>& text);

    // start(text, capacity(font, width, lines)).
    static QString forLines(const QString& text, const QFont& font, double width, int lines);
};
