#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QShortcut;
class Timer;
class ViewController;

// The program's one top-level window. It holds the root screen, the screens presented over it,
// and overlays above everything (alerts, pop-ups, toasts that belong to no screen), all on its
// canvas: the phone screen of the settings' landscape size in points, turned to portrait while the
// top screen allows portrait only.
//
// On the desktop the window can be resized, maximized and made full screen. The canvas keeps its
// size in points and is scaled to fill the window with its shape kept (black bars where the
// shapes differ), drawn at the real pixel size: the window's device pixel ratio is the scale. The
// window is never smaller than the canvas at one pixel per point. A plain window turns with the
// canvas, within the screen's free area, and goes back where it was when it turns back.
// While the top screen is in its full-screen state (a player's full view, say) the window is full
// screen; Escape then leaves that state as the screen's own control does, and F11 sets the
// desktop's full screen aside and back. Outside such a state F11 toggles full screen and Escape
// leaves it.
class Window : public QWidget
{
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The window made key most recently (the program's window), or null.
    static Window* keyWindow();
    void makeKeyAndVisible();

    // Runs work once the window has put its first picture on the screen (queued at once when it
    // already has). What the first picture does not need waits here, so that it comes sooner. A
    // window that gets no picture (started hidden, say) runs the work after firstFrameWaitMs on
    // the program's clock all the same.
    void afterFirstFrame(std::function<void()> work);
    bool hasShownFirstFrame() const { return m_firstFrameShown; }
    static constexpr qint64 firstFrameWaitMs = 1000;

    // The window has asked the window manager for a size (turning, or back from maximized or full
    // screen to the pixel) that it has not been given yet: the size it has may still change.
    bool awaitsWindowManager() const { return m_asked.has_value(); }

    // Installs vc as the root screen (taking ownership). The old root and every screen presented
    // over it are torn down.
    void setRootViewController(ViewController* vc);
    ViewController* rootViewController() const;
    // The screen on top: the last one presented over the root, or the root.
    ViewController* topViewController() const;

    // Puts view above every screen, on the canvas; it keeps its geometry.
    void addOverlay(QWidget* view);

    // What the screens and overlays lie on, in points.
    QWidget* canvas() const { return m_canvas; }
    bool isPortrait() const { return m_portrait; }

    // Device pixels per point: the canvas times this fills the window.
    qreal scale() const;
    // The scale at which a canvas fills a window of that many pixels with its shape kept.
    static qreal fittingScale(const QSizeF& pixels, const QSizeF& canvas);
    // The scale is never below this, and the window is never made smaller than the canvas at it:
    // Qt's painter draws on a device of fewer pixels than points at one pixel per point all the
    // same (only the clipping follows the smaller scale), which garbles every screen.
    static constexpr qreal minimumScale = 1.0;

    // F11 and Escape (see above).
    void toggleFullScreen();
    void escape();

    // Called by screens when the stack of screens, or the full-screen state of one, changed:
    // orientation, full screen and overlay order follow.
    void screensChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    // The window was minimised or hidden (active false), or came back (active true).
    void activeChanged(bool active);

private:
    QSize canvasSize() const;
    bool isPlain() const;
    // The scale for a window of that many pixels: the canvas fits it, at minimumScale at least.
    qreal scaleFor(const QSize& pixels) const;
    void applyCanvasSize();
    // The turned canvas's size in pixels for a plain window, and where a window of that many
    // pixels goes on the screen (from where it is now).
    QSize uprightPixels() const;
    QRect placedOnScreen(const QSize& pixels, const QRect& around) const;
    // The canvas at minimumScale, in pixels: the smallest the window is made.
    QSize smallestPixels() const;
    void applyMinimumSize();
    void fitCanvas();
    // The size a plain window was meant to have when the window manager gave it pixels, where
    // that differs: a size it rounded to what Qt told it at the scale the window had.
    std::optional<QSize> sizeMeant(const QSize& pixels);
    void expectAnswer(QSize from);
    void windowManagerAnswered(WId window, QSize pixels);
    void setScale(qreal factor);
    void centreCanvas();
    void applyFullScreen();
    bool topWantsFullScreen() const;
    void raiseOverlays();
    void setActive(bool active);
    void firstFrameShown();

    QWidget* m_canvas = nullptr;
    QShortcut* m_fullScreenKey = nullptr;
    QShortcut* m_escapeKey = nullptr;
    QPointer<ViewController> m_root;
    QList<QPointer<QWidget>> m_overlays;
    bool m_portrait = false;
    // Where the window was, in pixels, before the canvas turned to portrait: it goes back there
    // when the canvas turns back (a window the user has not maximized or made full screen turns
    // with the canvas).
    QRect m_landscapeGeometry;
    // A size the window has asked the window manager for and not yet been answered: the size it
    // had then, and how often the window manager has told that size again since (a change it made
    // just before is told twice, by the X server and by the window manager; one that keeps the
    // window as it is, once more: the third time is the answer). Until the answer, the window
    // manager is told no smallest size above the one the window still has (it would grow the old
    // shape to it first, and that would be taken for the user's), and what it gives is taken as
    // it comes, not asked for again.
    struct Asked
    {
        QSize from;
        int answersAsBefore = 0;
    };
    std::optional<Asked> m_asked;
    // The window's size in pixels in its plain state; while it is maximized or full screen, the
    // largest scale it has had there (0 when it is back) and its size in pixels there. At such a
    // scale Qt tells the window manager that the window resizes in steps of about that many
    // pixels and is no smaller than the canvas rounded up to them, and the window manager gives
    // the plain size back rounded to those: it is asked for once more on the way back.
    QSize m_plainPixels;
    qreal m_scaleAway = 0;
    QSize m_pixelsAway;
    // Full screen as chosen with F11 outside a screen's full-screen state, and whether F11 set
    // the full screen of the present screen's state aside.
    bool m_userFullScreen = false;
    bool m_screenFullScreen = false;
    bool m_screenFullScreenSetAside = false;
    bool m_active = true;
    bool m_firstFrameShown = false;
    std::vector<std::function<void()>> m_afterFirstFrame;
    QPointer<Timer> m_firstFrameWait;
};
