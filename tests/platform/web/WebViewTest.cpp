#include "web/WebView.h"

#include "FakePeer.h"
#include "LogCapture.h"
#include "ProcessMemory.h"
#include "ResourcesAt.h"
#include "TestWait.h"
#include "TestWeb.h"
#include "WebProcessPeaks.h"
#include "YarroTest.h"
#include "base/Log.h"
#include "base/ModuleLoader.h"
#include "views/Button.h"
#include "views/Label.h"
#include "web/WebError.h"
#include "web/WebViewDelegate.h"
#include "window/Window.h"
#include "TestWidgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include <signal.h>

namespace {
// Writes every call it hears as a line: "ask <path> <type>", "start", "finish", "fail <code>".
class WebViewRecorder : public WebViewDelegate
{
public:
    bool shouldStartLoadWithRequest(WebView* webView, const WebRequest& request,
                                    WebNavigationType navigationType) override
    {
        const QString where = request.url.scheme() == "data" ? "data" : request.url.path();
        events << QString("ask %1 %2").arg(where).arg(int(navigationType));
        return decide ? decide(webView, request) : true;
    }
    void webViewDidStartLoad(WebView*) override { events << "start"; }
    void webViewDidFinishLoad(WebView*) override { events << "finish"; }
    void didFailLoadWithError(WebView*, const WebError& error) override
    {
        events << QString("fail %1").arg(error.code);
        lastError = error;
    }

    QStringList events;
    WebError lastError;
    std::function<bool(WebView*, const WebRequest&)> decide;
};

// Takes the addresses the system would hand to other programs.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Closes every box that opens modal to the program and keeps its title, so that a test that
// meets one ends all the same.
class ModalBoxCatcher : public QObject
{
    Q_OBJECT
public:
    ModalBoxCatcher()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                titles << box->windowTitle();
                box->close();
            }
        });
        m_poll.start(20);
    }

    // For a failure message: how many boxes opened, and the first one's title.
    std::string summary() const
    {
        return titles.isEmpty() ? std::string("no box")
                                : QString("%1 boxes, the first \"%2\"").arg(titles.size()).arg(titles.first()).toStdString();
    }

    QStringList titles;

private:
    QTimer m_poll;
};

// A page that fills the view with one link; a tap on it also sets the title to "tapped".
QByteArray linkPage(const QString& title, const QString& href)
{
    return QString("<html><head><title>%1</title></head>"
                   "<body style='margin:0'><a href='%2' onclick=\"document.title='tapped'\" "
                   "style='display:block;width:100%;height:100vh;background:#36c'>go</a></body></html>")
        .arg(title, href)
        .toUtf8();
}

