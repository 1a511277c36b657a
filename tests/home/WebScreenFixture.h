#pragma once

#include "FakePeer.h"
#include "YarroTest.h"

#include <functional>

class ViewController;
class WebView;

// Tests of the screens that show web pages: a root screen in the window to present them from
// and a loopback peer serving pages. Pages load in real time (generous waits, no timing
// assertions); the screens' own timers and animations run on the manual clock.
class WebScreenTest : public YarroTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Presents a screen over the root, without animation.
    template <class Screen>
    Screen* present(Screen* screen)
    {
        presentScreen(screen);
        return screen;
    }
    void presentScreen(ViewController* screen);
    // Lets a screen leave after an animated dismissal; true when it is gone.
    bool finishDismissal(ViewController* screen);

    static WebView* webViewOf(QWidget* screen);
    // Waits until the page of the screen's web view has loaded address (or anything, when empty)
    // and is done loading.
    bool waitForPage(QWidget* screen, const QString& address = {});
    bool waitFor(const std::function<bool()>& condition);

    // A small page with a title.
    static QByteArray page(const QString& title, const QString& body = {});

    FakePeer peer;
    ViewController* root = nullptr;
};
