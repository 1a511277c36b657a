#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The device screen the program believes it runs on: its landscape size in points (settings key
// ScreenSize, "WxH", default 667x375) and the system version it reports (SystemVersion, default
// "9.0"). Before version 8 the screen reports its bounds in portrait, from 8 on as the interface
// is turned (landscape here).
class Screen
{
public:
    static QSizeF landscapeSize();
    // The phone screens the settings name, landscape: 480x320, 568x320, 667x375 (the default)
    // and 736x414.
    static QList<QSizeF> supportedSizes();
    static QSizeF defaultSize() { return {667, 375}; }
    // A "WxH" text as a landscape size (given either way round), or nothing when it is not one.
    static std::optional<QSizeF> parseSize(const QString& text);
    static QRectF bounds();
    static QString systemVersion();
    // The leading number of the version text: "7.1.2" reads as 7.1, "" as 0.
    static double systemVersionNumber();
    static double leadingNumber(const QString& text);
};
