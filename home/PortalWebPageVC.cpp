/*
 * Builds the portal page's web view and bottom bar once, on viewDidLoad, and keeps the bar in step
 * with the web view through the delegate calls. A starting load swaps the logo button's picture
 * for the frame animation, a finished load restores it, and each load's end is passed to loadEnded
 * for subclasses. Requests for the portal's watched pages stop the current load but still go
 * ahead. Subclasses choose the orientation through isPortrait.
 */
#include "PortalWebPageVC.h"

#include "AppConfig.h"
#include "NetWorkTest.h"
#include "WebCacheDefaults.h"
#include "base/Resources.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/View.h"
#include "web/WebView.h"

#include <QCoreApplication>
#include <QUrl>

namespace {
QString portalRoot(const QString& address)
{
    // Trims, fully encodes and drops every trailing slash, so joining with "/Index.action" gives
    // one slash whatever the configured address ends with. An unset address gives an empty root,
    // which isWatchedPortalPage skips.
    QString root = QUrl(address.trimmed()).toString(QUrl::FullyEncoded);
    while (root.endsWith('/'))
        root.chop(1);
    return root;
}
}

PortalWebPageVC::PortalWebPageVC(QWidget* parent)
    : YRORootVC(parent)
{
    // The seven frames are loaded once here and handed to the logo in initBaseViewUI.
    for (int i = 1; i <= 7; ++i)
        m_loadAnimation << Resources::image(QString("icon-animation%1").arg(i));
}

PortalWebPageVC::~PortalWebPageVC() = default;

void PortalWebPageVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    initNavBarOrBgViewOrTitle();
    initBaseViewUI();
}

void PortalWebPageVC::initNavBarOrBgViewOrTitle()
{
    setViewBackgroundColor(Qt::white);
}

void PortalWebPageVC::initBaseViewUI()
{
    // Guards against a second build, which would stack another web view and bar over the first.
    if (webViewK)
        return;
    // Standing, the page is the short side of the screen wide.
    const double width = isPortrait() ? newSCREENH : newSCREENW;
    const double height = isPortrait() ? newSCREENW : newSCREENH;
    // Button offsets scale from a reference width of 320 standing or 568 lying. At width 568
    // lying, the scale is 1: back sits at 164, the logo at 264 and refresh at 364.
    const double scale = width / (isPortrait() ? 320.0 : 568.0);

    webViewK = new WebView(QRectF(0, 0, width, height - (isPortrait() ? 44 : 40)), this);
    webViewK->setObjectName("webViewK");
    // Opaque, in the white of the screen behind it (see WebViewVC).
    webViewK->setPageBackgroundColor(Qt::white);
    webViewK->setDelegate(this);
    // m_urlString must be set by now; a later setUrlString only takes effect through tabRefresh.
    webViewK->loadRequest(QUrl(m_urlString));

    webTabView = new View(QRectF(0, height - 40, width, 40), this);
    webTabView->setObjectName("webTabView");
    webTabView->setBackgroundColor(QColor(247, 247, 247));

    auto makeButton = [this](const QString& name, double x, const QString& image) {
        auto* button = new Button(webTabView);
        button->setObjectName(name);
        button->setGeometry(QRectF(x, 0, 40, 40).toRect());
        button->setImageEdgeInsets(QMarginsF(5, 5, 5, 5));
        button->setImage(Resources::image(image));
        return button;
    };
    iconBtn = makeButton("iconBtn", width / 2 - 20, "icon_plazo");
    iconBtn->setTapAction([this] { TabBackRootVC(); });
    logoImg = new ImageView(QRectF(5, 5, 30, 30), iconBtn);
    logoImg->setObjectName("logoImg");
    logoImg->setAnimationImages(m_loadAnimation);
    logoImg->setAnimationDuration(logoAnimationMs);
    backRootBtn = makeButton("backRootBtn", width / 2 - scale * 80 - 40, "icon-fanhui");
    backRootBtn->setTapAction([this] { TabBackButtonPush(); });
    refreshBtn = makeButton("refreshBtn", width / 2 + scale * 80, "refresh");
    refreshBtn->setTapAction([this] { tabRefresh(); });
}

void PortalWebPageVC::viewWillDisappear(bool animated)
{
    YRORootVC::viewWillDisappear(animated);
    // Stops the load so a page that is leaving does not keep fetching.
    if (webViewK)
        webViewK->stopLoading();
}

void PortalWebPageVC::TabBackRootVC()
{
    dismissViewController(true);
}

void PortalWebPageVC::TabBackButtonPush()
{
    // Walks back through the web view's history first; only on its first page does it close the
    // screen.
    if (webViewK && webViewK->canGoBack())
        webViewK->goBack();
    else
        dismissViewController(true);
}

void PortalWebPageVC::tabRefresh()
{
    if (webViewK)
        webViewK->loadRequest(QUrl(m_urlString));
}

void PortalWebPageVC::reloadButtonPush()
{
    if (webViewK)
        webViewK->reload();
}

void PortalWebPageVC::stopButtonPush()
{
    if (webViewK && webViewK->isLoading())
        webViewK->stopLoading();
}

void PortalWebPageVC::checkNetwork()
{
    const QString text = NetWorkTest::NetWorkIsOK()
        ? QCoreApplication::translate("PortalWebPageVC", "网络正常")
        : QCoreApplication::translate("PortalWebPageVC", "没有网络，请检查设置");
    // The message appears over the web view once it exists, and over the screen before that.
    displayMessageWithText(webViewK ? static_cast<QWidget*>(webViewK) : this, text, ToastForm::Web,
                           screenMetrics());
}

void PortalWebPageVC::stopLoadAndHiddenLoadView()
{
    if (webViewK)
        webViewK->stopLoading();
}

void PortalWebPageVC::didReceiveMemoryWarning()
{
    YRORootVC::didReceiveMemoryWarning();
    WebView::clearCache();
}

bool PortalWebPageVC::isWatchedPortalPage(const QUrl& url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    // Both configured portal addresses are checked; either may be unset.
    for (const QString& root : {portalRoot(AppConfig::portalBaseUrl()), portalRoot(AppConfig::portalDomainUrl())}) {
        if (root.isEmpty())
            continue;
        // Matching is by prefix, so deeper paths and query strings after these pages count too.
        for (const char* page : {"/Index.action", "/MyZone.action", "/Login.action"})
            if (address.startsWith(root + page))
                return true;
    }
    return false;
}

bool PortalWebPageVC::shouldStartLoadWithRequest(WebView*, const WebRequest& request, WebNavigationType)
{
    if (isWatchedPortalPage(request.url))
        stopLoadAndHiddenLoadView();
    // A watched page stops what was loading, but the new request still goes ahead, since true is
    // returned in every case.
    return true;
}

void PortalWebPageVC::webViewDidStartLoad(WebView*)
{
    logoImg->startAnimating();
    // Clearing the button's picture leaves the animating logo over it visible.
    iconBtn->setImage(QPixmap());
}

void PortalWebPageVC::webViewDidFinishLoad(WebView*)
{
    logoImg->stopAnimating();
    iconBtn->setImage(Resources::image("icon-plazo"));
    // Subclasses hear of the finished load before the cache defaults are written.
    loadEnded(true);
    WebCacheDefaults::write();
}

void PortalWebPageVC::didFailLoadWithError(WebView*, const WebError&)
{
    loadEnded(false);
}
