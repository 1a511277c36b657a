/*
 * Implements WebScreenTest, the fixture shared by the web screen tests. SetUp installs a root
 * ViewController, named "root", as the window's root, and presentScreen presents each screen over
 * it without animation. finishDismissal advances the manual clock by one transition and reports
 * whether the screen was destroyed. waitFor and waitForPage poll in real time up to webWaitMs, and
 * page builds small titled UTF-8 documents for the peer. TearDown settles the peer before the base
 * teardown.
 */
#include "WebScreenFixture.h"

#include "PeerSettle.h"
#include "TestWait.h"
#include "TestWeb.h"
#include "web/WebView.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QPointer>

void WebScreenTest::SetUp()
{
    YarroTest::SetUp();
    root = new ViewController;
    root->setObjectName("root");
    window()->setRootViewController(root);
}

void WebScreenTest::presentScreen(ViewController* screen)
{
    // Without animation, so the screen is in place once pending events are flushed.
    root->presentViewController(screen, false);
    flushEvents();
}

bool WebScreenTest::finishDismissal(ViewController* screen)
{
    // The QPointer goes null when the screen is deleted, so true means one transition on the
    // manual clock was enough to destroy it.
    QPointer<ViewController> watch(screen);
    advance(ViewController::transitionMs);
    flushEvents();
    return watch.isNull();
}

WebView* WebScreenTest::webViewOf(QWidget* screen)
{
    // Returns null for a null screen. Otherwise findChild searches recursively and returns a
    // WebView descendant.
    return screen ? screen->findChild<WebView*>() : nullptr;
}

bool WebScreenTest::waitForPage(QWidget* screen, const QString& address)
{
    return waitFor([&] {
        WebView* view = webViewOf(screen);
        // Every document from page() has a title, so an empty title means the page is not yet
        // fully in. An empty address accepts any URL.
        return view && !view->isLoading() && !view->url().isEmpty()
            && (address.isEmpty() || view->url() == QUrl(address)) && !view->title().isEmpty();
    });
}

bool WebScreenTest::waitFor(const std::function<bool()>& condition)
{
    // Bounded in real time by webWaitMs, not by the manual clock the screens' timers run on.
    return waitUntil(condition, webWaitMs);
}

QByteArray WebScreenTest::page(const QString& title, const QString& body)
{
    // The charset lets titles in Chinese decode, and the zero margin puts the body at the view's
    // corner. arg(title, body) substitutes both in one pass, so a % sequence inside the title is
    // not replaced again.
    return QString("<html><head><meta charset='utf-8'><title>%1</title></head>"
                   "<body style='margin:0'>%2</body></html>")
        .arg(title, body)
        .toUtf8();
}

void WebScreenTest::TearDown()
{
    // Nothing the peer has answered is left in flight when the test ends.
    PeerSettle::settle(peer);
    YarroTest::TearDown();
}
