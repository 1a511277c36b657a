/*
 * Shared setup and checks for detail-page tests, which all talk to a fake peer under one API base
 * path. SetUp points ApiBaseUrl at the peer, answers play-record saves and installs a fresh root
 * on which present() shows pages. The helpers answer service paths, read back deciphered request
 * bodies, and wait on page replies or playback. They also run whole scenarios (malformed or failed
 * replies, going back while playing) that end by checking the page and player are destroyed.
 */
#include "DetailFixture.h"

#include "AccountKeys.h"
#include "DetailPage.h"
#include "FMGVideoPlayView.h"
#include "FailedReplies.h"
#include "FormCode.h"
#include "PeerSettle.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "WatchingStrip.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "web/WebView.h"
#include "window/Toast.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

namespace {

// Every service path is this prefix plus the tail a test names, such as "/savePlayRecords";
// servicePath() joins them.
const QString kBase = QStringLiteral("/yarrovideo/1.1.2");

} // namespace

void DetailTest::SetUpTestSuite()
{
    MediaPlayer::setAudioOutput(QStringLiteral("null"));
}

void DetailTest::SetUp()
{
    YarroTest::SetUp();
    setSetting(QStringLiteral("ApiBaseUrl"), peer.url(kBase));
    setNetwork(QStringLiteral("wifi"));
    // Play-record saves are answered with status 0, so pages posting them get a reply.
    peer.on(servicePath(QStringLiteral("/savePlayRecords")), Reply::json(QJsonObject{{"status", 0}}));
    root = new ViewController;
    window()->setRootViewController(root);
}

QString DetailTest::servicePath(const QString& path) const
{
    return kBase + path;
}

void DetailTest::answer(const QString& path, const QJsonObject& reply)
{
    peer.on(servicePath(path), Reply::json(reply));
}

void DetailTest::answer(const QString& path, FakePeer::Handler handler)
{
    peer.on(servicePath(path), std::move(handler));
}

QStringList DetailTest::paramTexts(const QString& path) const
{
    QStringList texts;
    for (const RecordedRequest& request : peer.requestsTo(servicePath(path)))
        texts.append(FormCode::decipher(request.body).value_or(QStringLiteral("<not deciphered>")));
    return texts;
}

bool DetailTest::waitForRequestsTo(const QString& path, int count, int timeoutMs)
{
    return waitUntil([&] { return peer.requestsTo(servicePath(path)).size() >= count; }, timeoutMs);
}

bool DetailTest::waitForReply(DetailPage* page, int timeoutMs)
{
    // A generation above zero means a reply has arrived; equal shown and detail generations mean
    // the page has shown the latest one, not an earlier reply.
    return waitUntil([&] { return page->detailGeneration() > 0 && page->shownGeneration() == page->detailGeneration(); },
                     timeoutMs);
}

void DetailTest::expectRightColumnScrollsAsOne(DetailPage* page, TableView* table, WatchingStrip* strip)
{
    // Layout comes first so the offsets are current: equal minimum and maximum offsets mean the
    // table cannot scroll itself, leaving the page's column to scroll table and strip together.
    table->layoutIfNeeded();
    EXPECT_FALSE(table->isScrollEnabled());
    EXPECT_EQ(table->maximumContentOffset(), table->minimumContentOffset());
    EXPECT_FALSE(strip->scrollsWithWheel());
    ScrollView* column = page->playScrollView();
    EXPECT_LE(column->contentOffset().y(), column->maximumContentOffset().y());
    column->setContentOffset(column->maximumContentOffset());
    EXPECT_TRUE(insideAncestors(strip->tile(0)));
    if (QWidget* caption = strip->caption(0)) {
        EXPECT_TRUE(insideAncestors(caption));
    }
}

void DetailTest::present(DetailPage* page)
{
    root->presentViewController(page, false);
}

void DetailTest::useScreen(const QString& size)
{
    setScreenSize(size);
    // A new root replaces the old one after the size changes, so later present() calls go through
    // a controller made at the new screen size.
    root = new ViewController;
    window()->setRootViewController(root);
}

