/*
 * Shared steps for the desktop tests that run the program on a virtual X display: setting up,
 * driving the display through xdotool, waiting until a window is laid out and its picture reaches
 * the screen, and taking and comparing screenshots. A PictureWatch filter on a window's update
 * requests marks each new picture, and the sizes the window manager answers are recorded from the
 * first SetUp on, by window id. waitFor chains these: the layout must match the pixels asked for,
 * then a fresh picture must be painted, then the screenshot must match a grab of the window,
 * judged more loosely where videos lie. Screenshots and each compared pair are saved in the
 * screenshot folder.
 */
#include "DesktopTest.h"

#include "FakePeer.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "VirtualDisplay.h"
#include "media/VideoSurface.h"
#include "window/DisplayScale.h"
#include "window/ViewController.h"
#include "window/Window.h"
#include "window/WindowManagerAnswers.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <cmath>

namespace {

// Notes each time the window brings its picture up to date (an update request: its widgets are
// painted and the picture goes to the screen before the event returns), with the size in points
// and the scale it had then.
class PictureWatch : public QObject
{
public:
    // Parented to the window, so it lives and dies with it.
    explicit PictureWatch(QWidget* window)
        : QObject(window)
    {
        setObjectName(QStringLiteral("pictureWatch"));
        window->installEventFilter(this);
    }

    static PictureWatch* of(QWidget* window)
    {
        // Looked up by name among direct children, so repeated waits on one window share one count
        // instead of stacking filters.
        if (auto* watch = window->findChild<QObject*>(QStringLiteral("pictureWatch"), Qt::FindDirectChildrenOnly))
            return static_cast<PictureWatch*>(watch);
        return new PictureWatch(window);
    }

    int count = 0;
    QSize size;
    qreal scale = 0;

protected:
    // Returns false: the window still handles the update itself, the filter only notes that it
    // happened.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            auto* window = static_cast<QWidget*>(watched);
            ++count;
            size = window->size();
            scale = window->devicePixelRatioF();
        }
        return false;
    }
};

// Every size the window manager has given or told each window, in order.
QHash<WId, QList<QSize>>& geometryAnswerSizes()
{
    // Kept for the whole process and never cleared; window ids keep the windows' lists apart.
    static QHash<WId, QList<QSize>> sizes;
    // Connects once, on the first call, however often this is called.
    static const bool recording = [] {
        QObject::connect(WindowManagerAnswers::instance(), &WindowManagerAnswers::answered,
                         [](WId window, QSize pixels) { sizes[window].append(pixels); });
        return true;
    }();
    Q_UNUSED(recording);
    return sizes;
}

} // namespace

void DesktopTest::useBackEnd(FakePeer& peer, bool onWifi)
{
    setSetting("ApiBaseUrl", peer.url("/yarrovideo/1.1.2"));
    if (onWifi)
        setSetting("NetworkType", "wifi");
}

ViewController* DesktopTest::plainRoot()
{
    auto* root = new ViewController;
    window()->setRootViewController(root);
    return root;
}

void DesktopTest::SetUp()
{
    YarroTest::SetUp();
    YARRO_REQUIRE_VIRTUAL_DISPLAY();
    QDir().mkpath(QStringLiteral(YARRO_SCREENSHOT_DIR));
    // Called here so answers are recorded from before any window of the test is shown.
    geometryAnswerSizes();
}

VirtualDisplay& DesktopTest::display()
{
    return *VirtualDisplay::forTests();
}

bool DesktopTest::xdotool(const QStringList& arguments)
{
    return display().run(QStringLiteral("xdotool"), arguments);
}

// Each notch is one press of X button 5, the wheel downwards. moved() is read before and after; a
// notch that changes nothing within two seconds ends the scroll early with true, taken as the end
// reached. False only when xdotool fails.
bool DesktopTest::wheelDown(const QPoint& at, const std::function<double()>& moved, int notches)
{
    for (int notch = 0; notch < notches; ++notch) {
        const double before = moved();
        if (!xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QStringLiteral("5")}))
            return false;
        if (!waitUntil([&] { return moved() != before; }, 2000))
            return true;
    }
    return true;
}

Window* DesktopTest::shownWindow()
{
    Window* w = window();
    // Exposed and a first frame shown, then a picture painted at the window's present size.
    EXPECT_TRUE(waitUntil([&] { return w->windowHandle()->isExposed() && w->hasShownFirstFrame(); }, 10000));
    EXPECT_TRUE(waitForPicture(w));
    return w;
}

bool DesktopTest::waitForPicture(Window* w)
{
    // The count is read before update() is asked for, so only a picture after this call is taken.
    PictureWatch* watch = PictureWatch::of(w);
    const int before = watch->count;
    w->update();
    return waitUntil([&] {
        // A picture painted at a stale size or scale does not count, so a resize still in flight
        // keeps the wait going.
        return watch->count > before && watch->size == w->size() && std::abs(watch->scale - w->scale()) < 1e-6;
    }, 10000);
}

