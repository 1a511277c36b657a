#pragma once

#include "views/AttributedString.h"

#include <QtGlobal>

// One bullet comment of the timeline: when it shows, what it says (fonts, colours, an emoticon)
// and where: scrolling in from the right, or standing centred at the top or the bottom.
class CFDanmaku
{
public:
    enum Position : qint64 { FromRight = 0, CenterTop = 1, CenterBottom = 2 };

    // Play time in seconds at which the comment shows.
    double timePoint = 0;
    AttributedString contentStr;
    // FromRight, CenterTop or CenterBottom; any other value is never shown.
    qint64 position = FromRight;
};
