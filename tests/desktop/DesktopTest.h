#pragma once

#include "YarroTest.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <string>

class FakePeer;
class VideoSurface;
class ViewController;
class VirtualDisplay;
class QWidget;
class Window;

// How the screen shows a window against a fresh painting of the window's widgets: the pixels of
// the window's area that differ by more than a little in a channel, inside the areas where videos
// lie and outside them, and how many pixels each holds.
struct PictureDifference
{
    int inside = 0;
    int differingInside = 0;
    int outside = 0;
    int differingOutside = 0;
    std::string describe() const;
};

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

    // Points the video back end's address at peer (its version path); on Wi-Fi too when asked.
    void useBackEnd(FakePeer& peer, bool onWifi);
    // A plain view controller, made the key window's root.
    ViewController* plainRoot();

    VirtualDisplay& display();
    bool xdotool(const QStringList& arguments);
    // Turns the wheel towards the user at a point of the screen, a notch at a time, until
    // moved() stops changing (or so many notches); false when a notch could not be sent.
    bool wheelDown(const QPoint& at, const std::function<double()>& moved, int notches = 10);

    // The key window on the screen, as the window manager placed it, with its picture painted.
    Window* shownWindow();
    // Waits until the window's picture at its present size and scale has gone to the screen.
    static bool waitForPicture(Window* w);

    // How many times the window manager has told the program the window's place and size (X
    // configure notifications, real or sent): one comes for every request it answers, even one
    // that changes nothing.
    static int geometryAnswers(const Window* w);
    // The sizes it has told since it had told so many.
    static QList<QSize> geometryAnswersSince(const Window* w, int answers);

    // Resizes the window as a user does, through the window manager.
    bool resizeTo(Window* w, QSize pixels);
    // Waits until the window has exactly that many pixels, at the scale that fits the canvas to
    // them, its widgets laid out for it, and its picture at that size on the screen.
    bool waitFor(Window* w, QSize pixels);
    // Waits until the screen shows the window as a fresh painting of its widgets would, its
    // videos where their players lie (see showsFreshPainting); the last pictures compared are
    // saved as screens/last-screen-<test>.png and -painted.png.
    static bool waitForScreen(Window* w);
    // How the screen differed from a fresh painting when waitForScreen last looked, for a
    // failure's message.
    static std::string lastScreenDifference();
    // The window's size in pixels and scale, for a failure's message.
    static std::string describe(Window* w);

    // A widget's rectangle in pixels of the screen.
    static QRect pixelRect(QWidget* widget);
    // The screen now against a fresh painting of the window's widgets, the areas of the shown
    // videos (in pixels, as they lie) apart; both pictures kept in *screen and *painted when given.
    static PictureDifference compareWithFreshPainting(Window* w, const QList<VideoSurface*>& videos,
                                                      QImage* screen = nullptr, QImage* painted = nullptr);
    // Waits until the screen shows the window as a fresh painting of its widgets would (see
    // showsFreshPainting); the last difference in *last, the last two pictures compared saved as
    // screens/<name>.png and screens/<name>-painted.png.
    static bool waitForFreshPainting(Window* w, const QList<VideoSurface*>& videos, const QString& name,
                                     bool framesMove, PictureDifference* last);
    // The whole screen now, saved as screens/<name>.png.
    static QImage shot(const QString& name);
    // Screenshots until shows holds for one (or the deadline passes); the last is saved as
    // screens/<name>.png and returned.
    static QImage shotWhen(const QString& name, const std::function<bool(const QImage&)>& shows,
                           int timeoutMs = 10000);
};

// Whether the screen shows the window as a fresh painting of its widgets would: everywhere but
// where videos play to a few pixels (a text cursor may blink between the two pictures), and where
// they play nearly all of it (a still frame), or most of it (frames going on between the two).
bool showsFreshPainting(const PictureDifference& difference, bool framesMove);

// A picture of widgets as the screen shows it. The video's frames leave the spare byte of their
// 32-bit pixels unset, as the X server reads them; a picture taken of the widgets keeps that byte
// as their alpha, which the screen does not show.
QImage asShown(const QImage& grabbed);
// How many pixels of the screen's area differ from painted by more than tolerance in a channel,
// or -1 when the sizes differ.
int pixelsDiffering(const QImage& screen, const QRect& area, const QImage& painted, int tolerance = 0);

// 2x2 blocks (aligned to area's corner) whose four pixels are not all one colour: none when a
// picture drawn at half the size was only scaled up, many when it was drawn at the pixel size.
int mixedBlocks(const QImage& image, const QRect& area);