int DesktopTest::geometryAnswers(const Window* w)
{
    // Paired with geometryAnswersSince: if this gives 3 before an action, geometryAnswersSince(w,
    // 3) gives only the sizes answered after it.
    return int(geometryAnswerSizes().value(w->winId()).size());
}

QList<QSize> DesktopTest::geometryAnswersSince(const Window* w, int answers)
{
    return geometryAnswerSizes().value(w->winId()).mid(answers);
}

bool DesktopTest::resizeTo(Window* w, QSize pixels)
{
    // The result of xdotool is not checked; waitFor decides whether the size arrived.
    xdotool({QStringLiteral("windowsize"), QString::number(w->winId()), QString::number(pixels.width()),
             QString::number(pixels.height())});
    return waitFor(w, pixels);
}

bool DesktopTest::waitFor(Window* w, QSize pixels)
{
    // The widgets' size in points is the window's in pixels at the scale, rounded: it follows only
    // what the window manager gave (Qt takes a size the program asks for as the window's at once,
    // and the window manager may still answer otherwise).
    const auto laidOut = [w, pixels] {
        // While the window still waits for the window manager's answer, its size in points can be
        // one it asked for, not one it was given.
        if (w->awaitsWindowManager())
            return false;
        const qreal scale = w->scale();
        const QSizeF canvas = w->canvas()->size();
        // For 1334x750 pixels at scale 2 the widgets must be 667x375; each side may be off by at
        // most half the scale in pixels, here 1.
        return DisplayScale::pixelSize(w->windowHandle()) == pixels
            && std::abs(scale - std::max(Window::minimumScale, Window::fittingScale(pixels, canvas))) < 1e-3
            && std::abs(w->width() * scale - pixels.width()) <= scale / 2 + 1e-3
            && std::abs(w->height() * scale - pixels.height()) <= scale / 2 + 1e-3;
    };
    // laidOut is checked again after the picture, so a later answer from the window manager that
    // changed the layout fails the wait.
    return waitUntil(laidOut, 10000) && waitForPicture(w) && laidOut() && waitForScreen(w);
}

namespace {
// The difference found by the last waitForScreen, kept for lastScreenDifference to report after a
// failure.
PictureDifference lastScreen;
}

bool DesktopTest::waitForScreen(Window* w)
{
    // Named after the test: tests run side by side, each on a display of its own.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString test = QStringLiteral("%1.%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    // framesMove true: the looser share inside videos, for frames that move.
    return waitForFreshPainting(w, w->findChildren<VideoSurface*>(), QStringLiteral("last-screen-%1").arg(test), true,
                                &lastScreen);
}

std::string DesktopTest::lastScreenDifference()
{
    return lastScreen.describe();
}

std::string DesktopTest::describe(Window* w)
{
    const QRect pixels = DisplayScale::pixelGeometry(w->windowHandle());
    return QStringLiteral("%1x%2 at %3,%4, scale %5")
        .arg(pixels.width()).arg(pixels.height()).arg(pixels.x()).arg(pixels.y()).arg(w->scale())
        .toStdString();
}

QRect DesktopTest::pixelRect(QWidget* widget)
{
    const qreal scale = widget->devicePixelRatioF();
    const QPointF topLeft = QPointF(widget->mapToGlobal(QPoint(0, 0))) * scale;
    // toAlignedRect rounds outwards: at scale 1.5 a widget at 10,20 of 100x33 points covers 15,30
    // and 150x49.5 pixels, taken as 150x50.
    return QRectF(topLeft, QSizeF(widget->size()) * scale).toAlignedRect();
}

QImage DesktopTest::shot(const QString& name)
{
    const QImage image = VirtualDisplay::screenshot().convertToFormat(QImage::Format_RGB32);
    image.save(QStringLiteral(YARRO_SCREENSHOT_DIR "/%1.png").arg(name));
    return image;
}

QImage DesktopTest::shotWhen(const QString& name, const std::function<bool(const QImage&)>& shows, int timeoutMs)
{
    QImage image;
    waitUntil([&] {
        // Each try takes a new screenshot; the last is saved and returned whether or not shows()
        // held, so the caller checks the image itself.
        image = VirtualDisplay::screenshot().convertToFormat(QImage::Format_RGB32);
        return shows(image);
    }, timeoutMs);
    image.save(QStringLiteral(YARRO_SCREENSHOT_DIR "/%1.png").arg(name));
    return image;
}

// Counts 2x2 blocks whose four pixels are not all equal. It steps by two, so with an odd width or
// height the last column or row is skipped: an area 5 wide is read as blocks at 0 and 2 only.
int mixedBlocks(const QImage& image, const QRect& area)
{
    int mixed = 0;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2)
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const QRgb a = image.pixel(x, y);
            if (image.pixel(x + 1, y) != a || image.pixel(x, y + 1) != a || image.pixel(x + 1, y + 1) != a)
                ++mixed;
        }
    return mixed;
}

