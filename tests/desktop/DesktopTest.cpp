#include "DesktopTest.h"

#include "TestWait.h"
#include "VirtualDisplay.h"
#include "window/DisplayScale.h"
#include "window/Window.h"

#include <QDir>
#include <QWindow>

#include <cmath>

void DesktopTest::SetUp()
{
    YarroTest::SetUp();
    YARRO_REQUIRE_VIRTUAL_DISPLAY();
    QDir().mkpath(QStringLiteral(YARRO_SCREENSHOT_DIR));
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
    EXPECT_TRUE(waitUntil([&] { return w->windowHandle()->isExposed(); }, 10000));
    settle();
    return w;
}

void DesktopTest::settle()
{
    waitUntil([] { return false; }, 300);
}

bool DesktopTest::resizeTo(Window* w, QSize pixels)
{
    xdotool({QStringLiteral("windowsize"), QString::number(w->winId()), QString::number(pixels.width()),
             QString::number(pixels.height())});
    return waitFor(w, pixels);
}

bool DesktopTest::waitFor(Window* w, QSize pixels)
{
    const QSizeF canvas = w->canvas()->size();
    const bool done = waitUntil([&] {
        const QSize now = DisplayScale::pixelSize(w->windowHandle());
        return std::abs(now.width() - pixels.width()) <= 1 && std::abs(now.height() - pixels.height()) <= 1
            && std::abs(w->scale() - Window::fittingScale(now, canvas)) < 1e-3;
    }, 10000);
    settle();
    return done;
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
