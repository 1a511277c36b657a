/*
 * A web page that asks its client whether each navigation may go ahead, with the engine's
 * navigation types mapped onto the program's own. It refuses every feature permission,
 * full-screen, protocol-handler, new-window and file-chooser request by itself. Without a client,
 * every navigation is refused.
 */
#include "EnginePage.h"

#include "WebEngineInterface.h"

#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

namespace {
// Typed navigations count as the program's own; any type not listed maps to Other.
WebEngineNavigation navigationKind(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeTyped:
        return WebEngineNavigation::Program;
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebEngineNavigation::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return WebEngineNavigation::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebEngineNavigation::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return WebEngineNavigation::Reload;
    case QWebEnginePage::NavigationTypeRedirect:
        return WebEngineNavigation::Redirect;
    default:
        return WebEngineNavigation::Other;
    }
}
}

EnginePage::EnginePage(QWebEngineProfile* profile, WebPageClient* client, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_client(client)
{
    // Every feature the page asks for is denied as soon as it is asked.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

EnginePage::~EnginePage() = default;

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // A null client refuses. Otherwise the client decides, and isMainFrame tells a frame's
    // navigation from the page's own.
    return m_client && m_client->acceptNavigation(url, navigationKind(type), isMainFrame);
}

// With no page returned, a request to open a window opens nothing.
QWebEnginePage* EnginePage::createWindow(WebWindowType)
{
    return nullptr;
}

QStringList EnginePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    return {};
}