std::string PictureDifference::describe() const
{
    return QStringLiteral("%1 of %2 pixels differ outside the videos, %3 of %4 inside")
        .arg(differingOutside).arg(outside).arg(differingInside).arg(inside).toStdString();
}

bool showsFreshPainting(const PictureDifference& difference, bool framesMove)
{
    // Nothing compared, for example a window off the screen, is never taken as shown.
    if (difference.outside + difference.inside == 0)
        return false;
    // Outside videos a few pixels may differ: 40, or one in a thousand when more, so 1,000,000
    // pixels allow 1,000.
    const bool outside = difference.differingOutside <= std::max(40, difference.outside / 1000);
    // A still frame drawn again at another size is scaled a little differently by the window's
    // painting and by the video's own window.
    const int insideShare = framesMove ? 3 : 20;
    return outside && difference.differingInside <= difference.inside / insideShare;
}

QImage asShown(const QImage& grabbed)
{
    // Premultiplied and then read as RGB32, whose fourth byte counts as opaque: a half-transparent
    // pixel shows its colour as if over black. copy() makes the image own its bytes before pixels
    // is freed.
    const QImage pixels = grabbed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), QImage::Format_RGB32).copy();
}

int pixelsDiffering(const QImage& screen, const QRect& area, const QImage& painted, int tolerance)
{
    // -1 tells a size mismatch apart from a count of differing pixels.
    if (area.size() != painted.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            differing += !colorNear(screen.pixelColor(area.topLeft() + QPoint(x, y)), painted.pixelColor(x, y), tolerance);
    return differing;
}

PictureDifference DesktopTest::compareWithFreshPainting(Window* w, const QList<VideoSurface*>& videos, QImage* screenKept,
                                                        QImage* paintedKept)
{
    const QImage screen = VirtualDisplay::screenshot().convertToFormat(QImage::Format_RGB32);
    const QImage painted = asShown(w->grab().toImage());
    if (screenKept)
        *screenKept = screen;
    if (paintedKept)
        *paintedKept = painted;
    // Where the videos lie in the window, in pixels.
    const qreal scale = w->devicePixelRatioF();
    QList<QRect> videoAreas;
    for (VideoSurface* video : videos)
        if (video && video->isVisible())
            // Within a pixel at the edges: the window's painting rounds the video's edges at a
            // scale of a fraction, the video's own window its place and size.
            videoAreas << QRect((QPointF(video->mapTo(w, QPoint())) * scale).toPoint(), (QSizeF(video->size()) * scale).toSize())
                              .adjusted(-1, -1, 1, 1);
    // The native window's place on the screen, in pixels, where its picture starts in the
    // screenshot.
    const QPoint origin = w->windowHandle()->handle()->geometry().topLeft();
    // Only where the grab, the window's size in pixels and the screen all overlap, so the rows and
    // columns read below lie within both images.
    const QRect area = QRect(origin, painted.size()).intersected(QRect(origin, DisplayScale::pixelSize(w->windowHandle())))
                           .intersected(screen.rect());
    PictureDifference difference;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* shownRow = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        const auto* paintedRow = reinterpret_cast<const QRgb*>(painted.constScanLine(y - origin.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint inWindow(x - origin.x(), y - origin.y());
            const bool inside = std::any_of(videoAreas.begin(), videoAreas.end(),
                                            [&](const QRect& video) { return video.contains(inWindow); });
            const QRgb a = shownRow[x];
            const QRgb b = paintedRow[inWindow.x()];
            // Blending the bars over a frame in either order rounds a little differently.
            const int tolerance = inside ? 24 : 8;
            const bool differs = std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
                || std::abs(qBlue(a) - qBlue(b)) > tolerance;
            (inside ? difference.inside : difference.outside) += 1;
            (inside ? difference.differingInside : difference.differingOutside) += differs;
        }
    }
    return difference;
}

bool DesktopTest::waitForFreshPainting(Window* w, const QList<VideoSurface*>& videos, const QString& name,
                                       bool framesMove, PictureDifference* last)
{
    PictureDifference difference;
    QImage screen;
    QImage painted;
    // Tries for up to ten seconds; the last screen and painting are saved under name and
    // name-painted even when the wait fails.
    const bool shown = waitUntil([&] {
        difference = compareWithFreshPainting(w, videos, &screen, &painted);
        return showsFreshPainting(difference, framesMove);
    }, 10000);
    screen.save(QStringLiteral(YARRO_SCREENSHOT_DIR "/%1.png").arg(name));
    painted.save(QStringLiteral(YARRO_SCREENSHOT_DIR "/%1-painted.png").arg(name));
    if (last)
        *last = difference;
    return shown;
}
