#pragma once

class QPainter;
class QPixmap;
class QRectF;

// Draws pictures the way a list of posters needs them: a still picture drawn at another size
// than its own (a poster decoded a pixel larger than its place, a placeholder stretched over a
// cell) is scaled once to the pixels it covers and then copied as it is in every frame, instead
// of filtered again pixel by pixel in each. The copies are kept in Qt's pixmap cache, shared by
// every view that shows the same picture at the same size; it holds three windows' worth of
// pixels at the most, the least used going first. A picture turned or sheared is drawn as
// QPainter draws it.
class ScaledPicture
{
public:
    // Draws picture over target, in the painter's coordinates.
    static void draw(QPainter& painter, const QRectF& target, const QPixmap& picture);
};
