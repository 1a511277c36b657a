#include "web/engine/EnginePage.h"

#include "web/WebEngineInterface.h"

#include <QCoreApplication>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

namespace {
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

// The engine asks whether to leave a page that wants to be kept (beforeunload) as a confirm()
// with this text of its own.
QString leaveQuestion()
{
    return QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}
}

EnginePage::EnginePage(QWebEngineProfile* profile, WebPageClient* client, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_client(client)
{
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
    return m_client && m_client->acceptNavigation(url, navigationKind(type), isMainFrame);
}

QWebEnginePage* EnginePage::createWindow(WebWindowType)
{
    return nullptr;
}

QStringList EnginePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    return {};
}

// The engine's own boxes would be modal to the whole program, and a page could open them one
// after another for ever; pages come over plain HTTP. Each call returns at once instead.
void EnginePage::javaScriptAlert(const QUrl&, const QString&)
{
}

bool EnginePage::javaScriptConfirm(const QUrl&, const QString& message)
{
    // Cancelled, except that a page asking to be kept is left: it cannot hold the view.
    return message == leaveQuestion();
}

bool EnginePage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

// The engine's own handler would write the page's text to standard error as the program's
// warnings, whatever its size and whatever it holds.
void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int lineNumber,
                                          const QString& sourceID)
{
    if (m_client)
        m_client->consoleMessage(message, sourceID, lineNumber);
}
