#include "web/WebView.h"

#include "base/Log.h"
#include "base/ModuleLoader.h"
#include "base/Resources.h"
#include "base/Settings.h"
#include "views/Button.h"
#include "views/Label.h"
#include "web/WebError.h"
#include "web/WebUrlPolicy.h"
#include "web/WebViewDelegate.h"
#include "window/DisplayGpu.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <limits>

#include <unistd.h>

// What the engine's processes write: library chatter, shown only with the program's debug lines.
Q_LOGGING_CATEGORY(lcWebEngineProcess, "webengine", QtInfoMsg)

namespace {
const QString engineModule = QStringLiteral("webengine");

// The most memory the scripts of one page may take: many times what the portal's pages use,
// and far below what would crowd out the program and the system.
constexpr int scriptMegabytes = 256;

// The most memory the engine's processes may keep resident together (a page's renderer and the
// processes that start renderers), with what the program takes while pages are open (the engine's
// start, about 50 MB, and the blobs it keeps): the setting "WebMemoryMegabytes". By default room
// for a page whose scripts take all they may beside the engine's own processes (about 100 MB) and
// a second page; with the program, under 1 GB. Below the floor no page could start.
constexpr int defaultProcessMegabytes = 640;
constexpr int leastProcessMegabytes = 320;

int processMegabytes()
{
    bool ok = false;
    const qint64 chosen = Settings::instance().value(QStringLiteral("WebMemoryMegabytes")).trimmed().toLongLong(&ok);
    if (!ok || chosen <= 0)
        return defaultProcessMegabytes;
    return int(std::clamp<qint64>(chosen, leastProcessMegabytes, std::numeric_limits<int>::max()));
}

// Whether pages are drawn on the processor alone: the setting "WebDrawing" ("gpu" or "software";
// by default, software where the display has no usable GPU).
bool drawsInSoftware()
{
    const QString chosen = Settings::instance().value(QStringLiteral("WebDrawing")).trimmed().toLower();
    if (chosen == QLatin1String("software"))
        return true;
    if (chosen == QLatin1String("gpu"))
        return false;
    return !DisplayGpu::isUsable();
}

WebEngine* engine()
{
    const bool first = !ModuleLoader::isLoaded(engineModule);
    // Drawn on the GPU, the engine draws with OpenGL contexts shared with the window's, which must
    // exist before it loads: made with the first page, so that a program that opens none maps no
    // OpenGL driver (nor one that draws its pages in software). Where none can be made, pages are
    // drawn in software.
    const bool software = first && (drawsInSoftware() || !DisplayGpu::shareContexts());
    if (software)
        DisplayGpu::drawWithoutOpenGL();
    WebEngine* e = ModuleLoader::load<WebEngine>(engineModule);
    if (e && first) {
        WebEngineOptions options;
        options.drawInSoftware = software;
        if (options.drawInSoftware)
            yLog() << "web view: pages are drawn in software";
        options.scriptMegabytes = scriptMegabytes;
        options.processMegabytes = processMegabytes();
        options.engineLog = lcYarro().isDebugEnabled();
        options.processOutput = [](const QByteArray& line) {
            qCInfo(lcWebEngineProcess).noquote() << QString::fromUtf8(line);
        };
        e->prepare(options);
    }
    return e;
}

WebNavigationType navigationTypeFor(WebEngineNavigation kind)
{
    switch (kind) {
    case WebEngineNavigation::LinkClicked:
        return WebNavigationType::LinkClicked;
    case WebEngineNavigation::FormSubmitted:
        return WebNavigationType::FormSubmitted;
    case WebEngineNavigation::BackForward:
        return WebNavigationType::BackForward;
    case WebEngineNavigation::Reload:
        return WebNavigationType::Reload;
    default:
        return WebNavigationType::Other;
    }
}

// The program's own HTML is shown from a "data:" address the engine makes for it.
bool isInlinePage(const QUrl& url)
{
    return url.scheme().compare("data", Qt::CaseInsensitive) == 0;
}

constexpr qsizetype refusedKept = 16;
}

WebView::WebView(QWidget* parent)
    : View(parent)
{
    setUp();
}

WebView::WebView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    setUp();
}

WebView::~WebView()
{
    // The page goes first, while this object can still hear it; it reports nothing once gone.
    m_page.reset();
}

