/*
 * Keeps one browser profile for the whole process, made on first use and held in memory only, with
 * script windows, clipboard, plugins, the PDF viewer, screen capture and similar page abilities
 * turned off. Every page view is made on it. The profile is deleted by a clean-up routine
 * registered as it is made.
 */
#include "WebEngineModule.h"

#include "EnginePageView.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {
// Null until profile() first runs, and again once the clean-up routine has deleted it.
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
    // Cache and cookies are held in memory alone, like the rest of a profile with no storage name.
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
    // Added only once the profile exists, so it follows any routine the engine added earlier and
    // runs ahead of it.
    qAddPostRoutine(deleteSharedProfile);
    return sharedProfile;
}

WebPageEngine* WebEngineModule::createPage(WebPageClient* client, QWidget* parent)
{
    return new EnginePageView(profile(), client, parent);
}

void WebEngineModule::clearHttpCache()
{
    // Does nothing before the first profile() call, since no cache exists yet.
    if (sharedProfile)
        sharedProfile->clearHttpCache();
}
