#pragma once

#include "YarroTest.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <string>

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

    // The key window on the screen, as the window manager placed it, with its picture painted.
    Window* shownWindow();
    // Waits until the window's picture at its present size and scale has gone to the screen.
    static bool waitForPicture(Window* w);

    // How many times the window manager has told the program the window's place and size (X
    // configure notifications, real or sent): one comes for every request it answers, even one
    // that changes nothing.
    static int geometryAnswers(const Window* w);

    // Resizes the window as a user does, through the window manager.
    bool resizeTo(Window* w, QSize pixels);
    // Waits until the window has exactly that many pixels, at the scale that fits the canvas to
    // them, its widgets laid out for it, and its picture at that size on the screen.
    bool waitFor(Window* w, QSize pixels);
    // The window's size in pixels and scale, for a failure's message.
    static std::string describe(Window* w);

    // A widget's rectangle in pixels of the screen.
    static QRect pixelRect(QWidget* widget);
    // The whole screen now, saved as screens/<name>.png.
    static QImage shot(const QString& name);
    // Screenshots until shows holds for one (or the deadline passes); the last is saved as
    // screens/<name>.png and returned.
    static QImage shotWhen(const QString& name, const std::function<bool(const QImage&)>& shows,
                           int timeoutMs = 10000);
};

// 2x2 blocks (aligned to area's corner) whose four pixels are not all one colour: none when a
// picture drawn at half the size was only scaled up, many when it was drawn at the pixel size.
int mixedBlocks(const QImage& image, const QRect& area);
