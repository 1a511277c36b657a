#pragma once

#include <QRectF>

// The four landscape widths the layouts know, and the rest.
enum class WidthClass { W480, W568, W667, W736, Unlisted };

// The landscape screen size a screen takes once, when it is made (newSCREENW the long side,
// newSCREENH the short side), and the width class its layout constants are chosen by.
struct ScreenMetrics
{
    double newSCREENW = 0;
    double newSCREENH = 0;

    // From the screen's bounds and system version as they are now.
    static ScreenMetrics current();
    // Systems before 8 report their bounds in portrait: width and height are swapped.
    static ScreenMetrics fromBounds(const QRectF& bounds, double systemVersion);

    // Exact equality with 480, 568, 667 or 736 points; any other width is Unlisted.
    static WidthClass widthClassOf(double width);
    WidthClass widthClass() const { return widthClassOf(newSCREENW); }

    // The value for this screen's width class. A width equal to none of the four takes the value
    // of the class named by unlistedTakes (the last branch of the comparison site).
    template <class T>
    T byWidth(const T& at480, const T& at568, const T& at667, const T& at736,
              WidthClass unlistedTakes = WidthClass::W736) const
    {
        WidthClass c = widthClass();
        if (c == WidthClass::Unlisted)
            c = unlistedTakes;
        switch (c) {
        case WidthClass::W480:
            return at480;
        case WidthClass::W568:
            return at568;
        case WidthClass::W667:
            return at667;
        default:
            return at736;
        }
    }
};
