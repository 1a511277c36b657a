#pragma once

#include "YRORootVC.h"
#include "web/WebViewDelegate.h"

#include <QList>
#include <QPixmap>
#include <QString>

class Button;
class ImageView;
class View;
class WebView;

// A page of the operator's web portal: one address in a full-screen web view over a bar of three
// buttons (back, the portal's logo, which closes the page, and refresh). The logo animates while a
// page loads. HTMLWebVC shows it in landscape, TehuiWebViewVC in portrait with a loader.
//
// The start address is shown only when it is an http or https address. The portal's login pages
// travel as the portal serves them (plain HTTP unless the portal's address is set to https).
class PortalWebPageVC : public YRORootVC, public WebViewDelegate
{
    Q_OBJECT
public:
    explicit PortalWebPageVC(QWidget* parent = nullptr);
    ~PortalWebPageVC() override;

    // The address loaded at start and by the refresh button; set before the page is presented.
    void setUrlString(const QString& urlString) { m_urlString = urlString; }
    QString urlString() const { return m_urlString; }
    // The logo's animation frames ("icon-animation1" to "icon-animation7").
    QList<QPixmap> loadAnimation() const { return m_loadAnimation; }

    // Logo button: closes the page.
    void TabBackRootVC();
    // Back button: the previous page, or closes the page on the first one.
    void TabBackButtonPush();
    // Refresh button: the start address again (not the page shown now).
    void tabRefresh();
    // Reloads the page shown now.
    void reloadButtonPush();
    // Stops the load under way.
    void stopButtonPush();
    // Says whether the network is up, in a message over the web view.
    void checkNetwork();
    // Stops whatever the web view is loading.
    void stopLoadAndHiddenLoadView();

    // The cache of web responses is emptied; the page shown stays (a visible page never goes
    // blank).
    void didReceiveMemoryWarning() override;

    // Portal pages that stop the current load before they open: the portal's home, "my zone" and
    // login pages on either of the portal's addresses.
    static bool isWatchedPortalPage(const QUrl& url);

    bool shouldStartLoadWithRequest(WebView* webView, const WebRequest& request,
                                    WebNavigationType navigationType) override;
    void webViewDidStartLoad(WebView* webView) override;
    void webViewDidFinishLoad(WebView* webView) override;
    void didFailLoadWithError(WebView* webView, const WebError& error) override;

    static constexpr qint64 logoAnimationMs = 1500;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // The page is laid out standing (width the short side of the screen).
    virtual bool isPortrait() const { return false; }
    // A load of the web view ended: finished, or failed.
    virtual void loadEnded(bool finished) {}

    WebView* webViewK = nullptr;
    View* webTabView = nullptr;
    Button* iconBtn = nullptr;
    ImageView* logoImg = nullptr;
    Button* backRootBtn = nullptr;
    Button* refreshBtn = nullptr;

private:
    void initNavBarOrBgViewOrTitle();
    void initBaseViewUI();

    QString m_urlString;
    QList<QPixmap> m_loadAnimation;
};
