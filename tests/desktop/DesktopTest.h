#pragma once

#include "YarroTest.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>

class VirtualDisplay;
class QWidget;
class Window;

// Tests of the program on a virtual X server with a window manager (tests/support/VirtualDisplay):
// the key window as the window manager shows it, resized as a user resizes it, and screenshots of
// what the X server shows, saved to screens/ in the build folder. Each test skips without the
// display.
class DesktopTest : public YarroTest
{
protected:
    // The phone's window made twice its size.
    static constexpr QSize twice{1334, 750};

    void SetUp() override;

    VirtualDisplay& display();
    bool xdotool(const QStringList& arguments);

    // The key window on the screen, as the window manager placed it.
    Window* shownWindow();
    // Lets the window manager's and the window's answers in, and the window paint.
    static void settle();

    // Resizes the window as a user does, through the window manager.
    bool resizeTo(Window* w, QSize pixels);
    // Waits until the window has that many pixels and its canvas fills it. (The window manager
    // may give a window back a pixel narrower than it took it.)
    bool waitFor(Window* w, QSize pixels);

    // A widget's rectangle in pixels of the screen.
    static QRect pixelRect(QWidget* widget);
    // The whole screen now, saved as screens/<name>.png.
    static QImage shot(const QString& name);
};

// 2x2 blocks (aligned to area's corner) whose four pixels are not all one colour: none when a
// picture drawn at half the size was only scaled up, many when it was drawn at the pixel size.
int mixedBlocks(const QImage& image, const QRect& area);
