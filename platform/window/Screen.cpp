/*
 * Reads the screen size and system version the program believes in from settings. The size is
 * parsed from "WxH" text into landscape order, and a missing or unparsable setting gives 667x375.
 * bounds() swaps width and height for versions below 8. Only the version text's leading number is
 * compared.
 */
#include "window/Screen.h"

#include "base/Settings.h"

#include <QRegularExpression>

#include <algorithm>

QSizeF Screen::landscapeSize()
{
    // Read on every call, so a changed setting counts from the next call on.
    return parseSize(Settings::instance().value("ScreenSize")).value_or(defaultSize());
}

QList<QSizeF> Screen::supportedSizes()
{
    return {{480, 320}, {568, 320}, {667, 375}, {736, 414}};
}

std::optional<QSizeF> Screen::parseSize(const QString& text)
{
    // Two plain decimal numbers, with no sign or exponent, around an x or X; spaces are allowed,
    // so " 375 x 667 " matches.
    static const QRegularExpression pattern(R"(^\s*(\d+(?:\.\d+)?)\s*[xX]\s*(\d+(?:\.\d+)?)\s*$)");
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double a = match.captured(1).toDouble();
    const double b = match.captured(2).toDouble();
    if (a <= 0 || b <= 0)
        return std::nullopt;
    // Longer side first: "375x667" gives 667x375.
    return QSizeF(std::max(a, b), std::min(a, b));
}

QRectF Screen::bounds()
{
    const QSizeF size = landscapeSize();
    // For version 7.1, 667x375 comes out 375 wide and 667 tall.
    if (systemVersionNumber() < 8)
        return {0, 0, size.height(), size.width()};
    return {0, 0, size.width(), size.height()};
}

QString Screen::systemVersion()
{
    // White space alone is no version: the default applies, as the start-up check takes it.
    const QString version = Settings::instance().value("SystemVersion").trimmed();
    return version.isEmpty() ? QStringLiteral("9.0") : version;
}

double Screen::systemVersionNumber()
{
    return leadingNumber(systemVersion());
}

double Screen::leadingNumber(const QString& text)
{
    // An optional sign, then digits with an optional point: "7.1.2" gives 7.1, ".5" gives 0.5, and
    // "8." gives 8.
    static const QRegularExpression pattern(R"(^\s*([+-]?\d*\.?\d+|[+-]?\d+\.?))");
    const auto match = pattern.match(text);
    // Text with no leading number reads as 0, which bounds() treats as below 8.
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}
