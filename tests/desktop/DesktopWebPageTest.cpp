// Web pages on a desktop, on a virtual X server whose OpenGL is drawn in software: the bundled
// agreement and the portal's pages must reach the window, in a window of the phone's size and in
// one made twice as large. Every check is made on a screenshot of what the X server shows.
#include "DesktopTest.h"
#include "FakePeer.h"
#include "HTMLWebVC.h"
#include "HotSecondClassVC.h"
#include "PeerSettle.h"
#include "PortalWebPageVC.h"
#include "TehuiWebViewVC.h"
#include "TestWait.h"
#include "TestWeb.h"
#include "TestWidgets.h"
#include "VirtualDisplay.h"
#include "WebViewVC.h"
#include "YROiPhoneNewLoginVC.h"
#include "views/Button.h"
#include "views/Label.h"
#include "views/View.h"
#include "web/WebView.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <cmath>
#include <functional>

namespace {

// What a page shows, counted over an area of a screenshot.
struct PagePixels
{
    double white = 0;     // share of near-white pixels
    double dark = 0;      // share of dark pixels (text on a light page)
    double colour = 0;    // share of pixels near the colour asked for
    int darkWidth = 0;    // from the leftmost to the rightmost dark pixel
};

PagePixels pagePixels(const QImage& image, const QRect& area, const QColor& colour = Qt::transparent)
{
    PagePixels p;
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        return p;
    int white = 0;
    int dark = 0;
    int near = 0;
    int left = inside.right();
    int right = inside.left() - 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c(image.pixel(x, y));
            if (qGray(c.rgb()) >= 245)
                ++white;
            if (qGray(c.rgb()) < 110) {
                ++dark;
                left = std::min(left, x);
                right = std::max(right, x);
            }
            if (colour.alpha() && colorNear(c, colour, 12))
                ++near;
        }
    const double all = double(inside.width()) * inside.height();
    p.white = white / all;
    p.dark = dark / all;
    p.colour = near / all;
    p.darkWidth = right >= left ? right - left + 1 : 0;
    return p;
}

// A portal page: a band of one colour across the top on a dark page, and a heading in white.
const QColor portalBand(232, 84, 30);
const QColor portalBackground(39, 37, 58);

QByteArray portalPage(const QString& title)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%1</title>"
                          "<meta name='viewport' content='width=device-width'></head>"
                          "<body style='margin:0;background:%2;color:#fff;font-family:sans-serif'>"
                          "<div style='background:%3;height:120px'></div>"
                          "<h1 style='text-align:center'>%1</h1></body></html>")
        .arg(title, portalBackground.name(), portalBand.name())
        .toUtf8();
}

} // namespace

class DesktopWebPageTest : public DesktopTest
{
protected:
    void TearDown() override
    {
        PeerSettle::settle(peer);
        DesktopTest::TearDown();
    }

    static bool pageLoaded(WebView* web)
    {
        return web && !web->isLoading() && !web->url().isEmpty() && !web->title().isEmpty()
            && web->title() != web->url().toString();
    }

    // Screenshots until the page's pixels satisfy shows (the engine draws a moment after the load
    // ends); the last one is saved as name.
    PagePixels waitForPixels(WebView* web, const QString& name, const std::function<bool(const PagePixels&)>& shows,
                             const QColor& colour = Qt::transparent)
    {
        PagePixels p;
        waitUntil([&] {
            p = pagePixels(VirtualDisplay::screenshot().convertToFormat(QImage::Format_RGB32), pageArea(web), colour);
            return shows(p);
        }, webWaitMs);
        shot(name);
        return p;
    }

    // Presents the event page over root, showing a portal page; its web view.
    WebView* openEventPage(ViewController* root)
    {
        peer.on(QStringLiteral("/event"), Reply::html(portalPage(QStringLiteral("event"))));
        auto* event = new HTMLWebVC;
        event->setUrlString(peer.url(QStringLiteral("/event")));
        root->presentViewController(event, false);
        flushEvents();
        return event->findChild<WebView*>();
    }

    // Moves the window to the screen's corner, so that all of it can be seen.
    void placeOnScreen(Window* w)
    {
        xdotool({QStringLiteral("windowmove"), QString::number(w->winId()), QStringLiteral("0"), QStringLiteral("0")});
        waitUntil([&] { return pixelRect(w).right() < display().screenSize().width(); }, 5000);
        waitForPicture(w);
    }

