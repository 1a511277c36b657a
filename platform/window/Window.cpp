#include "window/Window.h"

#include "base/Log.h"
#include "time/Timer.h"
#include "window/DisplayScale.h"
#include "window/Screen.h"
#include "window/ViewController.h"
#include "window/WindowManagerAnswers.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {
QPointer<Window> keyWindowPointer;
}

Window::Window(QWidget* parent)
    : QWidget(parent)
    , m_canvas(new QWidget(this))
{
    setWindowTitle("Yarro");
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("Window { background: black; }");
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->installEventFilter(this);
    m_fullScreenKey = new QShortcut(QKeySequence(Qt::Key_F11), this, [this] { toggleFullScreen(); });
    // Escape is left to the widgets unless there is a full screen to leave.
    m_escapeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { escape(); });
    m_escapeKey->setEnabled(false);
    resize(canvasSize());
    applyCanvasSize();
}

Window::~Window()
{
    if (keyWindowPointer == this && windowHandle() && windowHandle()->screen())
        DisplayScale::restore(windowHandle()->screen());
}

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
    connect(windowHandle(), &QWindow::screenChanged, this, &Window::fitCanvas, Qt::UniqueConnection);
    if (WindowManagerAnswers* answers = WindowManagerAnswers::instance())
        connect(answers, &WindowManagerAnswers::answered, this, &Window::windowManagerAnswered, Qt::UniqueConnection);
    show();
    fitCanvas();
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
        vc->setParent(m_canvas);
        vc->loadViewIfNeeded();
        vc->setGeometry(m_canvas->rect());
        vc->appear(false, [vc] { vc->show(); });
    }
    screensChanged();
}

void Window::afterFirstFrame(std::function<void()> work)
{
    if (!work)
        return;
    if (m_firstFrameShown) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
        return;
    }
    m_afterFirstFrame.push_back(std::move(work));
    if (!m_firstFrameWait) {
        m_firstFrameWait = new Timer(this);
        m_firstFrameWait->start(firstFrameWaitMs, false, [this] { firstFrameShown(); });
    }
}

bool Window::event(QEvent* event)
{
    // The window's widgets are painted into its picture now: one the scale has left at the old
    // pixels is taken again first.
    if (event->type() == QEvent::UpdateRequest)
        DisplayScale::renewPicture(this);
    return QWidget::event(event);
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    // The window shows its picture again (and paints what it has to first).
    if (event->type() == QEvent::Expose && watched == windowHandle())
        DisplayScale::renewPicture(this);
    if (!m_firstFrameShown && event->type() == QEvent::Expose && watched == windowHandle()
        && windowHandle()->isExposed()) {
        // Queued: it runs once this exposure has been painted and flushed.
        QMetaObject::invokeMethod(this, &Window::firstFrameShown, Qt::QueuedConnection);
    }
    if (watched == m_canvas && event->type() == QEvent::Resize) {
        // Screens cover the whole canvas; one sliding in or out keeps its own position.
        for (QObject* child : m_canvas->children())
            if (auto* vc = qobject_cast<ViewController*>(child))
                if (!vc->isBeingDismissed())
                    vc->resize(m_canvas->size());
    }
    return QWidget::eventFilter(watched, event);
}

void Window::firstFrameShown()
{
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    if (m_firstFrameWait) {
        m_firstFrameWait->stop();
        m_firstFrameWait->deleteLater();
    }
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
    view->setParent(m_canvas);
    m_overlays.append(view);
    view->show();
    view->raise();
}

void Window::screensChanged()
{
    ViewController* top = topViewController();
    const bool portrait = top && !(top->supportedInterfaceOrientations() & Orientation::Landscape)
        && (top->supportedInterfaceOrientations() & Orientation::Portrait);
    if (portrait != m_portrait) {
        m_portrait = portrait;
        applyCanvasSize();
    }
    applyFullScreen();
    raiseOverlays();
}

QSize Window::canvasSize() const
{
    const QSize landscape = Screen::landscapeSize().toSize();
    return m_portrait ? landscape.transposed() : landscape;
}

qreal Window::scale() const
{
    return devicePixelRatioF();
}

qreal Window::fittingScale(const QSizeF& pixels, const QSizeF& canvas)
{
    if (pixels.isEmpty() || canvas.isEmpty())
        return 1.0;
    return std::min(pixels.width() / canvas.width(), pixels.height() / canvas.height());
}

