#pragma once

#include <QtGlobal>

class QMargins;
class QRect;
class QScreen;
class QSize;
class QWidget;
class QWindow;

// How many device pixels a top-level window draws per point: Qt's high-DPI scale factor of the
// screen the window is on, set while the program runs. Text, artwork and video are then drawn at
// the real pixel size, and input arrives in points, with no transform of our own in between.
class DisplayScale
{
public:
    // Device pixels per point of the window now.
    static qreal of(const QWindow* window);
    // The window's size in device pixels, as the window system has it.
    static QSize pixelSize(const QWindow* window);
    // Where the window is, in device pixels of the desktop: its own area, without the frame the
    // window manager draws around it.
    static QRect pixelGeometry(const QWindow* window);
    // The window manager's frame around the window, in device pixels (none until it is known).
    static QMargins frameMargins(const QWindow* window);
    // The part of the window's screen that windows may take (the screen less its panels), in
    // device pixels.
    static QRect availablePixels(const QWindow* window);
    // Sets the factor of the window's screen; the window's size in points follows (its resize
    // event comes after this returns). A factor the window already has changes nothing.
    static void set(QWindow* window, qreal factor);
    // Asks the window system for that size in device pixels (a size in points would be rounded
    // through the factor); the resize event comes once the window system has answered.
    static void resize(QWindow* window, const QSize& pixels);
    // Asks the window system to put the window's own area at that rectangle in device pixels.
    static void setGeometry(QWindow* window, const QRect& pixels);
    // Whether a top-level window's picture (the backing store its widgets are painted into) has
    // the window's size, in points and in pixels at the window's factor now.
    static bool pictureFits(QWidget* window);
    // Where only the pixels do not fit (the factor changed while the size in points stayed,
    // which Qt's painting does not see: it takes the picture again only for a new size in
    // points), takes the picture again at the factor and has the whole window painted into it;
    // true when it did. To be called before the window paints or shows its picture (on its update
    // requests and exposures).
    static bool renewPicture(QWidget* window);
    // Gives the screen back the factor it had before set() first changed it.
    static void restore(QScreen* screen);
};
