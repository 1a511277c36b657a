#include "DesktopTest.h"

#include "TestWait.h"
#include "VirtualDisplay.h"
#include "window/DisplayScale.h"
#include "window/Window.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Notes each time the window brings its picture up to date (an update request: its widgets are
// painted and the picture goes to the screen before the event returns), with the size in points
// and the scale it had then.
class PictureWatch : public QObject
{
public:
    explicit PictureWatch(QWidget* window)
        : QObject(window)
    {
        setObjectName(QStringLiteral("pictureWatch"));
        window->installEventFilter(this);
    }

    static PictureWatch* of(QWidget* window)
    {
        if (auto* watch = window->findChild<QObject*>(QStringLiteral("pictureWatch"), Qt::FindDirectChildrenOnly))
            return static_cast<PictureWatch*>(watch);
        return new PictureWatch(window);
    }

    int count = 0;
    QSize size;
    qreal scale = 0;

protected:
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

// Counts the X configure notifications of each window (by the core protocol's event layout: the
// code in the first byte, the window in the fifth to eighth).
class ConfigureNotifications : public QAbstractNativeEventFilter
{
public:
    static ConfigureNotifications& instance()
    {
        static ConfigureNotifications* filter = [] {
            auto* f = new ConfigureNotifications;
            QCoreApplication::instance()->installNativeEventFilter(f);
            return f;
        }();
        return *filter;
    }

    QHash<quint32, int> counts;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        constexpr quint8 configureNotify = 22;
        if (type != "xcb_generic_event_t")
            return false;
        const auto* bytes = static_cast<const uchar*>(message);
        if ((bytes[0] & 0x7f) == configureNotify) {
            quint32 window = 0;
            std::memcpy(&window, bytes + 4, sizeof window);
            ++counts[window];
        }
        return false;
    }
};

} // namespace

void DesktopTest::SetUp()
{
    YarroTest::SetUp();
    YARRO_REQUIRE_VIRTUAL_DISPLAY();
    QDir().mkpath(QStringLiteral(YARRO_SCREENSHOT_DIR));
    ConfigureNotifications::instance();
}

VirtualDisplay& DesktopTest::display()
{
    return *VirtualDisplay::forTests();
}

bool DesktopTest::xdotool(const QStringList& arguments)
{
    return display().run(QStringLiteral("xdotool"), arguments);
}

Window* DesktopTest::shownWindow()
{
    Window* w = window();
    EXPECT_TRUE(waitUntil([&] { return w->windowHandle()->isExposed() && w->hasShownFirstFrame(); }, 10000));
    EXPECT_TRUE(waitForPicture(w));
    return w;
}

bool DesktopTest::waitForPicture(Window* w)
{
    PictureWatch* watch = PictureWatch::of(w);
    const int before = watch->count;
    w->update();
    return waitUntil([&] {
        return watch->count > before && watch->size == w->size() && std::abs(watch->scale - w->scale()) < 1e-6;
    }, 10000);
}

int DesktopTest::geometryAnswers(const Window* w)
{
    return ConfigureNotifications::instance().counts.value(quint32(w->winId()));
}

bool DesktopTest::resizeTo(Window* w, QSize pixels)
{
    xdotool({QStringLiteral("windowsize"), QString::number(w->winId()), QString::number(pixels.width()),
             QString::number(pixels.height())});
    return waitFor(w, pixels);
}

bool DesktopTest::waitFor(Window* w, QSize pixels)
{
    // The widgets' size in points is the window's in pixels at the scale, rounded: it follows only
    // what the window manager gave (Qt takes a size the program asks for as the window's at once).
    const auto laidOut = [w, pixels] {
        const qreal scale = w->scale();
        const QSizeF canvas = w->canvas()->size();
        return DisplayScale::pixelSize(w->windowHandle()) == pixels
            && std::abs(scale - std::max(Window::minimumScale, Window::fittingScale(pixels, canvas))) < 1e-3
            && std::abs(w->width() * scale - pixels.width()) <= scale / 2 + 1e-3
            && std::abs(w->height() * scale - pixels.height()) <= scale / 2 + 1e-3;
    };
    return waitUntil(laidOut, 10000) && waitForPicture(w) && laidOut();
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
        image = VirtualDisplay::screenshot().convertToFormat(QImage::Format_RGB32);
        return shows(image);
    }, timeoutMs);
    image.save(QStringLiteral(YARRO_SCREENSHOT_DIR "/%1.png").arg(name));
    return image;
}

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
