#include "LaunchLayout.h"

QPointF LaunchLayout::turned(const QPointF& portrait, double H)
{
    return {portrait.y(), H - portrait.x()};
}

LaunchLayout LaunchLayout::forScreen(double W, double H)
{
    LaunchLayout layout;
    layout.W = W;
    layout.H = H;
    layout.splashImage = W == 480 ? "donghuax4s08.jpg" : "donghuax08.jpg";
    layout.splashFrame = QRectF(0, 0, W, H);

    // The table by width, in portrait terms: first logo side and end scale, second logo width x
    // height and its centre's offset from (H/2, W/2). Any other width takes the last row.
    struct Row
    {
        double side, endScale, logo2Width, logo2Height, dx, dy;
    };
    Row row{164.56, 1.3, 29.24, 109.82, 40, -55};
    if (W == 480)
        row = {181.5, 1.1, 29.24, 109.82, 40, -55};
    else if (W == 667)
        row = {193.6, 1.3, 30.1, 112.7, 45, -70};
    else if (W == 736)
        row = {217.8, 1.3, 34.4, 128.8, 50, -80};

    layout.logoSide = row.side;
    layout.logoEndScale = row.endScale;
    layout.logoCenter = turned({H / 2, W / 2 + 5}, H);
    layout.logo2Size = QSizeF(row.logo2Height, row.logo2Width);
    layout.logo2Center = turned({H / 2 + row.dx, W / 2 + row.dy}, H);
    return layout;
}
