/*
 * Runs the web game page: viewDidLoad builds the web view (which starts loading urlString at
 * once), then the pendulum loader and the close button above it, in that order. From then on the
 * web view's delegate calls drive the page. Each navigation is checked for the two call-back
 * addresses. The first finished or failed load removes the loader. A "/play" address opens a movie
 * player, held through a guarded pointer so that its finish signal dismisses it only once.
 */
#include "YROiPhoneWebVC.h"

#include "AppConfig.h"
#include "HomeRouter.h"
#include "PendulumView.h"
#include "WebCacheDefaults.h"
#include "base/Log.h"
#include "views/Button.h"
#include "views/Label.h"
#include "views/TapGestureRecognizer.h"
#include "web/WebError.h"
#include "web/WebView.h"
#include "window/Screen.h"

#include <QPalette>

namespace {
// The game call-back address without a trailing slash, as the web view writes addresses.
QString gameCallbackRoot()
{
    // Encoding the configured address and dropping every trailing slash lets it be compared as
    // text with request.url.toString(QUrl::FullyEncoded) below. A configured value ending in "//"
    // loses both slashes, so appending "/back" gives a single slash.
    QString root = QUrl(AppConfig::gameCallbackUrl().trimmed()).toString(QUrl::FullyEncoded);
    while (root.endsWith('/'))
        root.chop(1);
    return root;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    auto defaultPort = [](const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; };
    return !a.host().isEmpty() && a.scheme() == b.scheme() && a.host() == b.host()
        && a.port(defaultPort(a)) == b.port(defaultPort(b));
}
}

YROiPhoneWebVC::YROiPhoneWebVC(QWidget* parent)
    : ViewController(parent)
{
    setObjectName("YROiPhoneWebVC");
}

YROiPhoneWebVC::~YROiPhoneWebVC()
{
    // The web view is a child widget and outlives this body; clearing its delegate keeps any call
    // it makes while being torn down from reaching a controller that is half destroyed.
    if (webViewK)
        webViewK->setDelegate(nullptr);
}

void YROiPhoneWebVC::viewDidLoad()
{
    // The web view is created first so that the pendulum and close button, created after it as
    // children of the same widget, stack above it.
    initBaseViewUI();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    // The pendulum covers the whole screen, so a tap anywhere on it reaches webTapView instead of
    // the page.
    pendulum = new PendulumView(QRectF(QPointF(0, 0), Screen::bounds().size()), PendulumView::defaultBallColor(),
                                QString(), this);
    pendulum->setObjectName("pendulum");
    new TapGestureRecognizer(pendulum, [this] { webTapView(); });
    pendulum->show();

    // The page has no way out of its own unless the game offers one.
    m_closeButton = new Button(this);
    m_closeButton->setObjectName("closeButton");
    // A 44 by 44 square in the top-right corner; raise() below keeps it above both the web view
    // and the pendulum.
    m_closeButton->setGeometry(QRectF(Screen::bounds().width() - 44, 0, 44, 44).toRect());
    m_closeButton->setTitle("✕");
    m_closeButton->setTitleColor(Qt::white);
    m_closeButton->setTitleFont(Label::systemFont(18));
    m_closeButton->setBackgroundColor(QColor(0, 0, 0, 90));
    m_closeButton->setCornerRadius(22);
    m_closeButton->setTapAction([this] { dismissViewController(true); });
    m_closeButton->raise();
}

void YROiPhoneWebVC::initBaseViewUI()
{
    // A second call keeps the existing web view and its load rather than starting another.
    if (webViewK)
        return;
    webViewK = new WebView(Screen::bounds(), this);
    webViewK->setObjectName("webViewK");
    webViewK->setPageBackgroundColor(Qt::transparent);
    webViewK->setDelegate(this);
    // m_urlString must already be set here: an empty one loads an empty QUrl.
    webViewK->loadRequest(QUrl(m_urlString));
}

void YROiPhoneWebVC::webTapView()
{
    removePendulum();
}

void YROiPhoneWebVC::removePendulum()
{
    if (pendulum)
        pendulum->removeFromSuperview();
    // pendulum is a guarded pointer and may already be null if the widget is gone; setting it to
    // null makes later calls do nothing.
    pendulum = nullptr;
}

bool YROiPhoneWebVC::showsGameOrigin() const
{
    return webViewK && sameOrigin(webViewK->url(), QUrl(m_urlString));
}

bool YROiPhoneWebVC::shouldStartLoadWithRequest(WebView*, const WebRequest& request, WebNavigationType)
{
    yLog() << "game page goes to" << request.url.scheme() + "://" + request.url.host();
    // Requests pass untouched when webTpye is "game", when they are for a frame rather than the
    // page, or while the current page is not of the game's origin.
    if (m_webTpye == QLatin1String("game") || !request.mainFrame || !showsGameOrigin())
        return true;
    const QString address = request.url.toString(QUrl::FullyEncoded);
    const QString root = gameCallbackRoot();
    // Exact match only: "/back" followed by a query or more path is not treated as a back request.
    if (address == root + "/back") {
        removePendulum();
        dismissViewController(true);
        // The call-back addresses are the program's: nothing is fetched for them, and the game
        // stays on screen.
        return false;
    }
    // Prefix match. The video address is the piece after the last "&&"; without any "&&" split
    // returns the whole address as its one piece.
    if (address.startsWith(root + "/play")) {
        webViewK->stopLoading();
        addPlayer(address.split("&&").last());
        return false;
    }
    return true;
}

void YROiPhoneWebVC::addPlayer(const QString& address)
{
    if (!HomeRouter::isWebAddress(address)) {
        yLog() << "game page: a video address that is not http or https is not played";
        return;
    }
    // One player at a time: the page presents nothing else.
    if (presentedViewController())
        return;
    // m_player is a guarded pointer, so player() reads null once the player object has been
    // destroyed.
    auto* player = new MoviePlayerViewController(QUrl(address));
    player->setShouldAutoplay(true);
    m_player = player;
    connect(player, &MoviePlayerViewController::playbackDidFinish, this, [this] { movieFinishedCallback(); });
    presentViewController(player, true);
    player->prepareToPlay();
}

void YROiPhoneWebVC::movieFinishedCallback()
{
    MoviePlayerViewController* player = m_player;
    if (!player)
        return;
    // Disconnecting first turns any further finish signal from this player into a no-op for the
    // page.
    disconnect(player, &MoviePlayerViewController::playbackDidFinish, this, nullptr);
    // A player that is already leaving is not asked to dismiss again.
    if (!player->isBeingDismissed())
        player->dismissViewController(true);
}

void YROiPhoneWebVC::webViewDidFinishLoad(WebView*)
{
    removePendulum();
    // Each finished load writes the web cache defaults; the loader is removed here as well in case
    // no tap removed it.
    WebCacheDefaults::write();
}

void YROiPhoneWebVC::didFailLoadWithError(WebView*, const WebError& error)
{
    removePendulum();
    // Only the no-connection error closes the page; other load errors leave it open, with the
    // close button as the way out.
    if (error.code == WebError::NotConnectedToInternet)
        dismissViewController(true);
}
