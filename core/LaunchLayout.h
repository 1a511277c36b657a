#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Where the launch puts its splash image and its two logos, by the landscape width W and height
// H of the screen. The sizes and centres are drawn up for a portrait canvas of H x W; the window
// here is landscape (W x H), so each point is turned a quarter to the left into it, as a landscape
// phone held with its home button on the right sees the portrait canvas: the portrait point
// (x, y) lands at (y, H - x) and widths and heights swap.
struct LaunchLayout
{
    double W = 0;
    double H = 0;
    QString splashImage;   // "donghuax4s08.jpg" when W is 480, else "donghuax08.jpg"
    QRectF splashFrame;    // the whole window
    double logoSide = 0;   // the first logo is square
    double logoEndScale = 1;
    QPointF logoCenter;
    QSizeF logo2Size;
    QPointF logo2Center;

    static LaunchLayout forScreen(double W, double H);
    // A point of the portrait canvas (H wide) in the landscape window.
    static QPointF turned(const QPointF& portrait, double H);
};
