#pragma once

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
    // A size text as the setting takes it ("WxH", either side first) turned landscape, long side
    // first; absent when it is no such text.
    static std::optional<QSizeF> landscapeSizeOf(const QString& text);
    static QRectF bounds();
    static QString systemVersion();
    // The leading number of the version text: "7.1.2" reads as 7.1, "" as 0.
    static double systemVersionNumber();
    static double leadingNumber(const QString& text);
};