void WebView::prepareProcess()
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void WebView::setUp()
{
    if (WebEngine* e = engine()) {
        m_page.reset(e->createPage(this, this));
        QWidget* content = m_page->widget();
        content->setGeometry(rect());
        content->show();
    }
}

void WebView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    if (m_page)
        m_page->widget()->setGeometry(rect());
    layoutEndedNotice();
}

void WebView::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    // The window's scale changes with its size: watched from the window this view is shown in.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    followPixelRatio();
}

bool WebView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        followPixelRatio();
    return View::eventFilter(watched, event);
}

void WebView::followPixelRatio()
{
    const qreal ratio = devicePixelRatioF();
    if (qFuzzyCompare(ratio, m_pixelRatio))
        return;
    const bool changed = m_pixelRatio > 0;
    m_pixelRatio = ratio;
    if (changed && m_page)
        m_page->pixelRatioChanged();
}

void WebView::loadRequest(const QUrl& url)
{
    if (!m_page) {
        failLater(WebError{WebError::Unknown, 0, "no web engine"});
        return;
    }
    if (!WebUrlPolicy::allowsPage(url, Resources::directory())) {
        yLog() << "web view: refused an address of scheme" << url.scheme();
        failLater(WebError{WebError::UnsupportedURL, 0, "address refused"});
        return;
    }
    hideEndedNotice();
    m_page->load(url);
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseUrl)
{
    if (!m_page) {
        failLater(WebError{WebError::Unknown, 0, "no web engine"});
        return;
    }
    hideEndedNotice();
    m_page->loadHtml(html, baseUrl);
}

void WebView::loadBundledFile(const QString& relativePath)
{
    const QString path = Resources::path(relativePath);
    if (path.isEmpty()) {
        failLater(WebError{WebError::UnsupportedURL, 0, "no such bundled file"});
        return;
    }
    loadRequest(QUrl::fromLocalFile(path));
}

void WebView::stopLoading()
{
    // Stopping the engine while it asks about a navigation would cancel that navigation too.
    if (m_deciding) {
        m_stopAfterDecision = true;
        return;
    }
    if (m_page)
        m_page->stop();
}

void WebView::reload()
{
    if (m_page)
        m_page->reload();
}

bool WebView::canGoBack() const
{
    return m_page && m_page->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_page && m_page->canGoForward();
}

void WebView::goBack()
{
    if (m_page)
        m_page->goBack();
}

void WebView::goForward()
{
    if (m_page)
        m_page->goForward();
}

QUrl WebView::url() const
{
    return m_page ? m_page->url() : QUrl();
}

QString WebView::title() const
{
    return m_page ? m_page->title() : QString();
}

void WebView::setPageBackgroundColor(const QColor& color)
{
    if (m_page)
        m_page->setBackgroundColor(color);
}

QWidget* WebView::contentWidget() const
{
    return m_page ? m_page->widget() : nullptr;
}

qint64 WebView::renderProcessId() const
{
    return m_page ? m_page->renderProcessId() : 0;
}

void WebView::clearCache()
{
    if (ModuleLoader::isLoaded(engineModule))
        if (WebEngine* e = engine())
            e->clearHttpCache();
}

bool WebView::acceptNavigation(const QUrl& url, WebEngineNavigation kind, bool mainFrame)
{
    const bool ownHtml = kind == WebEngineNavigation::Program && isInlinePage(url);
    if (!ownHtml && !WebUrlPolicy::allowsPage(url, Resources::directory())) {
        yLog() << "web view: refused a navigation to an address of scheme" << url.scheme();
        refuse(url);
        return false;
    }
    if (!m_delegate)
        return true;
    m_deciding = true;
    m_stopAfterDecision = false;
    const bool accepted = m_delegate->shouldStartLoadWithRequest(this, WebRequest{url, mainFrame},
                                                                 navigationTypeFor(kind));
    m_deciding = false;
    // A new page replaces whatever was loading; otherwise the stop is carried out now.
    if (m_stopAfterDecision && !(accepted && mainFrame))
        QMetaObject::invokeMethod(this, [this] { stopLoading(); }, Qt::QueuedConnection);
    m_stopAfterDecision = false;
    if (!accepted)
        refuse(url);
    else if (mainFrame && kind != WebEngineNavigation::Redirect)
        m_startUntold = true;
    return accepted;
}

bool WebView::acceptResource(const QUrl& url)
{
    return WebUrlPolicy::allowsResource(url, Resources::directory());
}

