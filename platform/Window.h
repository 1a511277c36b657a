#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class Timer;
class ViewController;

// The program's one top-level window. It holds the root screen, the screens presented over it,
// and overlays above everything (alerts, pop-ups, toasts that belong to no screen). Its canvas is
// the screen's landscape size, turned to portrait while the top screen allows portrait only.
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

    // Installs vc as the root screen (taking ownership). The old root and every screen presented
    // over it are torn down.
    void setRootViewController(ViewController* vc);
    ViewController* rootViewController() const;
    // The screen on top: the last one presented over the root, or the root.
    ViewController* topViewController() const;

    // Puts view above every screen, as a child of the window; it keeps its geometry.
    void addOverlay(QWidget* view);

    bool isPortrait() const { return m_portrait; }

    // Called by screens when the stack of screens changed: orientation and overlay order follow.
    void screensChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    // The window was minimised or hidden (active false), or came back (active true).
    void activeChanged(bool active);

private:
    void applyCanvasSize();
    void raiseOverlays();
    void setActive(bool active);
    void firstFrameShown();

    QPointer<ViewController> m_root;
    QList<QPointer<QWidget>> m_overlays;
    bool m_portrait = false;
    bool m_active = true;
    bool m_firstFrameShown = false;
    std::vector<std::function<void()>> m_afterFirstFrame;
    QPointer<Timer> m_firstFrameWait;
};
