#pragma once

class QPainter;
class QPixmap;
class QRectF;

// Draws pictures the way a list of posters needs them: a still picture drawn a little larger or
// smaller than its own size (a poster decoded a pixel larger than its place, a placeholder
// stretched over a cell, a picture from a server larger than its cell) is scaled once to the
// pixels it covers and then copied as it is in every frame, instead of filtered again pixel by
// pixel in each. The copies are kept in Qt's pixmap cache, shared by every view that shows the
// same picture at the same size; it holds one and a half windows' worth of pixels, the least
// used going first. A picture turned or sheared, or drawn much larger than it is, is drawn as
// QPainter draws it.
class ScaledPicture
{
public:
    // Draws picture over target, in the painter's coordinates.
    static void draw(QPainter& painter, const QRectF& target, const QPixmap& picture);
};