void WebView::loadStarted(const QUrl& url)
{
    // An address the web view does not show can be reported as started before it is refused
    // (addresses that would go to another program).
    if (!isInlinePage(url) && !WebUrlPolicy::allowsPage(url, Resources::directory()))
        refuse(url);
    if (isRefused(url, false))
        return;
    reportStart();
}

void WebView::reportStart()
{
    m_startUntold = false;
    m_loading = true;
    hideEndedNotice();
    if (m_delegate)
        m_delegate->webViewDidStartLoad(this);
}

void WebView::loadFinished(const QUrl& url)
{
    if (isRefused(url, true))
        return;
    // The engine tells no start for a page that replaces a load still under way (it reports
    // that one's start and the new page's end), nor when it reports the start under the address
    // of a refused navigation still pending: the delegate hears of the start all the same,
    // before the end.
    if (m_startUntold)
        reportStart();
    m_loading = false;
    if (m_delegate)
        m_delegate->webViewDidFinishLoad(this);
}

void WebView::loadStopped(const QUrl& url)
{
    if (isRefused(url, true))
        return;
    fail(WebError{WebError::Cancelled, 0, "stopped"});
}

void WebView::loadFailed(const QUrl& url, int engineCode, bool httpStatus, const QString& text)
{
    if (isRefused(url, true))
        return;
    // A page the server sent with an error status is a page all the same.
    if (httpStatus) {
        loadFinished(url);
        return;
    }
    fail(WebError{WebError::codeForEngineError(engineCode), engineCode, text});
}

void WebView::renderProcessEnded(const QUrl& url)
{
    yLog() << "web view: the page's renderer ended:"
           << Log::excerpt(url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString());
    showEndedNotice();
    fail(WebError{WebError::Unknown, 0, "the page stopped"});
}

void WebView::showEndedNotice()
{
    if (!m_endedNotice) {
        m_endedNotice = new View(this);
        m_endedNotice->setObjectName(QStringLiteral("webEndedNotice"));
        m_endedNotice->setBackgroundColor(Qt::white);
        m_endedText = new Label(m_endedNotice);
        m_endedText->setFont(Label::systemFont(15));
        m_endedText->setTextColor(QColor(90, 90, 90));
        m_endedText->setTextAlignment(Qt::AlignHCenter);
        m_endedText->setText(QStringLiteral("网页已停止运行"));
        m_endedReload = new Button(m_endedNotice);
        m_endedReload->setObjectName(QStringLiteral("webEndedReload"));
        m_endedReload->setTitleFont(Label::systemFont(15));
        m_endedReload->setTitle(QStringLiteral("重新加载"));
        m_endedReload->setTitleColor(QColor(0, 122, 255));
        m_endedReload->setTapAction([this] { reload(); });
    }
    layoutEndedNotice();
    m_endedNotice->show();
    m_endedNotice->raise();
}

void WebView::hideEndedNotice()
{
    if (m_endedNotice)
        m_endedNotice->hide();
}

void WebView::layoutEndedNotice()
{
    if (!m_endedNotice)
        return;
    const double w = width();
    const double h = height();
    m_endedNotice->setFrame(QRectF(0, 0, w, h));
    m_endedText->setFrame(QRectF(10, h / 2 - 30, std::max(0.0, w - 20), 22));
    m_endedReload->setGeometry(QRectF(w / 2 - 60, h / 2, 120, 36).toRect());
}

void WebView::consoleMessage(const QString& message, const QString& source, int line)
{
    // The script's address without its query, which can carry what the page was opened with.
    yLog() << "web view: page console:" << Log::excerpt(message) << "(at"
           << Log::excerpt(QUrl(source).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString())
           << QStringLiteral("line %1)").arg(line);
}

void WebView::refuse(const QUrl& url)
{
    if (m_refused.contains(url))
        return;
    m_refused.append(url);
    if (m_refused.size() > refusedKept)
        m_refused.removeFirst();
}

bool WebView::isRefused(const QUrl& url, bool ending)
{
    const qsizetype at = m_refused.indexOf(url);
    if (at < 0)
        return false;
    if (ending)
        m_refused.removeAt(at);
    return true;
}

void WebView::failLater(const WebError& error)
{
    QMetaObject::invokeMethod(this, [this, error] { fail(error); }, Qt::QueuedConnection);
}

void WebView::fail(const WebError& error)
{
    m_loading = false;
    if (m_delegate)
        m_delegate->didFailLoadWithError(this, error);
}
