/*
 * The program's top-level window, with a fixed canvas the size of the landscape screen. The canvas
 * is transposed while the top screen supports portrait only, and it is recomputed whenever the
 * screens call screensChanged. Work waiting for the first picture is held in a list. The list runs
 * once, either after the first exposure of the native window or when a fallback timer fires,
 * whichever comes first. Show, hide and minimise events are folded into one activeChanged signal.
 */
#include "Window.h"

#include "Log.h"
#include "Screen.h"
#include "Timer.h"
#include "ViewController.h"

#include <QEvent>
#include <QWindow>
#include <QResizeEvent>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {
// Guarded, so keyWindow() turns null once that window is destroyed.
QPointer<Window> keyWindowPointer;
}

Window::Window(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle("Yarro");
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("Window { background: black; }");
    applyCanvasSize();
}

Window::~Window() = default;

Window* Window::keyWindow()
{
    return keyWindowPointer;
}

void Window::makeKeyAndVisible()
{
    keyWindowPointer = this;
    // The first exposure paints and flushes the window before its event returns.
    winId();
    windowHandle()->installEventFilter(this);
    show();
    yLog() << QStringLiteral("window shown, %1 x %2").arg(width()).arg(height());
}

void Window::setRootViewController(ViewController* vc)
{
    if (vc == m_root)
        return;
    if (m_root)
        m_root->tearDownChain();
    m_root = vc;
    if (vc) {
        vc->setParent(this);
        vc->loadViewIfNeeded();
        vc->setGeometry(rect());
        // The new root is shown from the appear callback, without animation.
        vc->appear(false, [vc] { vc->show(); });
    }
    // A new root may change the orientation; this also re-raises overlays above it.
    screensChanged();
}

void Window::afterFirstFrame(std::function<void()> work)
{
    if (!work)
        return;
    if (m_firstFrameShown) {
        // Queued even here, so work never runs inside its caller.
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
        return;
    }
    m_afterFirstFrame.push_back(std::move(work));
    // One timer serves all waiting work; its firing stands in for an exposure that never comes.
    if (!m_firstFrameWait) {
        m_firstFrameWait = new Timer(this);
        m_firstFrameWait->start(firstFrameWaitMs, false, [this] { firstFrameShown(); });
    }
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_firstFrameShown && event->type() == QEvent::Expose && watched == windowHandle()
        && windowHandle()->isExposed()) {
        // Queued: it runs once this exposure has been painted and flushed.
        QMetaObject::invokeMethod(this, &Window::firstFrameShown, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void Window::firstFrameShown()
{
    // Both the exposure and the timer lead here; only the first call runs the work.
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    if (m_firstFrameWait) {
        m_firstFrameWait->stop();
        m_firstFrameWait->deleteLater();
    }
    // The list is emptied before running, and work added meanwhile is queued instead because the
    // flag is already set.
    for (auto& work : std::exchange(m_afterFirstFrame, {}))
        work();
}

ViewController* Window::topViewController() const
{
    return m_root ? m_root->topPresentedViewController() : nullptr;
}

void Window::addOverlay(QWidget* view)
{
    if (!view)
        return;
    view->setParent(this);
    m_overlays.append(view);
    view->show();
    view->raise();
}

void Window::screensChanged()
{
    ViewController* top = topViewController();
    // Portrait only when the top screen allows portrait and not landscape. With no top screen, or
    // a screen allowing both, the canvas stays landscape.
    const bool portrait = top && !(top->supportedInterfaceOrientations() & Orientation::Landscape)
        && (top->supportedInterfaceOrientations() & Orientation::Portrait);
    if (portrait != m_portrait) {
        m_portrait = portrait;
        applyCanvasSize();
    }
    raiseOverlays();
}

void Window::applyCanvasSize()
{
    const QSize landscape = Screen::landscapeSize().toSize();
    // The fixed size triggers resizeEvent, which resizes the screens to match.
    setFixedSize(m_portrait ? landscape.transposed() : landscape);
}

void Window::raiseOverlays()
{
    // Overlays deleted elsewhere leave null pointers, which are dropped here.
    m_overlays.removeAll(nullptr);
    for (const auto& overlay : m_overlays)
        overlay->raise();
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Screens cover the whole canvas; one sliding in or out keeps its own position.
    for (QObject* child : children())
        if (auto* vc = qobject_cast<ViewController*>(child))
            if (!vc->isBeingDismissed())
                vc->resize(size());
}

void Window::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Restoring from minimised counts as active only while the window is visible.
    if (event->type() == QEvent::WindowStateChange)
        setActive(!(windowState() & Qt::WindowMinimized) && isVisible());
}

void Window::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setActive(!(windowState() & Qt::WindowMinimized));
}

void Window::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    setActive(false);
}

void Window::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}

ViewController* Window::rootViewController() const
{
    return m_root;
}