void DetailTest::setNetwork(const QString& type)
{
    setSetting(QStringLiteral("NetworkType"), type);
}

void DetailTest::logIn(const QString& userId)
{
    UserDefaults::standard().setBool(AccountKeys::YarroisLogin, true);
    UserDefaults::standard().setString(AccountKeys::userId, userId);
}

QString DetailTest::media(const QString& name)
{
    // The streams are made on first use (ffmpeg takes a while): only tests that play pay for it.
    if (!m_mediaServed && TestMedia::available()) {
        peer.serveFiles(QStringLiteral("/media"), TestMedia::folder());
        m_mediaServed = true;
    }
    return peer.url(QStringLiteral("/media/%1/index.m3u8").arg(name));
}

QList<QByteArray> DetailTest::malformedReplies()
{
    // Each body is valid JSON of the wrong shape: a top-level array, an empty object, fields of
    // wrong types, lists mixing nulls and values, and play URLs with ftp, rtmp, javascript or file
    // schemes.
    return {
        "[1, 2, 3]",
        "{}",
        R"json({"recommendList": "x", "watchingList": {"a": 1}, "episodes": 5, "movieData": [1], "seriesData": "s",
            "roles": {"a": 1}, "typeName": 7, "contentName": null, "contentId": {}, "playUrl": {}, "format": [],
            "screenshot": 5})json",
        R"json({"recommendList": [1, "a", null, []], "watchingList": [null, true],
            "episodes": [1, null, "x", {"cid": [], "episodenum": {}, "fluencyUrl": 3, "hplayUrl": null}],
            "movieData": {"contentName": 5, "videoUrl": 7, "hPlayUrl": null, "director": [], "producezon": {},
                          "contentId": null},
            "seriesData": {"contentName": [], "type": {}, "description": 8, "imgUrl": null},
            "roles": [1, null, {}], "playUrl": "ftp://127.0.0.1/a.m3u8", "format": ".html"})json",
        R"json({"episodes": [{"cid": "e1", "sdPlayUrl": "rtmp://127.0.0.1/x", "hplayUrl": "javascript:alert(1)", "fluencyUrl": "file:///etc/passwd"}],
            "movieData": {"contentId": "m1", "videoUrl": "file:///etc/passwd", "sdPlayUrl": "rtmp://h/x"},
            "contentId": "h1", "playUrl": "file:///etc/passwd.html"})json",
    };
}

void DetailTest::checkMalformedReplies(const QString& path, const std::function<DetailPage*()>& open,
                                       const QString& failureText)
{
    for (const QByteArray& body : malformedReplies()) {
        SCOPED_TRACE(body.toStdString());
        peer.on(servicePath(path), Reply::json(body));
        DetailPage* page = open();
        ASSERT_TRUE(waitForReply(page));
        // Every list and strip draws its cells.
        page->grab();
        tap(findByName<Button>(page, "playButton"));
        // Tapping play must only raise failureText as a toast; three seconds later the player
        // stays hidden at rate 0 and no WebView exists.
        EXPECT_TRUE(toastTexts(page).contains(failureText)) << toastTexts(page).join(", ").toStdString();
        // No countdown ends in play.
        advance(3000);
        EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
        EXPECT_EQ(page->fmVideoPlayer()->player()->rate(), 0.0);
        EXPECT_TRUE(page->findChildren<WebView*>().isEmpty());
        // The page goes, and its player (never placed) with it.
        QPointer<DetailPage> alive(page);
        QPointer<FMGVideoPlayView> player = page->fmVideoPlayer();
        page->gobackAction();
        advance(1000);
        flushEvents();
        EXPECT_FALSE(alive);
        EXPECT_FALSE(player);
    }
    flushEvents();
    EXPECT_TRUE(playRecords().isEmpty());
}

