#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// What WebView and the browser engine say to each other. The engine (Qt WebEngine) lives in the
// module "webengine", loaded the first time a page opens; this header is all the two share, so
// the module carries no copy of the program's own code or state. Everything runs on the main
// thread.

// How a navigation the engine asks about came about.
enum class WebEngineNavigation {
    Program,      // the program's own load (load, loadHtml, reload of a program load)
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    Redirect,
    Other,        // script, meta refresh and the like
};

// Implemented by the web view: the engine asks it and tells it.
class WebPageClient
{
public:
    virtual ~WebPageClient() = default;

    // Whether the frame may go to url; nothing has been fetched yet.
    virtual bool acceptNavigation(const QUrl& url, WebEngineNavigation kind, bool mainFrame) = 0;
    // Whether a page may fetch or use url for its content (images, scripts, frames' documents,
    // requests made by scripts).
    virtual bool acceptResource(const QUrl& url) = 0;

    // The main frame's loads: each started load ends in exactly one of finished, stopped
    // (stopped or replaced by another load) or failed (engineCode: the engine's network error,
    // a negative number; or an HTTP status when httpStatus is set).
    virtual void loadStarted(const QUrl& url) = 0;
    virtual void loadFinished(const QUrl& url) = 0;
    virtual void loadStopped(const QUrl& url) = 0;
    virtual void loadFailed(const QUrl& url, int engineCode, bool httpStatus, const QString& text) = 0;

    // The process that rendered the page ended while the page was shown (it ran out of memory,
    // crashed or was killed): the page shows nothing until it is loaded again. A load under way
    // then ends here, with no other report.
    virtual void renderProcessEnded(const QUrl& url) = 0;

    // A line a page's script wrote to its console (console.log, console.error, ...), at line of
    // the script at source; message and source are the page's own text, of any size or content.
    virtual void consoleMessage(const QString& message, const QString& source, int line) = 0;
};

// One page of the engine, shown in its widget.
class WebPageEngine
{
public:
    // Deleting the page ends it at once: loads stop, sound and scripts end, no call reaches the
    // client any more.
    virtual ~WebPageEngine() = default;

    virtual QWidget* widget() = 0;

    virtual void load(const QUrl& url) = 0;
    virtual void loadHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;

    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // Drawn where the page draws nothing; transparent lets the widget's parent show through.
    virtual void setBackgroundColor(const QColor& color) = 0;
    // The process that renders the page (0 while there is none).
    virtual qint64 renderProcessId() const = 0;
    // The widget's device pixels per point changed while its size in points stayed (the window's
    // scale changed): the page is drawn again at its new size in pixels.
    virtual void pixelRatioChanged() = 0;
};

// How the engine runs its pages; given before the first page, later it changes nothing.
struct WebEngineOptions
{
    // Pages are drawn on the processor alone, not on the graphics processor (for a display
    // without a usable one). A choice the user made in the environment (QT_QUICK_BACKEND) stands.
    bool drawInSoftware = false;
    // The most memory the scripts of a page may take, in megabytes (0: the engine's own limit).
    // A page that wants more ends: its renderer stops and its client hears renderProcessEnded.
    int scriptMegabytes = 0;
    // The most memory the engine's processes (the pages' renderers and the processes that start
    // them) may keep resident together, with what this process takes while pages are open, in
    // megabytes, whatever holds it (0: no bound). Past it the renderer that holds the most (the
    // busiest, for what this process took) ends, and its pages' clients hear renderProcessEnded.
    int processMegabytes = 0;
    // The engine's own log lines past its fatal errors.
    bool engineLog = false;
    // Where what the engine's other processes (its renderers) write to their standard output and
    // error goes, a line at a time (without its line break), on a thread of the module's; unset,
    // it goes to this process's standard error as it comes.
    std::function<void(const QByteArray& line)> processOutput;
};

// The root object of the module.
class WebEngine
{
public:
    virtual ~WebEngine() = default;

    virtual void prepare(const WebEngineOptions& options) = 0;
    // A new page in parent, reporting to client (which must outlive it).
    virtual WebPageEngine* createPage(WebPageClient* client, QWidget* parent) = 0;
    // Forgets every cached response.
    virtual void clearHttpCache() = 0;
};

#define YarroWebEngine_iid "yarro.WebEngine/5"
Q_DECLARE_INTERFACE(WebEngine, YarroWebEngine_iid)