    // The page's area in pixels, less a margin and the scroll bar on its right.
    static QRect pageArea(WebView* web)
    {
        const QRect area = pixelRect(web);
        const int margin = int(4 * web->devicePixelRatioF());
        return area.adjusted(margin, margin, -int(20 * web->devicePixelRatioF()), -margin);
    }

    FakePeer peer;
};

TEST_F(DesktopWebPageTest, TheAgreementShowsDarkTextOnWhiteAtThePhoneSizeAndTwiceIt)
{
    auto* login = new YROiPhoneNewLoginVC;
    window()->setRootViewController(login);
    Window* w = shownWindow();

    // As its user opens it: the link on the login screen, the page sliding in.
    tap(login->xieyiBtn());
    advance(ViewController::transitionMs);
    auto* agreement = qobject_cast<WebViewVC*>(login->presentedViewController());
    ASSERT_NE(agreement, nullptr);
    WebView* web = agreement->webView();
    ASSERT_TRUE(waitUntil([&] { return pageLoaded(web); }, webWaitMs));
    EXPECT_EQ(web->title(), QStringLiteral("使用条款和隐私政策"));

    const auto text = [](const PagePixels& p) { return p.white > 0.5 && p.dark > 0.005; };
    const PagePixels small = waitForPixels(web, QStringLiteral("web-agreement-667x375"), text);
    EXPECT_GT(small.white, 0.5);
    EXPECT_GT(small.dark, 0.005) << "no text on the page";

    ASSERT_TRUE(resizeTo(w, twice));
    placeOnScreen(w);
    const PagePixels big = waitForPixels(web, QStringLiteral("web-agreement-1334x750"), [&](const PagePixels& p) {
        return text(p) && p.darkWidth > 1.8 * small.darkWidth;
    });
    EXPECT_GT(big.white, 0.5);
    EXPECT_GT(big.dark, 0.005) << "no text on the page";
    // The text spans the page as it did, now at twice the size.
    EXPECT_NEAR(double(big.darkWidth) / small.darkWidth, 2.0, 0.15);
}

// This display's OpenGL is drawn by the processor, so the engine draws in software: there a
// see-through page shows over the view behind it (on the graphics processor's path here it never
// reaches the window).
TEST_F(DesktopWebPageTest, ASeeThroughPageShowsOverWhatIsBehindIt)
{
    auto* root = new ViewController;
    window()->setRootViewController(root);
    shownWindow();
    auto* behind = new View(QRectF(0, 44, 667, 331), root);
    behind->setBackgroundColor(portalBand);
    behind->show();
    auto* web = new WebView(QRectF(0, 0, 667, 331), behind);
    web->setPageBackgroundColor(Qt::transparent);
    web->show();
    peer.on(QStringLiteral("/clear"), Reply::html("<html><head><title>clear</title></head><body>"
                                                  "<h1 style='color:#000;font-size:40px'>see-through</h1></body></html>"));
    web->loadRequest(QUrl(peer.url(QStringLiteral("/clear"))));
    ASSERT_TRUE(waitUntil([&] { return pageLoaded(web); }, webWaitMs));
    const PagePixels p = waitForPixels(web, QStringLiteral("web-see-through"), [](const PagePixels& p) {
        return p.colour > 0.5 && p.dark > 0.002;
    }, portalBand);
    EXPECT_GT(p.colour, 0.5) << "the view behind the page does not show";
    EXPECT_GT(p.dark, 0.002) << "the page's heading is not there";
}

