/*
 * Reads the screen size and system version from the settings; a size text becomes landscape, a
 * version text its leading number, and bounds() answers in portrait before version 8.
 */
#include "Screen.h"

#include "Settings.h"

#include <QRegularExpression>

QSizeF Screen::landscapeSize()
{
    const QString text = Settings::instance().value("ScreenSize", "667x375");
    static const QRegularExpression pattern(R"(^\s*(\d+(?:\.\d+)?)\s*[xX]\s*(\d+(?:\.\d+)?)\s*$)");
    const auto match = pattern.match(text);
    if (match.hasMatch()) {
        const double a = match.captured(1).toDouble();
        const double b = match.captured(2).toDouble();
        // Zero sides are refused, falling back to 667x375; "375x667" gives 667x375.
        if (a > 0 && b > 0)
            return {std::max(a, b), std::min(a, b)};
    }
    return {667, 375};
}

QRectF Screen::bounds()
{
    const QSizeF size = landscapeSize();
    if (systemVersionNumber() < 8)
        return {0, 0, size.height(), size.width()};
    return {0, 0, size.width(), size.height()};
}

QString Screen::systemVersion()
{
    return Settings::instance().value("SystemVersion", "9.0");
}

double Screen::systemVersionNumber()
{
    return leadingNumber(systemVersion());
}

double Screen::leadingNumber(const QString& text)
{
    // "8." reads as 8, ".5" as 0.5 and "beta" as 0.
    static const QRegularExpression pattern(R"(^\s*([+-]?\d*\.?\d+|[+-]?\d+\.?))");
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}