// The highest resident memory of a process so far, in MB (0 once it is gone).
double peakMegabytesOf(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

int linkType = int(WebNavigationType::LinkClicked);
int otherType = int(WebNavigationType::Other);

class WebViewTest : public YarroTest
{
protected:
    WebView* makeView()
    {
        auto* view = new WebView(QRectF(0, 0, 400, 300), window());
        view->setDelegate(&delegate);
        view->show();
        return view;
    }

    bool waitForEvent(const QString& event, int count = 1)
    {
        return waitUntil([&] { return delegate.events.count(event) >= count; }, webWaitMs);
    }

    WebViewRecorder delegate;
    FakePeer peer;
};

TEST_F(WebViewTest, TheEngineIsMappedOnlyOnceAPageOpens)
{
    if (ModuleLoader::isLoaded("webengine"))
        GTEST_SKIP() << "an earlier test of this process opened a page";
    EXPECT_FALSE(engineMapped());
    WebView* view = makeView();
    ASSERT_TRUE(view->hasEngine());
    EXPECT_TRUE(engineMapped());
}

TEST_F(WebViewTest, APageLoadsWithItsDelegateAskedThenToldOfStartAndFinish)
{
    peer.on("/a", Reply::html(linkPage("Page A", "/b")));
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/a")));
    ASSERT_TRUE(waitForEvent("finish"));
    EXPECT_EQ(delegate.events, QStringList({QString("ask /a %1").arg(otherType), "start", "finish"}));
    EXPECT_EQ(view->url(), QUrl(peer.url("/a")));
    EXPECT_EQ(view->title(), "Page A");
    EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewTest, LinksBackAndReload)
{
    peer.on("/a", Reply::html(linkPage("Page A", "/b")));
    peer.on("/b", Reply::html(linkPage("Page B", "/a")));
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/a")));
    ASSERT_TRUE(waitForEvent("finish"));
    EXPECT_FALSE(view->canGoBack());

    ASSERT_TRUE(clickUntilLeaving(view));
    ASSERT_TRUE(waitForEvent("finish", 2));
    EXPECT_TRUE(delegate.events.contains(QString("ask /b %1").arg(linkType)));
    EXPECT_EQ(view->title(), "Page B");
    ASSERT_TRUE(view->canGoBack());

    view->goBack();
    ASSERT_TRUE(waitForEvent("finish", 3));
    EXPECT_EQ(view->url(), QUrl(peer.url("/a")));

    const qsizetype before = peer.requestsTo("/a").size();
    view->reload();
    ASSERT_TRUE(waitForEvent("finish", 4));
    EXPECT_EQ(peer.requestsTo("/a").size(), before + 1);
    EXPECT_EQ(view->url(), QUrl(peer.url("/a")));
}

TEST_F(WebViewTest, ADelegateThatSaysNoLeavesThePageAsItIs)
{
    peer.on("/a", Reply::html(linkPage("Page A", "/b")));
    peer.on("/b", Reply::html(linkPage("Page B", "/a")));
    delegate.decide = [](WebView*, const WebRequest& request) { return request.url.path() != "/b"; };
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/a")));
    ASSERT_TRUE(waitForEvent("finish"));

    const QString asked = QString("ask /b %1").arg(linkType);
    ASSERT_TRUE(tapUntil(view, [&] { return delegate.events.contains(asked); }))
        << delegate.events.join(", ").toStdString();
    flushWebEvents();
    EXPECT_EQ(delegate.events.last(), asked) << delegate.events.join(", ").toStdString();
    EXPECT_TRUE(peer.requestsTo("/b").isEmpty());
    EXPECT_EQ(view->url(), QUrl(peer.url("/a")));
    EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewTest, StoppingWhileDecidingStillLetsTheAcceptedNavigationLoad)
{
    peer.on("/a", Reply::html(linkPage("Page A", "/b")));
    peer.on("/b", Reply::html(linkPage("Page B", "/a")));
    delegate.decide = [](WebView* webView, const WebRequest& request) {
        if (request.url.path() == "/b")
            webView->stopLoading();
        return true;
    };
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/a")));
    ASSERT_TRUE(waitForEvent("finish"));
    ASSERT_TRUE(clickUntilLeaving(view));
    ASSERT_TRUE(waitUntil([&] { return view->title() == "Page B" && !view->isLoading(); }, webWaitMs));
    EXPECT_EQ(view->url(), QUrl(peer.url("/b")));
}

// Addresses outside http, https and the bundle, reached by a link (a user's tap) or by a script:
// nothing is asked, started, fetched or handed to another program, and the page stays.
TEST_F(WebViewTest, OtherAddressesAreRefusedWhetherTappedOrScripted)
{
    UrlCatcher catcher;
    for (const char* scheme : {"yarroapp", "mailto", "tel", "ftp"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret.html"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<title>secret</title>");
    secret.close();
    const QString fileUrl = QUrl::fromLocalFile(secret.fileName()).toString();

    const QStringList targets{"yarroapp://open?x=1", "mailto:someone@example.com", "tel:10086",
                              "ftp://127.0.0.1/x", fileUrl};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        delegate.events.clear();
        peer.on("/tap", Reply::html(linkPage("Tap", target)));
        peer.on("/script", Reply::html(QString("<title>Script</title><script>onload=function(){"
                                               "setTimeout(function(){location.href='%1';},50);};"
                                               "</script>").arg(target).toUtf8()));
        WebView* view = makeView();

        view->loadRequest(QUrl(peer.url("/tap")));
        ASSERT_TRUE(waitForEvent("finish"));
        ASSERT_TRUE(tapUntil(view, [&] { return view->title() == "tapped"; }));
        flushWebEvents(2000);
        view->loadRequest(QUrl(peer.url("/script")));
        ASSERT_TRUE(waitForEvent("finish", 2)) << delegate.events.join(", ").toStdString();
        flushWebEvents();

        EXPECT_EQ(delegate.events, QStringList({QString("ask /tap %1").arg(otherType), "start", "finish",
                                                QString("ask /script %1").arg(otherType), "start",
                                                "finish"}));
        EXPECT_EQ(view->url(), QUrl(peer.url("/script")));
        EXPECT_EQ(view->title(), "Script");
        delete view;
    }
    EXPECT_TRUE(catcher.opened.isEmpty());
    for (const char* scheme : {"yarroapp", "mailto", "tel", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(WebViewTest, TheProgramCannotLoadOtherAddressesEither)
{
    WebView* view = makeView();
    QTemporaryDir outside;
    for (const QString& address : {QUrl::fromLocalFile(outside.path()).toString(),
                                   QString("yarroapp://x"), QString("javascript:alert(1)"),
                                   QString("http:///nohost")}) {
        SCOPED_TRACE(address.toStdString());
        delegate.events.clear();
        view->loadRequest(QUrl(address));
        EXPECT_TRUE(delegate.events.isEmpty()) << "the failure comes on a later turn";
        ASSERT_TRUE(waitUntil([&] { return !delegate.events.isEmpty(); }, webWaitMs));
        EXPECT_EQ(delegate.events, QStringList{QString("fail %1").arg(WebError::UnsupportedURL)});
    }
    delegate.events.clear();
    view->loadBundledFile("no such page.html");
    ASSERT_TRUE(waitUntil([&] { return !delegate.events.isEmpty(); }, webWaitMs));
    EXPECT_EQ(delegate.events, QStringList{QString("fail %1").arg(WebError::UnsupportedURL)});
}

// A bundled page loads its own files but nothing else on the disk, and nothing remote.
TEST_F(WebViewTest, ABundledPageReadsOnlyTheBundle)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("bundle");
    // A folder beside the bundle whose name begins with the bundle's.
    QDir(root.path()).mkpath("bundle-other");
    auto write = [&](const QString& name, const QByteArray& data) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    const QByteArray pixel = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
    write("bundle/inside.svg", pixel);
    write("outside.svg", pixel);
    write("bundle-other/sibling.svg", pixel);
    write("outside.txt", "secret");
    peer.on("/remote.svg", Reply::text(pixel, "image/svg+xml"));
    const QString outsideSvg = QUrl::fromLocalFile(root.filePath("outside.svg")).toString();
    const QString outsideTxt = QUrl::fromLocalFile(root.filePath("outside.txt")).toString();
    const QString siblingSvg = QUrl::fromLocalFile(root.filePath("bundle-other/sibling.svg")).toString();
    write("bundle/page.html", QString(R"(<html><body><script>
var results = {};
function done(name, value) {
  results[name] = value;
  if (Object.keys(results).length == 7)
    document.title = ['inside', 'outside', 'sibling', 'beside', 'remote', 'xhr', 'fetch'].map(function(k) { return k + '=' + results[k]; }).join(' ');
}
function image(name, src) {
  var img = new Image();
  img.onload = function() { done(name, 'loaded'); };
  img.onerror = function() { done(name, 'blocked'); };
  img.src = src;
}
image('inside', 'inside.svg');
image('outside', '%1');
image('sibling', '%4');
image('beside', '../bundle-other/sibling.svg');
image('remote', '%2');
try {
  var x = new XMLHttpRequest();
  x.onload = function() { done('xhr', x.responseText ? 'loaded' : 'blocked'); };
  x.onerror = function() { done('xhr', 'blocked'); };
  x.open('GET', '%3'); x.send();
} catch (e) { done('xhr', 'blocked'); }
fetch('%3').then(function(r) { return r.text(); }).then(function(t) { done('fetch', t ? 'loaded' : 'blocked'); },
                                                         function() { done('fetch', 'blocked'); });
</script></body></html>)").arg(outsideSvg, peer.url("/remote.svg"), outsideTxt, siblingSvg).toUtf8());
    ResourcesAt resources(root.filePath("bundle"));

    WebView* view = makeView();
    view->loadBundledFile("page.html");
    const bool reported = waitUntil([&] { return view->title().startsWith("inside="); }, webWaitMs);
    resources.restore();
    ASSERT_TRUE(reported) << view->title().toStdString();
    EXPECT_EQ(view->title().toStdString(),
              "inside=loaded outside=blocked sibling=blocked beside=blocked remote=blocked xhr=blocked fetch=blocked");
    EXPECT_TRUE(peer.requestsTo("/remote.svg").isEmpty());
}

TEST_F(WebViewTest, PopUpWindowsAreRefused)
{
    peer.on("/a", Reply::html("<title>A</title><body style='margin:0'>"
                              "<div onclick=\"window.open('/popup'); document.title='clicked'\" "
                              "style='width:100%;height:100vh'></div>"));
    peer.on("/popup", Reply::html("<title>Popup</title>"));
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/a")));
    ASSERT_TRUE(waitForEvent("finish"));
    ASSERT_TRUE(tapUntil(view, [&] { return view->title() == "clicked"; }));
    flushWebEvents();
    EXPECT_TRUE(peer.requestsTo("/popup").isEmpty());
    EXPECT_EQ(view->url(), QUrl(peer.url("/a")));
}

TEST_F(WebViewTest, FailuresCarryTheirCodeAndErrorPagesCountAsPages)
{
    WebView* view = makeView();
    quint16 closedPort = 0;
    {
        FakePeer gone;
        closedPort = gone.port();
    }
    view->loadRequest(QUrl(QString("http://127.0.0.1:%1/x").arg(closedPort)));
    ASSERT_TRUE(waitUntil([&] { return delegate.events.contains(QString("fail %1").arg(WebError::CannotConnectToHost)); },
                          webWaitMs)) << delegate.events.join(", ").toStdString();
    EXPECT_EQ(delegate.lastError.engineCode, -102);

    delegate.events.clear();
    peer.on("/missing", Reply::ofStatus(404));
    view->loadRequest(QUrl(peer.url("/missing")));
    ASSERT_TRUE(waitUntil([&] { return !delegate.events.filter(QRegularExpression("finish|fail")).isEmpty(); },
                          webWaitMs));
    EXPECT_TRUE(delegate.events.contains("finish")) << delegate.events.join(", ").toStdString();
}

TEST_F(WebViewTest, EngineErrorsMapToTheirCodes)
{
    const QList<QPair<int, int>> table{
        {-3, WebError::Cancelled},           {-7, WebError::TimedOut},
        {-118, WebError::TimedOut},          {-101, WebError::NetworkConnectionLost},
        {-102, WebError::CannotConnectToHost}, {-105, WebError::CannotFindHost},
        {-106, WebError::NotConnectedToInternet}, {-301, WebError::UnsupportedURL},
        {-302, WebError::UnsupportedURL},    {-202, WebError::SecureConnectionFailed},
        {-324, WebError::BadServerResponse}, {-1, WebError::Unknown},
        {-999, WebError::Unknown},
    };
    for (const auto& [engineCode, code] : table)
        EXPECT_EQ(WebError::codeForEngineError(engineCode), code) << engineCode;
}

// A page asked for while another is still loading: the delegate hears of its start before its
// end, whatever the engine reports of the load it replaced.
TEST_F(WebViewTest, APageThatReplacesALoadStillUnderWayStartsBeforeItFinishes)
{
    peer.on("/slow", Reply::html("<title>slow</title>").withDelay(3000));
    peer.on("/fast", Reply::html("<title>fast</title>"));
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/slow")));
    ASSERT_TRUE(waitForEvent("start"));
    view->loadRequest(QUrl(peer.url("/fast")));
    ASSERT_TRUE(waitUntil([&] { return view->title() == "fast" && !view->isLoading(); }, webWaitMs))
        << delegate.events.join(", ").toStdString();
    flushWebEvents();
    const QStringList events = delegate.events;
    const qsizetype asked = events.indexOf(QString("ask /fast %1").arg(otherType));
    ASSERT_GE(asked, 0) << events.join(", ").toStdString();
    EXPECT_EQ(events.mid(asked).filter(QRegularExpression("^(start|finish)$")), QStringList({"start", "finish"}))
        << events.join(", ").toStdString();
}

TEST_F(WebViewTest, AStoppedLoadIsACancelledOne)
{
    peer.on("/slow", Reply::html("<title>slow</title>").withDelay(3000));
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/slow")));
    ASSERT_TRUE(waitForEvent("start"));
    EXPECT_TRUE(view->isLoading());
    view->stopLoading();
    ASSERT_TRUE(waitUntil([&] { return delegate.events.contains(QString("fail %1").arg(WebError::Cancelled)); },
                          webWaitMs)) << delegate.events.join(", ").toStdString();
    EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewTest, HtmlOfTheProgramShowsWithItsBaseAddress)
{
    peer.on("/img.svg", Reply::text("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>",
                                    "image/svg+xml"));
    WebView* view = makeView();
    view->loadHTMLString("<title>Inline</title><img src='img.svg' onload=\"document.title='with image'\">",
                         QUrl(peer.url("/")));
    ASSERT_TRUE(waitUntil([&] { return view->title() == "with image"; }, webWaitMs)) << view->title().toStdString();
    EXPECT_EQ(peer.requestsTo("/img.svg").size(), 1);
}

TEST_F(WebViewTest, ClearingTheCacheFetchesAgain)
{
    peer.on("/cached", Reply::html("<title>cached</title>").withHeader("Cache-Control", "max-age=3600"));
    peer.on("/page", Reply::html("<title>page</title><iframe src='/cached'></iframe>"));
    WebView* view = makeView();
    for (int round = 1; round <= 2; ++round) {
        view->loadRequest(QUrl(peer.url("/page")));
        ASSERT_TRUE(waitForEvent("finish", round));
    }
    EXPECT_EQ(peer.requestsTo("/cached").size(), 1) << "the second visit is served from the cache";

    // The engine empties its cache in its own time, and a load that meets the clearing may wait
    // for it on a busy machine: a visit that does not finish is replaced by a fresh one.
    WebView::clearCache();
    for (int attempt = 0; attempt < 3 && peer.requestsTo("/cached").size() < 2; ++attempt) {
        const qsizetype finishes = delegate.events.count("finish");
        view->loadRequest(QUrl(peer.url("/page")));
        waitUntil([&] { return delegate.events.count("finish") > finishes; }, webWaitMs / 3);
    }
    EXPECT_GE(peer.requestsTo("/cached").size(), 2) << delegate.events.join(", ").toStdString();
}

// Deleting the view ends its page: the process that ran its scripts and sound is gone.
TEST_F(WebViewTest, DeletingTheViewEndsItsPage)
{
    peer.on("/a", Reply::html("<title>A</title><script>setInterval(function(){fetch('/tick');}, 50);</script>"));
    peer.on("/tick", Reply::text("ok"));
    QPointer<WebView> view = makeView();
    view->loadRequest(QUrl(peer.url("/a")));
    ASSERT_TRUE(waitForEvent("finish"));
    ASSERT_TRUE(waitUntil([&] { return !peer.requestsTo("/tick").isEmpty(); }, webWaitMs));
    const qint64 pid = view->renderProcessId();
    ASSERT_GT(pid, 0);

    delete view;
    EXPECT_TRUE(waitUntil([&] { return !processRuns(pid); }, webWaitMs));
    EXPECT_EQ(delegate.events.last(), "finish");
}

// alert(), confirm() and prompt() answer at once as if dismissed, and nothing opens over the
// program: a page that keeps asking cannot hold it.
TEST_F(WebViewTest, ScriptDialogsAnswerAtOnceAndOpenNothing)
{
    ModalBoxCatcher boxes;
    peer.on("/loop", Reply::html(R"(<title>loop</title><script>
onload = function() {
  var alerts = 0;
  for (var i = 0; i < 200; ++i) { alert('again ' + i); ++alerts; }
  var confirmed = confirm('sure?');
  var answer = prompt('name?', 'guess');
  document.title = 'alerts=' + alerts + ' confirm=' + confirmed + ' prompt=' + answer;
};
</script>)"));
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/loop")));
    ASSERT_TRUE(waitUntil([&] { return view->title().startsWith("alerts="); }, webWaitMs))
        << view->title().toStdString();
    EXPECT_EQ(view->title(), "alerts=200 confirm=false prompt=null");
    EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.summary();
}

// A page that asks to be kept (beforeunload) after the user touched it cannot hold the view:
// the program's next load and the user's link both leave it, and nothing opens over the program.
TEST_F(WebViewTest, APageThatAsksToBeKeptIsLeftWithoutAQuestion)
{
    ModalBoxCatcher boxes;
    const QByteArray keeper = R"(<title>keeper</title><body style='margin:0'>
<a href='/next' onclick="document.title='tapped'; return false;"
   style='display:block;width:100%;height:100vh;background:#36c'>stay</a>
<script>onbeforeunload = function(e) { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };</script>
</body>)";
    peer.on("/keeper", Reply::html(keeper));
    peer.on("/next", Reply::html(linkPage("Next", "/keeper")));
    WebView* view = makeView();

    view->loadRequest(QUrl(peer.url("/keeper")));
    ASSERT_TRUE(waitForEvent("finish"));
    // The tap makes the page one the user used, which is when the engine asks about leaving.
    ASSERT_TRUE(tapUntil(view, [&] { return view->title() == "tapped"; }));
    view->loadRequest(QUrl(peer.url("/next")));
    ASSERT_TRUE(waitUntil([&] { return view->title() == "Next"; }, webWaitMs)) << view->title().toStdString();

    view->goBack();
    ASSERT_TRUE(waitUntil([&] { return view->title() == "keeper"; }, webWaitMs)) << view->title().toStdString();
    ASSERT_TRUE(tapUntil(view, [&] { return view->title() == "tapped"; }));
    view->goForward();
    EXPECT_TRUE(waitUntil([&] { return view->title() == "Next"; }, webWaitMs)) << view->title().toStdString();
    EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.summary();
}

// Every device a page can ask for, and the clipboard (reading and writing), are refused, and the
// page sees the refusal.
// The page asks on the user's tap, since some of the requests need one.
TEST_F(WebViewTest, PagesAreRefusedDevicesLocationAndTheClipboard)
{
    ModalBoxCatcher boxes;
    QApplication::clipboard()->setText("copied elsewhere");
    peer.on("/ask", Reply::html(R"(<title>ask</title><body style='margin:0'>
<textarea id='paste' style='position:absolute;left:0;top:0;width:10px;height:10px'></textarea>
<div id='tap' style='width:100%;height:100vh;background:#36c'></div>
<script>
var asked = false, results = {}, names = ['notifications', 'location', 'microphone', 'camera',
    'camera+microphone', 'screen', 'pointer', 'clipboard', 'copy', 'paste'];
function done(name, value) {
  results[name] = value;
  document.title = names.map(function(k) { return k + '=' + (k in results ? results[k] : '?'); }).join(' ');
}
function media(name, ask) {
  try {
    ask().then(function() { done(name, 'granted'); }, function(e) { done(name, e.name); });
  } catch (e) { done(name, 'threw ' + e.name); }
}
document.getElementById('tap').onclick = function() {
  if (asked) return;
  asked = true;
  document.title = 'asking';
  Notification.requestPermission().then(function(p) { done('notifications', p); });
  navigator.geolocation.getCurrentPosition(function() { done('location', 'granted'); },
      function(e) { done('location', e.code == e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code); });
  media('microphone', function() { return navigator.mediaDevices.getUserMedia({audio: true}); });
  media('camera', function() { return navigator.mediaDevices.getUserMedia({video: true}); });
  media('camera+microphone', function() { return navigator.mediaDevices.getUserMedia({audio: true, video: true}); });
  media('screen', function() { return navigator.mediaDevices.getDisplayMedia({video: true}); });
  document.onpointerlockchange = function() { done('pointer', 'granted'); };
  document.onpointerlockerror = function() { done('pointer', 'refused'); };
  document.getElementById('tap').requestPointerLock();
  navigator.clipboard.readText().then(function(t) { done('clipboard', 'read ' + t); },
                                      function(e) { done('clipboard', e.name); });
  navigator.clipboard.writeText('from the page').then(function() { done('copy', 'written'); },
                                                      function(e) { done('copy', e.name); });
  var box = document.getElementById('paste');
  box.focus();
  var pasted = document.execCommand('paste');
  done('paste', pasted || box.value ? 'pasted ' + box.value : 'refused');
};
</script></body>)"));
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/ask")));
    ASSERT_TRUE(waitForEvent("finish"));
    ASSERT_TRUE(tapUntil(view, [&] { return view->title() != "ask"; }));
    // A request the page never hears back on stays "?".
    waitUntil([&] { return view->title().startsWith("notifications=") && !view->title().contains('?'); },
              webWaitMs);
    const QStringList results = view->title().split(' ');
    const QStringList expected{"notifications=denied", "location=denied", "microphone=NotAllowedError",
                               "camera=NotAllowedError", "camera+microphone=NotAllowedError",
                               "screen=NotAllowedError", "pointer=refused", "clipboard=NotAllowedError",
                               "copy=NotAllowedError", "paste=refused"};
    EXPECT_EQ(results, expected) << results.join(" ").toStdString();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "copied elsewhere");
    EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.summary();
}

// What a page writes to its console is the page's own text: a debug line of the program's, cut
// like any outside text and on one line. Nothing shows at the default level, and no line can pass
// for one of the program's.
TEST_F(WebViewTest, APageConsoleIsADebugLineCutToOneLine)
{
    peer.on("/console", Reply::html(R"(<title>console</title><script>
var big = '\x1b[2J\x1b[31m' + 'x'.repeat(1 << 20);
for (var i = 0; i < 3; ++i)
  console.error(big);
console.log('\nyarro: No reply from http://forged/ (forged)\r\nyarro: forged again');
console.warn('\u2028yarro: forged after a line separator\u0007');
document.title = 'logged';
</script>)"));
    const QRegularExpression fromThePage("forged|xxxxxxxxxx");
    WebView* view = makeView();
    {
        LogCapture log(LogCapture::Lines::AsConfigured);
        view->loadRequest(QUrl(peer.url("/console")));
        ASSERT_TRUE(waitUntil([&] { return view->title() == "logged"; }, webWaitMs));
        flushWebEvents(2000);
        EXPECT_TRUE(log.lines().filter(fromThePage).isEmpty()) << log.lines().size() << " lines";
    }
    LogCapture log;
    view->reload();
    const auto pageLines = [&] { return log.lines().filter(fromThePage); };
    ASSERT_TRUE(waitUntil([&] { return pageLines().size() >= 5; }, webWaitMs)) << pageLines().size();
    flushWebEvents();
    const QStringList lines = pageLines();
    EXPECT_EQ(lines.size(), 5);
    for (const QString& line : lines) {
        SCOPED_TRACE(line.left(300).toStdString());
        EXPECT_TRUE(line.startsWith("web view: page console: "));
        EXPECT_LE(line.size(), 2 * Log::excerptLength + 100);
        EXPECT_FALSE(std::any_of(line.cbegin(), line.cend(), [](QChar c) {
            return c.category() == QChar::Other_Control || c == QChar::LineSeparator;
        }));
    }
    EXPECT_TRUE(lines.first().contains("(1048585 characters)"));
    EXPECT_TRUE(log.warnings().filter(fromThePage).isEmpty());
}

// A page whose script keeps growing an array ends where its scripts' memory is spent, long before
// it crowds out the machine: the failure is reported as any other, the view shows that the page
// stopped and offers to load it again, and the engine's report of it comes to the program's log
// instead of its terminal.
TEST_F(WebViewTest, APageThatKeepsGrowingEndsAndOffersToLoadAgain)
{
    // A picture that never comes keeps the page loading while it grows.
    peer.on("/held.png", Reply::text("x", "image/png").withDelay(120000));
    peer.on("/grow", Reply::html(R"(<title>grow</title><body>growing<img src='/held.png'><script>
var kept = [];
function grow() {
  for (var i = 0; i < 200000; ++i)
    kept.push({n: i, s: 'item ' + i});
  document.title = 'grown ' + kept.length;
  setTimeout(grow, 0);
}
grow();
</script></body>)"));
    LogCapture log;
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/grow")));
    double peak = 0;
    const QString failed = QString("fail %1").arg(WebError::Unknown);
    const bool ended = waitUntil([&] {
        if (const qint64 pid = view->renderProcessId())
            peak = std::max(peak, peakMegabytesOf(pid));
        return delegate.events.contains(failed);
    }, 4 * webWaitMs);
    ASSERT_TRUE(ended) << delegate.events.join(", ").toStdString() << " peak " << peak << " MB";
    ASSERT_FALSE(delegate.events.contains("finish")) << "the page was still loading when it ended";
    flushWebEvents();
    EXPECT_LT(peak, 1024) << "the renderer stopped at " << peak << " MB";
    EXPECT_EQ(delegate.events.count(failed), 1) << delegate.events.join(", ").toStdString();
    EXPECT_FALSE(view->isLoading());

    ASSERT_TRUE(view->endedNotice());
    EXPECT_TRUE(view->endedNotice()->isVisible());
    EXPECT_EQ(view->endedNotice()->geometry(), view->rect());
    EXPECT_TRUE(waitUntil([&] { return !log.lines().filter(QRegularExpression("Last few GCs|OOM")).isEmpty(); },
                          webWaitMs))
        << "the renderer's report comes to the log";

    // Loaded again, the page starts over in a new renderer.
    delegate.events.clear();
    tap(view->endedReloadButton());
    ASSERT_TRUE(waitForEvent("start"));
    EXPECT_FALSE(view->endedNotice()->isVisible());
    waitUntil([&] { return peer.requestsTo("/grow").size() >= 2; }, 10000);
    EXPECT_EQ(peer.requestsTo("/grow").size(), 2) << delegate.events.join(", ").toStdString();
}

// A page whose renderer is killed under it: the view says, over the whole of it, that the page
// stopped ("网页已停止运行"), in dark words whole on white, with a button "重新加载" that loads
// the page again.
TEST_F(WebViewTest, APageWhoseRendererIsKilledSaysItStoppedAndLoadsAgain)
{
    peer.on("/a", Reply::html(linkPage("Page A", "/b")));
    WebView* view = makeView();
    view->loadRequest(QUrl(peer.url("/a")));
    ASSERT_TRUE(waitForEvent("finish"));
    const qint64 renderer = view->renderProcessId();
    ASSERT_GT(renderer, 0);
    ASSERT_EQ(::kill(pid_t(renderer), SIGKILL), 0);
    ASSERT_TRUE(waitForEvent(QString("fail %1").arg(WebError::Unknown))) << delegate.events.join(", ").toStdString();

    ASSERT_TRUE(view->endedNotice());
    EXPECT_TRUE(view->endedNotice()->isVisible());
    EXPECT_EQ(view->endedNotice()->geometry(), view->rect());
    const Label* words = view->endedTextLabel();
    ASSERT_TRUE(words);
    EXPECT_EQ(words->text().toStdString(), "网页已停止运行");
    EXPECT_TRUE(words->isVisible());
    EXPECT_TRUE(showsWholeText(words));
    Button* again = view->endedReloadButton();
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->title().toStdString(), "重新加载");
    EXPECT_LT(QFontMetricsF(again->titleFont()).horizontalAdvance(again->title()), again->width());

    // The words are drawn: dark ink on the white notice, as wide as the text.
    const QImage shown = shownInWindow(words);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(colorNear(shown.pixelColor(0, 0), Qt::white));
    const QRect ink = inkBounds(shown, [](const QColor& c) { return qGray(c.rgb()) < 160; });
    const qreal ratio = view->window()->devicePixelRatioF();
    const double textWidth = QFontMetricsF(words->font()).horizontalAdvance(words->text()) * ratio;
    EXPECT_GT(ink.width(), 0.8 * textWidth) << ink.width() << " of " << textWidth;
    EXPECT_LT(ink.width(), 1.1 * textWidth) << ink.width() << " of " << textWidth;

    delegate.events.clear();
    tap(again);
    ASSERT_TRUE(waitForEvent("finish")) << delegate.events.join(", ").toStdString();
    EXPECT_FALSE(view->endedNotice()->isVisible());
    EXPECT_EQ(view->title(), "Page A");
    EXPECT_NE(view->renderProcessId(), renderer);
}

// Pages that take memory, each in a way of its own outside their scripts' heap, as fast as they
// can: the engine's processes together, with what the program took meanwhile (the engine keeps
// blobs in the program's own process), stay at their bound but for what a
// page takes between two looks (WebMemoryMegabytes, by default 640 MB), with the program under
// 1 GB in all; the page says that it stopped, what it took is given back, and another page, open
// all along, goes on working. A page that takes its memory slowly, staying under the bound, runs on.
TEST_F(WebViewTest, WhatAPageHoldsIsBoundWhateverHoldsIt)
{
    constexpr double bound = 640;
    // What a page filling memory at full speed may take between two looks, and the engine's
    // memory that the look may miss while the renderer ends.
    constexpr double overshoot = 160;
    struct Case
    {
        const char* name;
        // Takes one more piece (on a busy machine, an allocation the kernel refuses is tried again)
        // and returns the megabytes held.
        const char* take;
        bool stops;
    };
    const Case cases[] = {
        {"array buffers",
         "var b = new ArrayBuffer(32 << 20); new Uint8Array(b).fill(7); kept.push(b); return kept.length * 32;",
         true},
        {"big canvases",
         "var c = document.createElement('canvas'); c.width = 8000; c.height = 8000;"
         "var g = c.getContext('2d'); g.fillStyle = '#c33'; g.fillRect(0, 0, 8000, 8000); g.getImageData(0, 0, 1, 1);"
         "kept.push(c); return kept.length * 244;",
         true},
        {"WebAssembly memories",
         "var m = new WebAssembly.Memory({initial: 256, maximum: 65536}); m.grow(256);"
         "new Uint8Array(m.buffer).fill(7); kept.push(m); return kept.length * 32;",
         true},
        // Blobs are held by the program's own process, not by the page's renderer.
        {"blobs",
         "var b = new ArrayBuffer(32 << 20); new Uint8Array(b).fill(7); kept.push(new Blob([b])); return kept.length * 32;",
         true},
        // The page keeps only the addresses made for its blobs.
        {"blob addresses only",
         "var b = new ArrayBuffer(32 << 20); new Uint8Array(b).fill(7); kept.push(URL.createObjectURL(new Blob([b])));"
         "return kept.length * 32;",
         true},
        {"slowly, under the bound",
         "if (kept.length < 24) { var b = new ArrayBuffer(8 << 20); new Uint8Array(b).fill(7); kept.push(b); }"
         "return kept.length * 8;",
         false},
    };
    peer.on("/other", Reply::html(linkPage("Other", "/other-next")));
    peer.on("/other-next", Reply::html(linkPage("Other next", "/other")));
    WebViewRecorder otherDelegate;
    auto* other = new WebView(QRectF(0, 300, 400, 100), window());
    other->setDelegate(&otherDelegate);
    other->show();
    // Another site's page, so that it runs in a renderer of its own.
    other->loadRequest(QUrl(QString(peer.url("/other")).replace("127.0.0.1", "localhost")));
    ASSERT_TRUE(waitUntil([&] { return otherDelegate.events.contains("finish"); }, webWaitMs))
        << otherDelegate.events.join(", ").toStdString();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fast pages would stop at 2 GB on their own; a slow step every 50 ms, and a tick in
        // the title while the page runs.
        peer.on("/take", Reply::html(QString(R"(<title>start</title><body>taking<script>
var kept = [], held = 0, ticks = 0, slow = %1;
function take() { %2 }
function step() {
  try { held = take(); } catch (e) {}
  document.title = 'held ' + held + ' tick ' + (++ticks);
  if (held < 2048) setTimeout(step, slow ? 50 : 0);
}
step();
</script></body>)").arg(c.stops ? "false" : "true", c.take).toUtf8()));
        delegate.events.clear();
        const qint64 otherRenderer = other->renderProcessId();
        const double programBefore = ProcessMemory::residentMegabytes();
        ProcessMemory::resetPeak();
        WebProcessPeaks peaks;
        WebView* view = makeView();
        view->loadRequest(QUrl(peer.url("/take")));
        const QString failed = QString("fail %1").arg(WebError::Unknown);
        const auto held = [&] { return view->title().section(' ', 1, 1).toInt(); };
        const auto ticks = [&] { return view->title().section(' ', 3, 3).toInt(); };
        if (c.stops) {
            // A page that was not stopped ends up holding all it wanted.
            waitUntil([&] { return delegate.events.contains(failed) || held() >= 2048; },
                      4 * webWaitMs);
            ASSERT_TRUE(delegate.events.contains(failed))
                << view->title().toStdString() << "; " << delegate.events.join(", ").toStdString()
                << "; the engine held " << peaks.megabytes() << " MB";
            ASSERT_TRUE(view->endedNotice());
            EXPECT_TRUE(view->endedNotice()->isVisible());
            EXPECT_EQ(view->endedTextLabel()->text().toStdString(), "网页已停止运行");
            // What the page took in the program's own process is given back with it.
            if (ProcessMemory::followsTheProgram()) {
                EXPECT_TRUE(waitUntil([&] { return ProcessMemory::residentMegabytes() < programBefore + 64; }, webWaitMs))
                    << "the program holds " << ProcessMemory::residentMegabytes() << " MB, " << programBefore
                    << " MB before the page";
            }
        } else {
            // It takes all it wants, then runs on for a second or so.
            ASSERT_TRUE(waitUntil([&] { return held() == 192; }, 4 * webWaitMs))
                << view->title().toStdString();
            const int reached = ticks();
            ASSERT_TRUE(waitUntil([&] { return ticks() >= reached + 20; }, 4 * webWaitMs)) << view->title().toStdString();
            EXPECT_FALSE(delegate.events.contains(failed)) << delegate.events.join(", ").toStdString();
            EXPECT_TRUE(!view->endedNotice() || !view->endedNotice()->isVisible());
        }
        peaks.stop();
        const double program = ProcessMemory::peakResidentMegabytes();
        EXPECT_LT(peaks.megabytes(), bound + overshoot) << "the engine's processes held " << peaks.megabytes() << " MB";
        if (ProcessMemory::followsTheProgram()) {
            EXPECT_LT(peaks.withProgramMegabytes(), bound + overshoot)
                << "the engine's processes and what the program took meanwhile held " << peaks.withProgramMegabytes()
                << " MB (the program took " << peaks.programMegabytes() << " MB)";
            EXPECT_LT(program + peaks.megabytes(), 1024)
                << "the program held " << program << " MB, the engine's processes " << peaks.megabytes() << " MB";
        }
        delete view;

        // The other page was left alone, and works.
        EXPECT_EQ(other->renderProcessId(), otherRenderer);
        otherDelegate.events.clear();
        ASSERT_TRUE(clickUntilLeaving(other));
        ASSERT_TRUE(waitUntil([&] { return otherDelegate.events.contains("finish"); }, webWaitMs))
            << otherDelegate.events.join(", ").toStdString();
        EXPECT_TRUE(other->title().startsWith("Other")) << other->title().toStdString();
    }
}

#include "WebViewTest.moc"

} // namespace