void Window::applyCanvasSize()
{
    const QSize size = canvasSize();
    m_canvas->resize(size);
    // The smallest size of the other shape would hold the window back as it turns; fitCanvas()
    // sets the new one, no larger than the window until it has turned.
    setMinimumSize(0, 0);
    QWindow* handle = windowHandle();
    if (!handle || !handle->handle()) {
        resize(size);
    } else if (isPlain()) {
        // A window in its plain state turns with the canvas, as the phone would; a maximized or
        // full screen one keeps its shape and shows the turned canvas between bars.
        const QRect now = DisplayScale::pixelGeometry(handle);
        QRect turned;
        if (m_portrait) {
            m_landscapeGeometry = now;
            turned = placedOnScreen(uprightPixels(), now);
        } else if (m_landscapeGeometry.isValid()) {
            turned = std::exchange(m_landscapeGeometry, {});
        } else {
            turned = placedOnScreen((QSizeF(size) * scale()).toSize(), now);
        }
        // Qt takes the size asked for as the window's until the window manager answers: the
        // scale fits it now, and follows what the window manager gives.
        if (turned != now) {
            expectAnswer(now.size());
            DisplayScale::setGeometry(handle, turned);
        }
    }
    fitCanvas();
}

QSize Window::uprightPixels() const
{
    // At the present scale where the screen has room for it, else as large as the room allows
    // (the screen's free area less the window manager's frame), but never below the smallest
    // scale.
    const QSizeF canvas = canvasSize();
    const QWindow* handle = windowHandle();
    const QMargins frame = DisplayScale::frameMargins(handle);
    const QSize room = DisplayScale::availablePixels(handle).size().shrunkBy(frame);
    qreal fit = scale();
    if (!room.isEmpty())
        fit = std::min({fit, room.width() / canvas.width(), room.height() / canvas.height()});
    fit = std::max(fit, minimumScale);
    // Rounded down: the side that fills the room must not come out a pixel over it.
    return QSize(int(std::floor(canvas.width() * fit + 1e-6)), int(std::floor(canvas.height() * fit + 1e-6)));
}

QRect Window::placedOnScreen(const QSize& pixels, const QRect& around) const
{
    // Its frame keeps its centre where it fits in the screen's free area, and moves in to the
    // free area's edges where it would not; one too large for it starts at the top left.
    const QWindow* handle = windowHandle();
    const QMargins frame = DisplayScale::frameMargins(handle);
    const QRect room = DisplayScale::availablePixels(handle);
    QRect outer(QPoint(0, 0), pixels.grownBy(frame));
    outer.moveCenter(around.marginsAdded(frame).center());
    if (!room.isEmpty()) {
        outer.moveLeft(std::max(room.left(), std::min(outer.left(), room.right() + 1 - outer.width())));
        outer.moveTop(std::max(room.top(), std::min(outer.top(), room.bottom() + 1 - outer.height())));
    }
    return outer.marginsRemoved(frame);
}

bool Window::isPlain() const
{
    return !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

qreal Window::scaleFor(const QSize& pixels) const
{
    return std::max(minimumScale, fittingScale(pixels, canvasSize()));
}

void Window::fitCanvas()
{
    QWindow* handle = windowHandle();
    if (handle && handle->handle() && keyWindowPointer == this) {
        const QSize pixels = DisplayScale::pixelSize(handle);
        const qreal wanted = scaleFor(pixels);
        if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            m_scaleAway = std::max(m_scaleAway, wanted);
            m_pixelsAway = pixels;
        } else if (isPlain()) {
            if (const std::optional<QSize> meant = sizeMeant(pixels)) {
                // Asked for once more, at its own scale, whose smallest size and steps go to the
                // window manager with the request.
                expectAnswer(pixels);
                setScale(scaleFor(*meant));
                DisplayScale::resize(handle, *meant);
                return;
            }
        }
        if (std::abs(wanted - scale()) > 1e-4) {
            // The window's size in points is taken again at the new scale; the resize that
            // follows lays the canvas out.
            setScale(wanted);
            return;
        }
        if (isPlain() && m_scaleAway == 0)
            m_plainPixels = pixels;
    }
    applyMinimumSize();
    centreCanvas();
}

void Window::expectAnswer(QSize from)
{
    // Only on X are the answers told apart from what Qt takes at once.
    if (WindowManagerAnswers::instance())
        m_asked = Asked{from};
}

void Window::windowManagerAnswered(WId window, QSize pixels)
{
    if (!m_asked || !windowHandle() || window != windowHandle()->winId())
        return;
    if (pixels != m_asked->from || ++m_asked->answersAsBefore >= 3) {
        // The smallest size is told in full, once Qt has taken the answer as the window's.
        m_asked.reset();
        QMetaObject::invokeMethod(this, &Window::fitCanvas, Qt::QueuedConnection);
    }
}

