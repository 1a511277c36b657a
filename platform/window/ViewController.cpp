/*
 * Manages screens as widgets: each view is loaded once on first need, a presented screen is
 * parented to the window's canvas and slides up over its presenter, and dismissal slides the top
 * screen down and deletes it together with every screen above the target. The presenting and
 * presented pointers link screens into a chain that these calls walk, and the being-dismissed flag
 * blocks a second presentation or dismissal while one is under way. Appearance hooks run in
 * will/did pairs around each transition, and the window is told whenever the chain or a
 * full-screen state changes.
 */
#include "window/ViewController.h"

#include "base/Log.h"
#include "time/Animation.h"
#include "time/Timer.h"
#include "window/Window.h"

ViewController::ViewController(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
}

ViewController::~ViewController() = default;

void ViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before viewDidLoad(), so a call made from inside viewDidLoad() returns at once instead
    // of loading again.
    m_viewLoaded = true;
    viewDidLoad();
}

void ViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

ViewController* ViewController::topPresentedViewController()
{
    ViewController* top = this;
    while (top->m_presented)
        top = top->m_presented;
    return top;
}

void ViewController::presentViewController(ViewController* vc, bool animated, std::function<void()> completion)
{
    if (!vc)
        return;
    if (m_presented || m_beingDismissed) {
        yLog() << "a screen that is already presenting cannot present another";
        // The refused screen is deleted later and its completion is dropped.
        vc->deleteLater();
        return;
    }
    QWidget* host = this->host();
    vc->setParent(host);
    vc->m_presenting = this;
    m_presented = vc;
    vc->loadViewIfNeeded();
    const QRect frame = host->rect();
    // When animated, it starts one host height below the host, out of sight, and the animation
    // moves it up.
    vc->setGeometry(animated ? frame.translated(0, frame.height()) : frame);
    vc->show();
    vc->raise();
    if (auto* w = qobject_cast<Window*>(host->window()))
        w->screensChanged();

    viewWillDisappear(animated);
    vc->viewWillAppear(animated);
    // Either screen may be deleted before the slide ends; done then does nothing.
    QPointer<ViewController> self(this);
    auto done = [self, vc = QPointer<ViewController>(vc), animated, completion = std::move(completion)] {
        if (!self || !vc)
            return;
        // Lands exactly over its parent, whatever size the canvas has by now.
        vc->setGeometry(vc->parentWidget()->rect());
        self->viewDidDisappear(animated);
        vc->viewDidAppear(animated);
        if (completion)
            completion();
    };
    if (!animated) {
        done();
        return;
    }
    Animation::run(vc, transitionMs, [vc, frame](double t) {
        // y runs from the frame height down to 0; with a height of 800, t = 0.5 puts it at 400.
        vc->move(0, int(frame.height() * (1.0 - t)));
    }, [done](bool) { done(); }, Animation::Curve::EaseOut);
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // Called on a presenter, the target is the screen it presents; called on a screen that
    // presents nothing, the target is that screen itself.
    ViewController* target = m_presented ? m_presented.data() : this;
    QPointer<ViewController> presenting = target->m_presenting;
    // A root screen has no presenter, so it is never dismissed here; a repeated call during a
    // dismissal is ignored.
    if (!presenting || target->m_beingDismissed)
        return;

    // Every screen above the target goes with it; only the top one is seen leaving.
    QList<QPointer<ViewController>> chain;
    for (ViewController* vc = target; vc; vc = vc->m_presented) {
        // Flagged screens are skipped when the canvas resizes and refuse to present.
        vc->m_beingDismissed = true;
        chain.append(vc);
    }
    ViewController* top = chain.last();
    for (auto& vc : chain)
        if (vc != top)
            vc->hide();

    top->viewWillDisappear(animated);
    presenting->viewWillAppear(animated);
    auto done = [presenting, chain, top = QPointer<ViewController>(top), animated, completion = std::move(completion)] {
        if (top) {
            top->hide();
            top->viewDidDisappear(animated);
        }
        // The completion runs first: it may still take views out of the leaving screens (a
        // player going back to its page); whatever is left goes with them.
        if (presenting) {
            presenting->m_presented = nullptr;
            if (auto* w = qobject_cast<Window*>(presenting->window()))
                w->screensChanged();
            presenting->viewDidAppear(animated);
            if (completion)
                completion();
        }
        for (const auto& vc : chain)
            if (vc)
                vc->retire();
    };
    if (!animated) {
        done();
        return;
    }
    // Taken before the slide: y runs from 0 down to this height.
    const int height = top->height();
    Animation::run(presenting, transitionMs, [top = QPointer<ViewController>(top), height](double t) {
        if (top)
            top->move(0, int(height * t));
    }, [done](bool) { done(); }, Animation::Curve::EaseIn);
}

void ViewController::setFullScreenState(bool on, std::function<void()> exit)
{
    // The exit is replaced, or cleared when turning off, even if the state itself does not change.
    m_fullScreenExit = on ? std::move(exit) : std::function<void()>();
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    if (auto* w = qobject_cast<Window*>(window()))
        w->screensChanged();
}

void ViewController::exitFullScreenState()
{
    if (!m_fullScreen)
        return;
    if (m_fullScreenExit) {
        // A copy: the exit may end the state, and with it this function object.
        const auto exit = m_fullScreenExit;
        exit();
    } else {
        setFullScreenState(false);
    }
}

QWidget* ViewController::host() const
{
    if (auto* w = qobject_cast<Window*>(window()))
        return w->canvas();
    return window();
}

void ViewController::appear(bool animated, const std::function<void()>& between)
{
    viewWillAppear(animated);
    if (between)
        between();
    viewDidAppear(animated);
}

void ViewController::tearDownChain()
{
    // Unlike a dismissal, no appearance hooks run and nothing slides.
    for (ViewController* vc = this; vc; vc = vc->m_presented) {
        vc->m_beingDismissed = true;
        vc->hide();
        vc->retire();
    }
}

void ViewController::retire()
{
    // The screen is deleted on the next turn of the event loop (it may be inside one of its own
    // handlers now); until then none of its timers or delayed calls may run.
    for (Timer* timer : findChildren<Timer*>())
        timer->stop();
    deleteLater();
}
