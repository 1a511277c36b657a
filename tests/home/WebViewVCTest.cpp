/*
 * Tests WebViewVC, the screen that shows the bundled agreement page under a title bar. They check
 * its layout at two landscape sizes, that every new screen loads the agreement file found through
 * Resources, that with resources pointed at an empty directory the web view stays blank but
 * visible, and that a memory warning leaves the loaded page on screen.
 */
#include "WebViewVC.h"

#include "ResourcesAt.h"
#include "TestWeb.h"
#include "TestWidgets.h"
#include "WebScreenFixture.h"
#include "base/Resources.h"
#include "views/Label.h"
#include "web/WebView.h"

#include <QPointer>
#include <QTemporaryDir>

class WebViewVCTest : public WebScreenTest {};

TEST_F(WebViewVCTest, TheAgreementComesFromTheBundleUnderItsTitleBar)
{
    struct Case
    {
        QString size;
        QRectF title;
        QRectF web;
    };
    // The 200-wide title is centred: 568/2 - 100 = 184 and 667/2 - 100 = 233.5. The web view fills
    // what lies below the 44-high bar: 320 - 44 = 276 and 375 - 44 = 331.
    for (const Case& c : {Case{"568x320", QRectF(184, 12, 200, 20), QRectF(0, 44, 568, 276)},
                          Case{"667x375", QRectF(233.5, 12, 200, 20), QRectF(0, 44, 667, 331)}}) {
        SCOPED_TRACE(c.size.toStdString());
        setSetting("ScreenSize", c.size);
        auto* vc = present(new WebViewVC);
        auto* title = findByName<Label>(vc, "titleLabel");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), "使用条款和隐私政策");
        EXPECT_EQ(title->frame(), c.title);
        WebView* web = vc->webView();
        ASSERT_TRUE(web);
        EXPECT_EQ(web->frame(), c.web);
        vc->dismissViewController(false);
        flushEvents();
    }
}

TEST_F(WebViewVCTest, EachOpeningLoadsTheAgreementAfresh)
{
    // The local file the page is expected to end on, resolved the same way the screen resolves it.
    const QUrl agreement = QUrl::fromLocalFile(Resources::path(WebViewVC::agreementFile));
    ASSERT_FALSE(agreement.isEmpty());
    QPointer<WebViewVC> first = present(new WebViewVC);
    ASSERT_TRUE(waitForPage(first, agreement.toString()));
    EXPECT_EQ(first->webView()->title(), "使用条款和隐私政策");

    // The back button dismisses with animation, so finishDismissal advances the clock until the
    // first screen is destroyed.
    tap(findByName<QWidget>(first, "backButton"));
    ASSERT_TRUE(finishDismissal(first));

    // A second screen has to reach the same file on its own load.
    auto* second = present(new WebViewVC);
    ASSERT_TRUE(waitForPage(second, agreement.toString()));
    EXPECT_EQ(second->webView()->title(), "使用条款和隐私政策");
}

TEST_F(WebViewVCTest, WithoutTheFileThePageStaysBlank)
{
    QTemporaryDir empty;
    // Resource lookups now point at the empty directory, so the agreement file is not found.
    ResourcesAt resources(empty.path());
    auto* vc = present(new WebViewVC);
    WebView* web = vc->webView();
    flushEvents();
    // Half a second of web events gives any load the chance to start before the checks.
    flushWebEvents(500);
    // Restored before the assertions, since an ASSERT returns early and later tests need the real
    // resources.
    resources.restore();
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->url().isEmpty());
    EXPECT_FALSE(web->isLoading());
    EXPECT_TRUE(web->isVisible());
}

TEST_F(WebViewVCTest, AMemoryWarningLeavesTheAgreementOnScreen)
{
    auto* vc = present(new WebViewVC);
    ASSERT_TRUE(waitForPage(vc));
    WebView* web = vc->webView();
    const QUrl shown = web->url();
    // Called directly, as the platform would call it under memory pressure.
    vc->didReceiveMemoryWarning();
    flushEvents();
    EXPECT_EQ(vc->webView(), web);
    EXPECT_TRUE(web->isVisible());
    EXPECT_EQ(web->url(), shown);
}
