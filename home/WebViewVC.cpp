/*
 * Builds the agreement screen when its view loads: a 44-point bar with a back button, a title and
 * a rule line, then a white web view beneath it that loads the bundled agreement file. The back
 * button dismisses the screen, and a memory warning clears the web cache.
 */
#include "WebViewVC.h"

#include "base/Resources.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "web/WebView.h"

WebViewVC::WebViewVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("WebViewVC");
}

WebViewVC::~WebViewVC() = default;

void WebViewVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    initBaseViewUI();
}

void WebViewVC::initBaseViewUI()
{
    initTopViewUI();
    // Only the first call creates the web view; the bar above is built again on every call.
    if (webViewK)
        return;
    // The web view fills the screen width below the 44-point bar.
    webViewK = new WebView(QRectF(0, 44, newSCREENW, newSCREENH - 44), this);
    webViewK->setObjectName("webViewK");
    webViewK->setBackgroundColor(Qt::white);
    // Opaque, in the white the view shows anyway: a page drawn see-through over the window does
    // not reach it where the engine draws on the graphics processor.
    webViewK->setPageBackgroundColor(Qt::white);
    // This controller receives the web view's delegate callbacks.
    webViewK->setDelegate(this);
    webViewK->loadBundledFile(agreementFile);
}

void WebViewVC::initTopViewUI()
{
    auto* back = new Button(this);
    back->setObjectName("backButton");
    back->setGeometry(0, 0, 80, 44);
    auto* arrow = new ImageView(QRectF(10, 13, 18, 18), back);
    arrow->setImage(Resources::image("btn_back"));
    back->setTapAction([this] { gobackAction(); });

    // The 200-wide title is centred on the screen width.
    auto* title = new Label(QRectF(newSCREENW / 2 - 100, 12, 200, 20), this);
    title->setObjectName("titleLabel");
    title->setFont(Label::systemFont(15));
    title->setTextColor(Qt::white);
    title->setTextAlignment(Qt::AlignHCenter);
    title->setText("使用条款和隐私政策");

    // The 1-point rule is the bar's last line, at y 43.
    auto* rule = new ImageView(QRectF(0, 43, newSCREENW, 1), this);
    rule->setImage(Resources::image("line2"));
}

void WebViewVC::gobackAction()
{
    dismissViewController(true);
}

void WebViewVC::didReceiveMemoryWarning()
{
    YRORootVC::didReceiveMemoryWarning();
    WebView::clearCache();
}
