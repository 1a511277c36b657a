#include "web/engine/WebEngineModule.h"

#include "web/engine/EnginePageView.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {
QWebEngineProfile* sharedProfile = nullptr;

// The profile must end before the engine does, which ends in one of the application's clean-up
// routines; routines added later run first.
void deleteSharedProfile()
{
    delete sharedProfile;
    sharedProfile = nullptr;
}
}

WebEngineModule::WebEngineModule() = default;

WebEngineModule::~WebEngineModule() = default;

QWebEngineProfile* WebEngineModule::profile()
{
    if (sharedProfile)
        return sharedProfile;
    // No storage name: nothing is written to disk.
    sharedProfile = new QWebEngineProfile;
    sharedProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    sharedProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    sharedProfile->setSpellCheckEnabled(false);
    QWebEngineSettings* settings = sharedProfile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    qAddPostRoutine(deleteSharedProfile);
    return sharedProfile;
}

void WebEngineModule::drawInSoftware()
{
    // The engine reads the scene graph's choice when its first profile is made: then it draws
    // pages in the renderer process and hands the window finished pictures, with no OpenGL.
    if (sharedProfile || !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

WebPageEngine* WebEngineModule::createPage(WebPageClient* client, QWidget* parent)
{
    return new EnginePageView(profile(), client, parent);
}

void WebEngineModule::clearHttpCache()
{
    if (sharedProfile)
        sharedProfile->clearHttpCache();
}
