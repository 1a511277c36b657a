#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class Button;
class ImageView;
class Label;
class QWidget;
class Window;

// The pieces the personal centre's panels are built of: labels, images and image buttons in the
// system font and the panels' grey, and the window the screen lies in.
class MinePanelParts
{
public:
    static QColor grey() { return QColor(140, 137, 159); }

    // A label with text in system font fontSize and color.
    static Label* label(QWidget* parent, const QRectF& frame, const QString& text, double fontSize, const QColor& color,
                        Qt::Alignment alignment = Qt::AlignLeft);
    // An image view showing the bundle image.
    static ImageView* image(QWidget* parent, const QRectF& frame, const QString& image);
    // A plain button with the bundle image for its normal state.
    static Button* imageButton(QWidget* parent, const QRectF& frame, const QString& image);

    // The window the screen lies in (the key window when it lies in none).
    static Window* windowOf(QWidget* screen);
};