// On the graphics processor's path (here OpenGL drawn by the processor, chosen by the setting) a
// page the engine is asked to draw see-through over the window never reaches it: the agreement
// and the portal pages are drawn opaque, in the white their screens show behind them.
TEST_F(DesktopWebPageTest, TheAgreementAndAPortalPageReachTheWindowOnTheGpuPath)
{
    setSetting(QStringLiteral("WebDrawing"), QStringLiteral("gpu"));
    auto* root = new ViewController;
    window()->setRootViewController(root);
    shownWindow();

    QPointer<WebViewVC> agreement = new WebViewVC;
    root->presentViewController(agreement, false);
    flushEvents();
    ASSERT_TRUE(waitUntil([&] { return pageLoaded(agreement->webView()); }, webWaitMs));
    const PagePixels text = waitForPixels(agreement->webView(), QStringLiteral("web-agreement-gpu-path"),
                                          [](const PagePixels& p) { return p.white > 0.5 && p.dark > 0.005; });
    EXPECT_GT(text.white, 0.5);
    EXPECT_GT(text.dark, 0.005) << "no text on the page";
    agreement->dismissViewController(false);
    flushEvents();
    ASSERT_TRUE(waitUntil([&] { return agreement.isNull(); }));

    WebView* web = openEventPage(root);
    ASSERT_TRUE(waitUntil([&] { return pageLoaded(web); }, webWaitMs));
    const PagePixels band = waitForPixels(web, QStringLiteral("web-portal-gpu-path"),
                                          [](const PagePixels& p) { return p.colour > 0.3; }, portalBackground);
    EXPECT_GT(band.colour, 0.3) << "the page's own background is not there";
}

TEST_F(DesktopWebPageTest, PortalPagesShowTheirContent)
{
    struct Case
    {
        const char* name;
        std::function<PortalWebPageVC*()> make;
        QSize window;  // the window's size in pixels before the page opens (none: as it is)
    };
    const QList<Case> cases{
        {"special-offer", [] { return new TehuiWebViewVC; }, {}},
        {"event", [] { return new HTMLWebVC; }, {}},
        {"event-1334x750", [] { return new HTMLWebVC; }, twice},
    };
    auto* root = new ViewController;
    window()->setRootViewController(root);
    Window* w = shownWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.window.isValid()) {
            ASSERT_TRUE(resizeTo(w, c.window));
            placeOnScreen(w);
        }
        const QString path = QStringLiteral("/%1").arg(c.name);
        peer.on(path, Reply::html(portalPage(QString::fromLatin1(c.name))));
        QPointer<PortalWebPageVC> page = c.make();
        page->setUrlString(peer.url(path));
        root->presentViewController(page, false);
        flushEvents();
        WebView* web = page->findChild<WebView*>();
        ASSERT_TRUE(waitUntil([&] { return pageLoaded(web); }, webWaitMs));

        // The band across the top of the page, the heading under it in white on the page's own
        // background: no white engine's canvas.
        const QRect area = pixelRect(web);
        const QRect top(area.left(), area.top() + 8 * web->devicePixelRatioF(), area.width(),
                        100 * web->devicePixelRatioF());
        const QRect rest = area.adjusted(0, 130 * web->devicePixelRatioF(), 0, 0);
        waitUntil([&] {
            const QImage image = VirtualDisplay::screenshot().convertToFormat(QImage::Format_RGB32);
            return pagePixels(image, top, portalBand).colour > 0.9 && pagePixels(image, rest, portalBackground).colour > 0.5;
        }, webWaitMs);
        const QImage image = shot(QStringLiteral("web-portal-%1").arg(c.name));
        EXPECT_GT(pagePixels(image, top, portalBand).colour, 0.9);
        const PagePixels below = pagePixels(image, rest, portalBackground);
        EXPECT_GT(below.colour, 0.5);
        EXPECT_GT(below.white, 0.002) << "no heading";

        page->dismissViewController(false);
        flushEvents();
        ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    }
}

