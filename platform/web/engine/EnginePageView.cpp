#include "web/engine/EnginePageView.h"

#include "web/engine/EnginePage.h"
#include "web/engine/ResourceGuard.h"

#include <QChildEvent>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

EnginePageView::EnginePageView(QWebEngineProfile* profile, WebPageClient* client, QWidget* parent)
    : m_page(new EnginePage(profile, client))
    , m_view(new QWebEngineView(parent))
{
    m_page->setUrlRequestInterceptor(new ResourceGuard(m_page, this));
    m_view->setPage(m_page);
    // The widget that shows the page's picture comes with the page's first renderer.
    m_view->installEventFilter(this);
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        WebPageClient* client = m_page->client();
        if (!client)
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            m_rendererEnded = false;
            client->loadStarted(info.url());
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            client->loadFinished(info.url());
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A load under way when the renderer ended ends with it, already reported.
            if (m_rendererEnded)
                break;
            if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
                client->loadStopped(info.url());
            else
                client->loadFailed(info.url(), info.errorCode(),
                                   info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain,
                                   info.errorString());
            break;
        }
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                WebPageClient* client = m_page->client();
                if (!client || status == QWebEnginePage::NormalTerminationStatus)
                    return;
                m_rendererEnded = true;
                client->renderProcessEnded(m_page->url());
            });
}

EnginePageView::~EnginePageView()
{
    m_page->detach();
    disconnect(m_page, nullptr, this, nullptr);
    // The view lets go of the page, then the page (and with it its renderer and sound) ends.
    delete m_view;
    delete m_page;
}

QWidget* EnginePageView::widget()
{
    return m_view;
}

void EnginePageView::load(const QUrl& url)
{
    m_page->load(url);
}

void EnginePageView::loadHtml(const QString& html, const QUrl& baseUrl)
{
    m_page->setHtml(html, baseUrl);
}

void EnginePageView::stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

void EnginePageView::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

bool EnginePageView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

bool EnginePageView::canGoForward() const
{
    return m_page->history()->canGoForward();
}

void EnginePageView::goBack()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void EnginePageView::goForward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}

QUrl EnginePageView::url() const
{
    return m_page->url();
}

QString EnginePageView::title() const
{
    return m_page->title();
}

void EnginePageView::setBackgroundColor(const QColor& color)
{
    m_page->setBackgroundColor(color);
}

qint64 EnginePageView::renderProcessId() const
{
    return m_page->renderProcessPid();
}

bool EnginePageView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::ChildPolished) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        // At a scale of a fraction of a pixel per point (a maximized window), the widget that shows
        // the page's picture paints it a few pixels short of its right edge, and what was painted
        // there before (another screen) would show: the widgets under it are painted first.
        if (child->isWidgetType() && child->inherits("QQuickWidget"))
            static_cast<QWidget*>(child)->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    return QObject::eventFilter(watched, event);
}

void EnginePageView::pixelRatioChanged()
{
    // The engine takes the screen's pixel ratio again only when its view changes size; the view
    // is made a pixel wider and given its size back.
    const QSize size = m_view->size();
    m_view->resize(size + QSize(1, 0));
    m_view->resize(size);
}
