#pragma once

#include "YRORootVC.h"
#include "web/WebViewDelegate.h"


class WebView;

// The user agreement page: the bundled terms of use and privacy policy ("Yarro用户协议.html")
// in a web view under a title bar, presented modally and dismissed from its own back button.
// Nothing is fetched for it; links in the agreement open in the same web view.
class WebViewVC : public YRORootVC, public WebViewDelegate
{
    Q_OBJECT
public:
    explicit WebViewVC(QWidget* parent = nullptr);
    ~WebViewVC() override;

    // The page's web view (null until the view is loaded).
    WebView* webView() const { return webViewK; }

    // The cache of web responses is emptied; the agreement stays on screen.
    void didReceiveMemoryWarning() override;

    static constexpr const char* agreementFile = "Yarro用户协议.html";

protected:
    void viewDidLoad() override;

private:
    void initBaseViewUI();
    void initTopViewUI();
    void gobackAction();

    WebView* webViewK = nullptr;
};
