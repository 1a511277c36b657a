/*
 * Derives the landscape screen size from the platform bounds and picks a layout width class by
 * exact match.
 */
#include "ScreenMetrics.h"

#include "window/Screen.h"

ScreenMetrics ScreenMetrics::current()
{
    return fromBounds(Screen::bounds(), Screen::systemVersionNumber());
}

ScreenMetrics ScreenMetrics::fromBounds(const QRectF& bounds, double systemVersion)
{
    // For example, a portrait report of 320 by 568 on system 7 gives newSCREENW 568 and newSCREENH
    // 320.
    if (systemVersion < 8)
        return ScreenMetrics{bounds.height(), bounds.width()};
    return ScreenMetrics{bounds.width(), bounds.height()};
}

WidthClass ScreenMetrics::widthClassOf(double width)
{
    if (width == 480)
        return WidthClass::W480;
    if (width == 568)
        return WidthClass::W568;
    if (width == 667)
        return WidthClass::W667;
    if (width == 736)
        return WidthClass::W736;
    return WidthClass::Unlisted;
}