void DetailTest::checkFailedRequests(const QString& path, const std::function<DetailPage*()>& open)
{
    // The shared failed-reply cases are built around a body holding only a contentName, plus two
    // bodies that are JSON but no object.
    QList<FailedReply> cases = failedReplies(R"({"contentName": "x"})");
    cases.append({"JSON that is no object", Reply::json(QByteArray("null"))});
    cases.append({"a text", Reply::json(QByteArray("\"text\""))});
    for (const FailedReply& c : cases) {
        SCOPED_TRACE(c.name);
        peer.on(servicePath(path), c.reply);
        DetailPage* page = open();
        ASSERT_TRUE(waitForReply(page));
        // Each failure must yield exactly one toast, the network-check text, and the poster must
        // show the failure label in place of its play button.
        EXPECT_EQ(toastTexts(page), QStringList{QStringLiteral("请检查网络")});
        // The poster says so instead of offering play.
        EXPECT_FALSE(page->posterPlayButton()->isVisibleTo(page));
        ASSERT_TRUE(page->failureLabel());
        EXPECT_TRUE(page->failureLabel()->isVisibleTo(page));
        EXPECT_EQ(page->failureLabel()->text(), QStringLiteral("请检查网络"));
        advance(3000);
        EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
        EXPECT_EQ(page->fmVideoPlayer()->player()->rate(), 0.0);
        QPointer<DetailPage> alive(page);
        page->gobackAction();
        advance(1000);
        flushEvents();
        EXPECT_FALSE(alive);
    }
    flushEvents();
    EXPECT_TRUE(playRecords().isEmpty());
}

QStringList DetailTest::toastTexts(QWidget* view)
{
    QStringList texts;
    for (Toast* toast : view->findChildren<Toast*>())
        texts.append(toast->text());
    return texts;
}

bool DetailTest::waitTicking(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Each round waits up to 100 ms for the condition and, failing that, calls advance(1000); the
    // timeout counts real time only. A condition that becomes true after three advances is met at
    // the fourth check of the loop.
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        if (!waitUntil(condition, 100))
            advance(1000);
    }
    return true;
}

bool DetailTest::playsUntil(DetailPage* page, double seconds)
{
    FMGVideoPlayView* player = page->fmVideoPlayer();
    return waitUntil([&] {
        // Both a rendered frame and the engine's position are required, so a position reported
        // before any frame is shown does not count.
        return player->playerLayer()->framesRendered() > 0 && player->player()->currentTime() >= seconds;
    }, 60000);
}

std::optional<double> DetailTest::startOfNextItem(DetailPage* page, const std::function<void()>& action)
{
    MediaPlayer* engine = page->fmVideoPlayer()->player();
    std::optional<double> start;
    QObject scope;
    // The local scope object is the connection's context, so the connection ends on return; only
    // the first ReadyToPlay is recorded, and start stays empty on timeout.
    QObject::connect(engine, &MediaPlayer::statusChanged, &scope, [&](MediaPlayer::Status status) {
        if (status == MediaPlayer::Status::ReadyToPlay && !start)
            start = engine->currentTime();
    });
    action();
    waitUntil([&] { return start.has_value(); }, 60000);
    return start;
}

void DetailTest::checkBackWhilePlayingStopsThePlayer(DetailPage* page)
{
    QPointer<DetailPage> alive(page);
    QPointer<FMGVideoPlayView> player = page->fmVideoPlayer();
    // The page must already be playing with a progress timer running, or the check stops here.
    ASSERT_GT(player->player()->rate(), 0.0);
    ASSERT_NE(player->progressTimer(), nullptr);
    tap(page->backButton());
    EXPECT_EQ(player->player()->rate(), 0.0);
    EXPECT_FALSE(player->playOrPauseBtn()->isSelected());
    EXPECT_EQ(player->progressTimer(), nullptr);
    const double at = player->player()->currentTime();
    // A real-time wait lets the engine run. The position may move at most 0.1 s, and the check is
    // skipped if the player is already gone.
    QTest::qWait(400);
    if (player) {
        EXPECT_NEAR(player->player()->currentTime(), at, 0.1);
    }
    advance(1000);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(player);
}

void DetailTest::TearDown()
{
    // Nothing the peer has answered is left in flight when the test ends.
    PeerSettle::settle(peer);
    YarroTest::TearDown();
}