// A hot clip that is a web page shows in the clip's place on the detail page, over its poster, on
// the graphics processor's path (here OpenGL drawn by the processor, chosen by the setting): the
// page's own band, and below it, where the page draws nothing, the poster as it showed before.
TEST_F(DesktopWebPageTest, AWebClipShowsOverItsPosterOnTheGpuPath)
{
    setSetting(QStringLiteral("WebDrawing"), QStringLiteral("gpu"));
    const QString base = QStringLiteral("/yarrovideo/1.1.2");
    setSetting(QStringLiteral("ApiBaseUrl"), peer.url(base));
    setSetting(QStringLiteral("NetworkType"), QStringLiteral("wifi"));
    peer.on(QStringLiteral("/clip.html"),
            Reply::html(QStringLiteral("<html><head><title>clip</title></head><body style='margin:0'>"
                                       "<div style='background:%1;height:100px'></div></body></html>")
                            .arg(portalBand.name())
                            .toUtf8()));
    peer.on(base + QStringLiteral("/savePlayRecords"), Reply::json(QJsonObject{{"status", 0}}));
    peer.on(base + QStringLiteral("/hotVideoContentViewServlet"),
            Reply::json(QJsonObject{{"typeName", "搞笑"}, {"contentName", "片段"}, {"contentId", "h1"},
                                    {"playUrl", peer.url(QStringLiteral("/clip.html"))}, {"format", ".html"},
                                    {"recommendList", QJsonArray()}, {"watchingList", QJsonArray()}}));
    auto* root = new ViewController;
    window()->setRootViewController(root);
    Window* w = shownWindow();
    auto* page = new HotSecondClassVC;
    page->setContentId(QStringLiteral("h1"));
    root->presentViewController(page, false);
    flushEvents();
    ASSERT_TRUE(waitUntil([&] { return page->movieIfoLb()->text() == QStringLiteral("片段"); }, 10000));
    ASSERT_TRUE(waitForPicture(w));
    const QImage before = shot(QStringLiteral("web-clip-poster")).convertToFormat(QImage::Format_RGB32);

    tap(findByName<Button>(page, QStringLiteral("playButton")));
    WebView* web = page->playWeb();
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitUntil([&] { return pageLoaded(web); }, webWaitMs));
    const qreal ratio = web->devicePixelRatioF();
    const QRect area = pixelRect(web);
    const QRect band(area.left(), area.top() + int(8 * ratio), area.width(), int(84 * ratio));
    const QRect below = area.adjusted(0, int(110 * ratio), 0, 0);
    // The poster as it was, but for a few pixels.
    const auto posterShows = [&](const QImage& image) {
        const int differing = pixelsDiffering(image, below, before.copy(below), 24);
        return differing >= 0 && differing < below.width() * below.height() / 100;
    };
    const QImage image = shotWhen(QStringLiteral("web-clip-gpu-path"), [&](const QImage& shown) {
        const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
        return pagePixels(rgb, band, portalBand).colour > 0.9 && posterShows(rgb);
    }, webWaitMs).convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(pagePixels(image, band, portalBand).colour, 0.9) << "the page is not there";
    EXPECT_TRUE(posterShows(image)) << "the poster does not show through";
}

// In a maximized window (a scale of a fraction of a pixel per point) the event page covers its
// area to its last pixel: nothing of the screen under it shows at its edges.
TEST_F(DesktopWebPageTest, InAMaximizedWindowNothingUnderTheEventPageShowsAtItsEdges)
{
    const QColor under(0, 255, 0);
    auto* root = new ViewController;
    auto* home = new View(QRectF(0, 0, 667, 375), root);
    home->setBackgroundColor(under);
    home->show();
    window()->setRootViewController(root);
    Window* w = shownWindow();
    ASSERT_TRUE(display().run(QStringLiteral("wmctrl"), {"-i", "-r", QString::number(w->winId()), "-b",
                                                         "add,maximized_vert,maximized_horz"}));
    ASSERT_TRUE(waitUntil([&] { return w->scale() > 2; }, 10000)) << describe(w);
    ASSERT_TRUE(waitForPicture(w));
    ASSERT_NE(w->scale(), std::round(w->scale())) << describe(w);

    WebView* web = openEventPage(root);
    ASSERT_TRUE(waitUntil([&] { return pageLoaded(web); }, webWaitMs));
    const QRect area = pixelRect(web);
    const QRect band(area.left(), area.top() + int(8 * web->devicePixelRatioF()), area.width(),
                     int(100 * web->devicePixelRatioF()));
    const QImage image = shotWhen(QStringLiteral("web-event-maximized"), [&](const QImage& shown) {
        const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
        return pagePixels(rgb, band, portalBand).colour > 0.9 && pagePixels(rgb, area, under).colour == 0;
    }, webWaitMs).convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(pagePixels(image, band, portalBand).colour, 0.9) << "the page is not there";
    const PagePixels p = pagePixels(image, area, under);
    EXPECT_EQ(p.colour, 0) << "the screen under the page shows on " << qRound(p.colour * area.width() * area.height())
                           << " pixels; " << describe(w);
}
