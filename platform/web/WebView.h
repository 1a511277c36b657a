#pragma once

#include "views/View.h"
#include "web/WebEngineInterface.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <memory>

struct WebError;
class Button;
class Label;
class WebViewDelegate;

// A view that shows web pages through the browser engine, which is loaded the first time a web
// view is made (a program that never opens a page never maps it).
//
// It shows http and https pages and the program's bundled files, and nothing else: any other
// address (another file, "javascript:", a custom scheme that would start another program) is
// refused before anything is fetched, and pages cannot read files outside the bundle. Pop-up
// windows, file choosers, permission requests (camera, microphone, location, notifications, the
// pointer), reading and writing the clipboard and full-screen requests are refused; script boxes
// (alert, confirm, prompt) open nothing and answer at once as if dismissed, and a page that asks
// to be kept is left. The pages get no bridge into the program. Cookies and the cache live in memory for the life of the
// process; nothing of the web is written to disk. Deleting the view ends its page at once
// (sound and scripts included). What a page writes to its console is a debug line of the
// program's, cut like any outside text (Log::excerpt), never a warning.
//
// A page's scripts may take only so much memory (WebView.cpp, scriptMegabytes), and the engine's
// processes together only so much resident memory, whatever holds it, with what the program itself
// takes while pages are open (the setting "WebMemoryMegabytes"): past it the renderer holding the
// most (the busiest, for what the program took) is ended. A page whose renderer
// ends while it shows (past either bound, a crash, a kill) fails like a load does
// (WebError::Unknown), and the view shows that the page stopped, with a button that loads it
// again. What the engine and its processes write shows only with the program's debug lines
// (category "webengine"), cut like any outside text.
//
// Where the display has no usable graphics processor (software OpenGL, or none) the engine draws
// its pages in software; the setting "WebDrawing" ("gpu" or "software") chooses otherwise. Pages
// are drawn at the window's pixel size, again when the window's scale changes.
class WebView : public View, private WebPageClient
{
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    explicit WebView(const QRectF& frame, QWidget* parent = nullptr);
    ~WebView() override;

    // What the engine needs of the process; call before the QApplication is made. When run as
    // root, it turns the engine's sandbox off (the engine refuses to start otherwise). The OpenGL
    // contexts the engine shares are made with the first page, where it draws on the GPU.
    static void prepareProcess();

    // Not owned; may be null.
    void setDelegate(WebViewDelegate* delegate) { m_delegate = delegate; }
    WebViewDelegate* delegate() const { return m_delegate; }

    // Loads url. An address the web view does not show fails (UnsupportedURL) on a later turn of
    // the event loop, without a start.
    void loadRequest(const QUrl& url);
    // Shows html; relative addresses in it resolve against baseUrl.
    void loadHTMLString(const QString& html, const QUrl& baseUrl = {});
    // Loads the bundled file at relativePath of the program's resources; a missing file fails
    // like a refused address.
    void loadBundledFile(const QString& relativePath);
    // Stops the load under way. Called while the delegate decides on a navigation, it stops what
    // was loading before; the navigation itself goes ahead when the delegate accepts it.
    void stopLoading();
    // Loads the current page again.
    void reload();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    // A load of the page has started and not yet ended.
    bool isLoading() const { return m_loading; }

    // The page shown (or being loaded), and its title.
    QUrl url() const;
    QString title() const;

    // The colour drawn where the page draws nothing (transparent: this view's parent shows).
    void setPageBackgroundColor(const QColor& color);

    // Whether the engine could be loaded; without it every load fails.
    bool hasEngine() const { return m_page != nullptr; }
    // The engine's widget, which takes the mouse and keys (null without an engine).
    QWidget* contentWidget() const;
    // The process that renders the page (0 when none).
    qint64 renderProcessId() const;
    // What the view shows over a page whose renderer ended (null until one has): the words and
    // the button that loads the page again. Hidden once a load starts.
    QWidget* endedNotice() const { return m_endedNotice; }
    Label* endedTextLabel() const { return m_endedText; }
    Button* endedReloadButton() const { return m_endedReload; }

    // Forgets every cached web response of the process (nothing when no page was ever opened).
    static void clearCache();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool acceptNavigation(const QUrl& url, WebEngineNavigation kind, bool mainFrame) override;
    bool acceptResource(const QUrl& url) override;
    void loadStarted(const QUrl& url) override;
    void loadFinished(const QUrl& url) override;
    void loadStopped(const QUrl& url) override;
    void loadFailed(const QUrl& url, int engineCode, bool httpStatus, const QString& text) override;
    void renderProcessEnded(const QUrl& url) override;
    void consoleMessage(const QString& message, const QString& source, int line) override;

    void setUp();
    // Tells the delegate that a load started.
    void reportStart();
    // Has the page drawn again when the window's scale (device pixels per point) has changed.
    void followPixelRatio();
    void refuse(const QUrl& url);
    // Whether url belongs to a refused navigation; takes it off the list when ending is set.
    bool isRefused(const QUrl& url, bool ending);
    void failLater(const WebError& error);
    void fail(const WebError& error);
    void showEndedNotice();
    void hideEndedNotice();
    void layoutEndedNotice();

    WebViewDelegate* m_delegate = nullptr;
    std::unique_ptr<WebPageEngine> m_page;
    bool m_loading = false;
    // A main-frame navigation was accepted and its start not told yet.
    bool m_startUntold = false;
    bool m_deciding = false;
    bool m_stopAfterDecision = false;
    // Navigations refused lately: the engine still reports their start and end.
    QList<QUrl> m_refused;
    QPointer<QWidget> m_watchedWindow;
    qreal m_pixelRatio = 0;
    View* m_endedNotice = nullptr;
    Label* m_endedText = nullptr;
    Button* m_endedReload = nullptr;
};