std::optional<QSize> Window::sizeMeant(const QSize& pixels)
{
    if (m_asked)
        return std::nullopt;
    // The window manager fits every size it gives a plain window to what Qt told it at the
    // window's scale then: at a scale of s, a smallest size that is the smallest size in points
    // times s, rounded, and steps of s pixels, rounded.
    if (m_scaleAway > 0 && pixels != m_pixelsAway) {
        // Back from maximized or full screen, and given the plain size rounded to the steps of
        // the scale the window had there.
        const int step = int(std::ceil(std::exchange(m_scaleAway, 0.0)));
        if (m_plainPixels.isValid() && pixels != m_plainPixels
            && std::abs(pixels.width() - m_plainPixels.width()) <= step
            && std::abs(pixels.height() - m_plainPixels.height()) <= step)
            return m_plainPixels;
        return std::nullopt;
    }
    if (m_scaleAway > 0)
        return std::nullopt;
    // Held at the smallest size on a side where that, rounded at a scale above one, came out
    // larger than the canvas at minimumScale: made as small as it may be, which is the canvas.
    const qreal ratio = scale();
    const QSize told(qRound(minimumWidth() * ratio), qRound(minimumHeight() * ratio));
    const QSize smallest = smallestPixels();
    QSize meant = pixels;
    if (pixels.width() == told.width() && told.width() > smallest.width())
        meant.setWidth(smallest.width());
    if (pixels.height() == told.height() && told.height() > smallest.height())
        meant.setHeight(smallest.height());
    if (meant == pixels)
        return std::nullopt;
    return meant;
}

void Window::setScale(qreal factor)
{
    DisplayScale::set(windowHandle(), factor);
    // Painted again at the new scale, also where the size in points stays and nothing changes.
    update();
    // Qt tells the window manager the smallest size again at the new scale when the window next
    // moves or resizes, from the smallest size in points: one taken at a smaller scale would
    // hold the window at up to the size of the screen.
    applyMinimumSize();
}

void Window::centreCanvas()
{
    const QSize size = canvasSize();
    m_canvas->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

QSize Window::smallestPixels() const
{
    const QSizeF pixels = QSizeF(canvasSize()) * minimumScale;
    return QSize(int(std::ceil(pixels.width() - 1e-6)), int(std::ceil(pixels.height() - 1e-6)));
}

void Window::applyMinimumSize()
{
    // The fewest points that Qt, rounding them to pixels at the scale, makes no fewer pixels
    // than the canvas has at minimumScale.
    const QSize pixels = smallestPixels();
    const qreal ratio = scale();
    QSize smallest(int(std::ceil((pixels.width() - 0.5) / ratio)), int(std::ceil((pixels.height() - 0.5) / ratio)));
    // While the window's size in points is still one taken at another scale (the resize that
    // brings the new one is on its way), the window manager is told, but the window is not
    // resized to it.
    if (const QWindow* handle = windowHandle(); handle && handle->handle()) {
        const QSize now = DisplayScale::pixelSize(handle);
        if (std::abs(width() * ratio - now.width()) > ratio || std::abs(height() * ratio - now.height()) > ratio)
            smallest = smallest.boundedTo(size());
    }
    if (m_asked)
        smallest = smallest.boundedTo(QSize(int(m_asked->from.width() / ratio), int(m_asked->from.height() / ratio)));
    setMinimumSize(smallest);
}

bool Window::topWantsFullScreen() const
{
    const ViewController* top = topViewController();
    return top && top->isInFullScreenState();
}

void Window::applyFullScreen()
{
    const bool wanted = topWantsFullScreen();
    if (wanted != m_screenFullScreen) {
        m_screenFullScreen = wanted;
        m_screenFullScreenSetAside = false;
    }
    const bool full = m_screenFullScreen ? !m_screenFullScreenSetAside : m_userFullScreen;
    if (full != bool(windowState() & Qt::WindowFullScreen)) {
        const Qt::WindowStates state = windowState() ^ Qt::WindowFullScreen;
        // A shown window asks the window system, which gives back the size it had in pixels
        // when full screen ends. (The widget's own way would put back its size in points, taken
        // at the scale it had before full screen changed that.)
        if (windowHandle() && windowHandle()->handle())
            windowHandle()->setWindowStates(state);
        else
            setWindowState(state);
    }
    m_escapeKey->setEnabled(m_screenFullScreen || full);
}

void Window::toggleFullScreen()
{
    if (m_screenFullScreen)
        m_screenFullScreenSetAside = !m_screenFullScreenSetAside;
    else
        m_userFullScreen = !m_userFullScreen;
    applyFullScreen();
}

void Window::escape()
{
    if (ViewController* top = topViewController(); top && top->isInFullScreenState()) {
        // As the screen's own control does: the state ends, and the window's full screen with it.
        top->exitFullScreenState();
        return;
    }
    m_userFullScreen = false;
    applyFullScreen();
}

void Window::raiseOverlays()
{
    m_overlays.removeAll(nullptr);
    for (const auto& overlay : m_overlays)
        overlay->raise();
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCanvas();
}

void Window::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        setActive(!(windowState() & Qt::WindowMinimized) && isVisible());
        // The window manager may change full screen too: what it did stands as the user's choice.
        const bool full = windowState() & Qt::WindowFullScreen;
        if (m_screenFullScreen)
            m_screenFullScreenSetAside = !full;
        else
            m_userFullScreen = full;
        m_escapeKey->setEnabled(m_screenFullScreen || full);
        // The window manager may have given the new size before it told the new state.
        fitCanvas();
    }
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
