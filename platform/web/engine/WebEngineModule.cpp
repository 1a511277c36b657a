#include "web/engine/WebEngineModule.h"

#include "web/engine/EngineMemoryBound.h"
#include "web/engine/EnginePageView.h"
#include "web/engine/ProcessOutput.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {
// The module's warnings are the program's own (the module carries none of its code).
Q_LOGGING_CATEGORY(lcWebModule, "yarro", QtInfoMsg)

QWebEngineProfile* sharedProfile = nullptr;
EngineMemoryBound* memoryBound = nullptr;

// The profile must end before the engine does, which ends in one of the application's clean-up
// routines; routines added later run first.
void deleteSharedProfile()
{
    delete memoryBound;
    memoryBound = nullptr;
    delete sharedProfile;
    sharedProfile = nullptr;
}

constexpr qint64 megabyte = 1024 * 1024;
}

WebEngineModule::WebEngineModule() = default;

WebEngineModule::~WebEngineModule() = default;

QWebEngineProfile* WebEngineModule::profile()
{
    if (sharedProfile)
        return sharedProfile;
    const QString engineProgram = ProcessOutput::engineProgram();
    applyOptions();
    if (m_options.processMegabytes > 0 && !EngineMemoryBound::canFindProcesses()) {
        qCWarning(lcWebModule, "web engine: this system does not list the processes a process started "
                               "(/proc/PID/task/TID/children): what web pages hold is bounded only for their scripts");
    } else if (m_options.processMegabytes > 0) {
        const qint64 bound = m_options.processMegabytes * megabyte;
        memoryBound = new EngineMemoryBound(bound, engineProgram, [bound](const EngineMemoryBound::Stop& stop) {
            qCDebug(lcWebModule).noquote()
                << QStringLiteral("web engine: its processes held %1 MB (%4 MB of them in the program), past "
                                  "their bound of %2 MB: the renderer holding %3 MB was ended")
                       .arg(stop.totalBytes / megabyte)
                       .arg(bound / megabyte)
                       .arg(stop.rendererBytes / megabyte)
                       .arg(stop.programBytes / megabyte);
        });
    }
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

void WebEngineModule::prepare(const WebEngineOptions& options)
{
    if (!sharedProfile)
        m_options = options;
}

void WebEngineModule::applyOptions()
{
    // The engine reads all of this when its first profile is made.
    // Drawn in software, it draws pages in the renderer process and hands the window finished
    // pictures, with no OpenGL.
    if (m_options.drawInSoftware && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
        && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    // The engine's switches, before the ones of the environment, which may override them.
    QByteArrayList flags;
    if (m_options.scriptMegabytes > 0)
        flags << "--js-flags=--max-old-space-size=" + QByteArray::number(m_options.scriptMegabytes);
    if (!m_options.engineLog)
        flags << "--log-level=3";
    const QByteArray chosen = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    if (!chosen.isEmpty())
        flags << chosen;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' '));

    if (m_options.processOutput && !ProcessOutput::take(m_options.processOutput))
        qCWarning(lcWebModule, "web engine: its helper program could not be started; its processes write to "
                               "standard error");
}

WebPageEngine* WebEngineModule::createPage(WebPageClient* client, QWidget* parent)
{
    // What the program holds before the page (before the engine starts, for the first page).
    const qint64 level = EngineMemoryBound::programResident();
    auto* page = new EnginePageView(profile(), client, parent);
    if (memoryBound) {
        memoryBound->pageOpened(level);
        // The bound ends with the application's clean-up routines, pages may end after it.
        connect(page, &QObject::destroyed, [] {
            if (memoryBound)
                memoryBound->pageClosed();
        });
    }
    return page;
}

void WebEngineModule::clearHttpCache()
{
    if (sharedProfile)
        sharedProfile->clearHttpCache();
}
