// The OpenGL driver on a display without a GPU: this virtual X server's OpenGL is drawn by the
// processor, through a driver that brings a code compiler of some 50 MB. The home screen maps none
// of it; a web page opened afterwards shows, drawn in software with none of it still, or on the
// GPU path (chosen by the setting), which loads it with the page. Each test is a process of its
// own, as every run of the program is: the engine's drawing is chosen once per process.
#include "AccountKeys.h"
#include "DesktopTest.h"
#include "FakePeer.h"
#include "HTMLWebVC.h"
#include "PeerSettle.h"
#include "TestWait.h"
#include "TestWeb.h"
#include "TestWidgets.h"
#include "VirtualDisplay.h"
#include "YROiPhoneRootVC.h"
#include "storage/UserDefaults.h"
#include "web/WebView.h"
#include "window/Window.h"

#include <QFile>
#include <QJsonObject>
#include <QPointer>

namespace {

// The libraries of Mesa's OpenGL drivers mapped into this process ("" when none is).
QString openGLDriverLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return QStringLiteral("(maps unreadable)");
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && (path.contains(QLatin1String("_dri.so")) || path.contains(QLatin1String("libLLVM"))
                                   || path.contains(QLatin1String("libGLX_mesa")) || path.contains(QLatin1String("libEGL_mesa"))
                                   || path.contains(QLatin1String("libgallium")))
            && !found.contains(path))
            found << path;
    }
    return found.join(QLatin1String(", "));
}

// A page with a band of one colour across its top.
const QColor driverTestBand(232, 84, 30);

QByteArray bandPage()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'><title>band</title></head>"
                          "<body style='margin:0;background:#fff'><div style='background:%1;height:200px'></div>"
                          "</body></html>")
        .arg(driverTestBand.name())
        .toUtf8();
}

// The share of the pixels of area near colour.
double shareNear(const QImage& image, const QRect& area, const QColor& colour)
{
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        return 0;
    int near = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            near += colorNear(QColor(image.pixel(x, y)), colour, 12) ? 1 : 0;
    return double(near) / (double(inside.width()) * inside.height());
}

} // namespace

class DesktopOpenGLDriverTest : public DesktopTest
{
protected:
    void TearDown() override
    {
        PeerSettle::settle(peer);
        DesktopTest::TearDown();
    }

    // The logged-in home screen on the window, its lists asked for and answered empty.
    YROiPhoneRootVC* showHome()
    {
        setSetting(QStringLiteral("ApiBaseUrl"), peer.url(QStringLiteral("/yarrovideo/1.1.2")));
        setSetting(QStringLiteral("NetworkType"), QStringLiteral("wifi"));
        for (const char* path : {"/series", "/movie", "/varietyVideoServlet", "/everyoneWatching", "/meWatching",
                                 "/likeWatch", "/initIndex", "/hotPointServlet", "/hotVideoContentServlet"})
            peer.on(QStringLiteral("/yarrovideo/1.1.2") + QLatin1String(path), Reply::json(QJsonObject{}));
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setBool(AccountKeys::YarroisLogin, true);
        defaults.setString(AccountKeys::userId, QStringLiteral("u1"));
        defaults.setString(AccountKeys::phoneNo, QStringLiteral("13800000000"));
        auto* home = new YROiPhoneRootVC;
        window()->setRootViewController(home);
        shownWindow();
        advance(2000);
        EXPECT_TRUE(peer.waitForRequests(4));
        flushEvents();
        EXPECT_TRUE(waitForPicture(window()));
        return home;
    }

    // Opens the band page over home and waits until the screen shows its band; the screenshot is
    // saved as name.
    void showPage(YROiPhoneRootVC* home, const QString& name)
    {
        peer.on(QStringLiteral("/band"), Reply::html(bandPage()));
        QPointer<HTMLWebVC> page = new HTMLWebVC;
        page->setUrlString(peer.url(QStringLiteral("/band")));
        home->presentViewController(page, false);
        flushEvents();
        WebView* web = page->findChild<WebView*>();
        ASSERT_NE(web, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !web->isLoading() && web->title() == QLatin1String("band"); }, webWaitMs));
        const QRect band = pixelRect(web).adjusted(0, int(8 * web->devicePixelRatioF()), -int(24 * web->devicePixelRatioF()),
                                                   0);
        const QRect top(band.topLeft(), QSize(band.width(), int(150 * web->devicePixelRatioF())));
        const QImage image = shotWhen(name, [&](const QImage& shown) {
            return shareNear(shown.convertToFormat(QImage::Format_RGB32), top, driverTestBand) > 0.9;
        }, webWaitMs);
        EXPECT_GT(shareNear(image.convertToFormat(QImage::Format_RGB32), top, driverTestBand), 0.9)
            << "the page's band does not show";
    }

    FakePeer peer;
};

TEST_F(DesktopOpenGLDriverTest, PagesDrawnInSoftwareLeaveTheDriverUnmappedAtHomeAndAfterAPage)
{
    YROiPhoneRootVC* home = showHome();
    EXPECT_EQ(openGLDriverLibraries().toStdString(), "") << "mapped at the home screen";
    showPage(home, QStringLiteral("opengl-driver-software-page"));
    EXPECT_EQ(openGLDriverLibraries().toStdString(), "") << "mapped with a page drawn in software";
}

TEST_F(DesktopOpenGLDriverTest, PagesDrawnOnTheGpuLoadTheDriverWithTheFirstPage)
{
    setSetting(QStringLiteral("WebDrawing"), QStringLiteral("gpu"));
    YROiPhoneRootVC* home = showHome();
    EXPECT_EQ(openGLDriverLibraries().toStdString(), "") << "mapped at the home screen";
    showPage(home, QStringLiteral("opengl-driver-gpu-page"));
    EXPECT_NE(openGLDriverLibraries().toStdString(), "") << "the GPU path draws without the driver";
}
