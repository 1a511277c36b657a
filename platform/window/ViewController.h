#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class Window;

// Orientation masks, as screens answer them.
namespace Orientation {
enum Mask : unsigned {
    Portrait = 1u << 1,
    PortraitUpsideDown = 1u << 2,
    LandscapeRight = 1u << 3,
    LandscapeLeft = 1u << 4,
    Landscape = LandscapeLeft | LandscapeRight,
    AllButUpsideDown = Portrait | Landscape,
};
}

// One screen. Its view is the widget itself, built on first need by viewDidLoad(). Screens are
// shown as the window's root or presented modally over another screen; a presented screen covers
// its presenter until it is dismissed, and dismissal destroys it (with its timers and players).
class ViewController : public QWidget
{
    Q_OBJECT
public:
    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    // Runs viewDidLoad() the first time.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    virtual unsigned supportedInterfaceOrientations() const { return Orientation::AllButUpsideDown; }
    virtual bool shouldAutorotate() const { return true; }

    // Presents vc over this screen (taking ownership); completion runs once it is shown.
    // A screen that already presents another refuses: vc is discarded, completion not called.
    void presentViewController(ViewController* vc, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presents (with every screen above it), or, when it presents
    // none, this screen itself. completion runs once the screens are gone.
    void dismissViewController(bool animated, std::function<void()> completion = {});

    ViewController* presentingViewController() const { return m_presenting; }
    ViewController* presentedViewController() const { return m_presented; }
    // The top of the chain of screens presented from this one (this one when it presents none).
    ViewController* topPresentedViewController();
    bool isBeingDismissed() const { return m_beingDismissed; }

    // Full screen on the desktop: while this screen is on top in its full-screen state (a
    // player's full view, the 360-degree view, a live player) the window fills the desktop screen.
    // exit is the screen's own way out of that state (its back or close button); Escape runs it.
    void setFullScreenState(bool on, std::function<void()> exit = {});
    bool isInFullScreenState() const { return m_fullScreen; }
    // Leaves the full-screen state as the screen's own control does.
    void exitFullScreenState();

    static constexpr qint64 transitionMs = 300;

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}

    void showEvent(QShowEvent* event) override;

private:
    friend class Window;
    void appear(bool animated, const std::function<void()>& between);
    void tearDownChain();
    void retire();

    // Where presented screens go: the canvas of the window this screen lies in.
    QWidget* host() const;

    bool m_viewLoaded = false;
    bool m_fullScreen = false;
    std::function<void()> m_fullScreenExit;
    bool m_beingDismissed = false;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
};
