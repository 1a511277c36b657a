// The hot-clip page against the loopback back end: the detail reply, play (a real test stream to
// its first frame), the play record, picks, full screen and back.
#include "DetailFixture.h"

#include "FMGVideoPlayView.h"
#include "FormCode.h"
#include "FullView.h"
#include "FullViewController.h"
#include "HotSecondClassVC.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWeb.h"
#include "TestWidgets.h"
#include "WatchingStrip.h"
#include "base/ModuleLoader.h"
#include "base/Resources.h"
#include "lists/CollectionView.h"
#include "lists/TableView.h"
#include "media/VideoSurface.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "web/WebView.h"
#include "window/Window.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

namespace {

QJsonArray clips(int count, const QString& prefix)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"contentId", QStringLiteral("%1%2").arg(prefix).arg(i)},
                                {"contentName", QStringLiteral("片段%1").arg(i)},
                                {"imgUrl", QStringLiteral("http://127.0.0.1:1/%1.jpg").arg(i)}});
    return list;
}

// Pages are made by open and fed by clip. Each test ends by going back or by the fixture's
// TearDown.
class HotSecondClassVCTest : public DetailTest
{
protected:
    // The reply names the clip "标题" plus id and holds three recommended clips (r0 to r2) and six
    // watching ones (w0 to w5). format is inserted only when given, so the default undefined value
    // leaves the key out rather than sending null.
    QJsonObject clip(const QString& id, const QJsonValue& playUrl, const QJsonValue& format = QJsonValue()) const
    {
        QJsonObject reply{{"typeName", "搞笑"}, {"contentName", "标题" + id}, {"contentId", id},
                          {"playUrl", playUrl}, {"screenshot", "http://127.0.0.1:1/shot.jpg"},
                          {"recommendList", clips(3, "r")}, {"watchingList", clips(6, "w")}};
        if (!format.isUndefined())
            reply.insert("format", format);
        return reply;
    }

    // The content id is set before present, so the request the page sends on showing carries it.
    // The default "c1" matches the id most test replies use.
    HotSecondClassVC* open(const QString& contentId = QStringLiteral("c1"))
    {
        auto* page = new HotSecondClassVC;
        page->setContentId(contentId);
        present(page);
        return page;
    }

    // Whether requests to path stop coming: a whole second passes without one. Requests a page
    // sent before it ended may still be on their way; a page that goes on fetching never lets a
    // second pass.
    bool fetchingStops(const QString& path)
    {
        QElapsedTimer waited;
        waited.start();
        // seen starts at -1 so the first count read can never match. Reads one second apart
        // decide: counts 4, 7, 7 return true on the third read. A count still changing when
        // webWaitMs runs out gives false.
        qsizetype seen = -1;
        while (waited.elapsed() < webWaitMs) {
            const qsizetype now = peer.requestsTo(path).size();
            if (now == seen)
                return true;
            seen = now;
            // Letting a full second of web events run between reads is what makes an unchanged
            // count mean a second without a request.
            flushWebEvents(1000);
        }
        return false;
    }

    // Waits up to 60 s of real time for the inline player's layer to have rendered any frame at
    // all.
    bool firstFrame(HotSecondClassVC* page)
    {
        return waitUntil([&] { return page->fmVideoPlayer()->playerLayer()->framesRendered() > 0; }, 60000);
    }
};

TEST_F(HotSecondClassVCTest, OpeningAsksForTheClipAndFillsThePage)
{
    struct Case
    {
        bool loggedIn;
        QString expected;
    };
    // Not logged in, mobile goes out empty; logged in as u42, it carries the user id.
    for (const Case& c : {Case{false, "contentId=c1;mobile="}, Case{true, "contentId=c1;mobile=u42"}}) {
        SCOPED_TRACE(c.expected.toStdString());
        // Clearing first leaves paramTexts with only this pass's request, so the expected list
        // holds exactly one entry.
        peer.clearRequests();
        if (c.loggedIn)
            logIn("u42");
        answer("/hotVideoContentViewServlet", clip("c1", "http://127.0.0.1:1/a.m3u8"));
        // No network check on this page: the request goes out whatever the network.
        setNetwork("none");
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        EXPECT_EQ(paramTexts("/hotVideoContentViewServlet"), QStringList{c.expected});

        EXPECT_EQ(page->movieNameLb()->text(), "搞笑");
        EXPECT_EQ(page->movieIfoLb()->text(), "标题c1");
        EXPECT_EQ(page->episodePlayLb()->text(), "标题c1");
        EXPECT_EQ(page->hotContentId(), "c1");
        EXPECT_EQ(page->leftCollectionView()->numberOfItemsInSection(0), 3);
        // Index 5 is the sixth and last of the six watching clips in the reply.
        EXPECT_EQ(page->watchingStrip()->caption(5)->text(), "片段5");
        // Opening plays nothing and records nothing.
        EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
        EXPECT_TRUE(playRecords().isEmpty());
        page->gobackAction();
        // Lets the dismissal run on the manual clock, so the next case opens over the root screen
        // alone.
        advance(1000);
    }
}

TEST_F(HotSecondClassVCTest, IdsCannotAddFieldsToTheRequests)
{
    // Separators inside an id are escaped: the back end reads them as part of the id.
    logIn("u1");
    // Unescaped, the reply's id would add a userId field to the play record. The record below
    // shows ';' and '=' escaped instead.
    answer("/hotVideoContentViewServlet", clip("h1;userId=u9", "http://127.0.0.1:1/a.m3u8"));
    auto* page = open("c1;mobile=139");
    ASSERT_TRUE(waitForReply(page));
    // ';' goes out as %3B and '=' as %3D, so the id stays one field and mobile=u1 is still the
    // only mobile field.
    EXPECT_EQ(paramTexts("/hotVideoContentViewServlet"), QStringList{"contentId=c1%3Bmobile%3D139;mobile=u1"});
    tap(findByName<Button>(page, "playButton"));
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));
    EXPECT_EQ(playRecords(), QStringList{"userId=u1;videoType=03;contentId=h1%3BuserId%3Du9"});
}

// Unlike the movie page, this page has no countdown: the player shows at once, inline in the
// scroll view's content, and the record carries videoType 03.
TEST_F(HotSecondClassVCTest, PlayStartsTheClipAtOnceAndRecordsIt)
{
    // Without the test streams the test fails with their error text instead of waiting for a frame
    // that never comes.
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    logIn("u7");
    answer("/hotVideoContentViewServlet", clip("h9", media("vod")));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));

    tap(findByName<Button>(page, "playButton"));
    FMGVideoPlayView* player = page->fmVideoPlayer();
    EXPECT_FALSE(player->isHidden());
    EXPECT_EQ(player->frame(), page->inlinePlayerFrame());
    EXPECT_EQ(player->parentWidget(), page->playScrollView()->contentView());
    EXPECT_TRUE(player->playOrPauseBtn()->isSelected());
    // On failure the player's own error text goes into the message.
    ASSERT_TRUE(firstFrame(page)) << player->player()->errorText().toStdString();

    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));
    EXPECT_EQ(playRecords(), QStringList{"userId=u7;videoType=03;contentId=h9"});
}

// The first block shows that a missing id alone still plays. The loop shows that no address in the
// list plays, not even as a web page.
TEST_F(HotSecondClassVCTest, AClipWithoutAPlayableAddressOrIdRecordsNothing)
{
    // A clip without a content id plays, but leaves no record.
    {
        QJsonObject reply = clip("x", media("vod"));
        reply.remove("contentId");
        answer("/hotVideoContentViewServlet", reply);
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        tap(findByName<Button>(page, "playButton"));
        EXPECT_FALSE(page->fmVideoPlayer()->isHidden());
        page->gobackAction();
        advance(1000);
    }
    // Seven kinds of address: none at all, null, empty, a file: address, a javascript: address, a
    // number, and a file address of a page in the resource directory.
    const QList<QJsonValue> addresses = {QJsonValue(), QJsonValue(QJsonValue::Null), QJsonValue(""),
                                         QJsonValue("file:///etc/passwd"), QJsonValue("javascript:alert(1)"),
                                         QJsonValue(42), QJsonValue(QUrl::fromLocalFile(Resources::directory() + "/clip.html").toString())};
    for (const QJsonValue& address : addresses) {
        SCOPED_TRACE(address.toVariant().toString().toStdString());
        // Marked as a web page: refused all the same.
        QJsonObject reply = clip("h1", address, ".html");
        // clip always writes playUrl, so the case with no address removes the key to test a reply
        // without one.
        if (address.isUndefined())
            reply.remove("playUrl");
        answer("/hotVideoContentViewServlet", reply);
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        tap(findByName<Button>(page, "playButton"));
        EXPECT_EQ(toastTexts(page), QStringList{"播放错误"});
        EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
        // With format ".html" no web view is made either: the address alone is refused.
        EXPECT_EQ(page->playWeb(), nullptr);
        page->gobackAction();
        advance(1000);
    }
    // Lets any record the pages might have queued go out before checking that none did.
    flushEvents();
    EXPECT_TRUE(playRecords().isEmpty());
}

TEST_F(HotSecondClassVCTest, MalformedRepliesNeitherCrashNorPlay)
{
    // 播放错误 is the text this page shows when play fails.
    checkMalformedReplies("/hotVideoContentViewServlet", [this] { return open(); }, "播放错误");
}

TEST_F(HotSecondClassVCTest, AFailedRequestSaysSoInsteadOfOfferingPlay)
{
    checkFailedRequests("/hotVideoContentViewServlet", [this] { return open(); });
}

TEST_F(HotSecondClassVCTest, WebClipsAreToldByFormatOrAddress)
{
    struct Case
    {
        std::optional<QString> format;
        QString address;
        bool web;
    };
    const QList<Case> cases = {
        {".html", "http://h/x.m3u8", true},
        {"html", "http://h/a.html", true},
        {"html", "http://h/a.mp4", false},
        {std::nullopt, "http://h/a.html", true},
        {std::nullopt, "http://h/a.m3u8", false},
        {"HTML", "http://h/a.HTML", false},
        // The address needs only to end in "html", with or without a dot before it.
        {std::nullopt, "http://h/a.shtml", true},
        {"mp4", "http://h/clip?view=html", true},
        {std::nullopt, "http://h/html/a.mp4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(HotSecondClassVC::isWebClip(c.format, c.address), c.web);
    }
}

TEST_F(HotSecondClassVCTest, StripScaleAndShortStripsLeaveTheirExtraTilesEmptyAndInert)
{
    for (const auto& [width, scale] : QList<std::pair<double, double>>{{480, 0.55}, {568, 0.65}, {667, 0.75},
                                                                        {736, 0.85}, {812, 0.85}})
        EXPECT_DOUBLE_EQ(HotSecondClassVC::stripScale(width), scale) << width;

    // A full strip first, then a clip with only two more.
    answer("/hotVideoContentViewServlet", [this](const RecordedRequest& request) {
        QJsonObject reply = clip("c1", "http://127.0.0.1:1/a.m3u8");
        // value_or("") sends an unreadable body to the full reply. The ';' after w2 keeps an id
        // such as w20 from matching.
        if (FormCode::decipher(request.body).value_or("").startsWith("contentId=w2;"))
            reply["watchingList"] = clips(2, "w");
        return Reply::json(reply);
    });
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    WatchingStrip* strip = page->watchingStrip();
    EXPECT_EQ(strip->caption(2)->text(), "片段2");
    // The tap point is tile 2's centre in the strip's own coordinates; tile 2 is w2, so this sends
    // the second request.
    tap(strip, frameIn(strip->tile(2), strip).center());
    ASSERT_TRUE(waitForRequestsTo("/hotVideoContentViewServlet", 2));
    ASSERT_TRUE(waitForReply(page));
    // Requests are cleared so the empty-tile check below sees only requests sent after the short
    // strip arrived.
    peer.clearRequests();
    EXPECT_EQ(strip->itemCount(), 2);
    EXPECT_EQ(strip->caption(1)->text(), "片段1");
    // Tile 2 lies past the two items now held: it keeps no caption and no image from the full
    // strip before.
    EXPECT_EQ(strip->caption(2)->text(), "");
    EXPECT_TRUE(strip->tile(2)->image().isNull());

    // An empty tile does nothing; a tile with a clip loads that clip.
    tap(strip, frameIn(strip->tile(4), strip).center());
    flushEvents();
    // Requests were cleared after the short strip, so an empty list proves the tap on tile 4 sent
    // nothing.
    EXPECT_TRUE(paramTexts("/hotVideoContentViewServlet").isEmpty());
    tap(strip, frameIn(strip->tile(1), strip).center());
    ASSERT_TRUE(waitForRequestsTo("/hotVideoContentViewServlet", 1));
    // No login in this test, so mobile is empty; the id is the picked tile's w1.
    EXPECT_EQ(paramTexts("/hotVideoContentViewServlet").last(), "contentId=w1;mobile=");
    // The opener's content id stays.
    EXPECT_EQ(page->contentId(), "c1");
}

TEST_F(HotSecondClassVCTest, APickWhilePlayingPlaysTheNewClipAndOnlyTheNewestPickShows)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    // The first pick's reply comes late, after the second pick's.
    answer("/hotVideoContentViewServlet", [this](const RecordedRequest& request) {
        const QString params = FormCode::decipher(request.body).value_or(QString());
        if (params.startsWith("contentId=r0;"))
            return Reply::json(clip("r0", media("vod"))).withDelay(800);
        if (params.startsWith("contentId=r1;"))
            return Reply::json(clip("r1", media("silent")));
        return Reply::json(clip("c1", media("vod")));
    });
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    tap(findByName<Button>(page, "playButton"));
    ASSERT_TRUE(firstFrame(page));

    CollectionView* list = page->leftCollectionView();
    list->layoutIfNeeded();
    // Item 0 of the left list is r0, item 1 is r1. With the opening request that makes three.
    tap(list, list->layoutAttributesForItemAtIndexPath(IndexPath::forItem(0, 0))->frame.center().toPoint());
    tap(list, list->layoutAttributesForItemAtIndexPath(IndexPath::forItem(1, 0))->frame.center().toPoint());
    ASSERT_TRUE(waitForRequestsTo("/hotVideoContentViewServlet", 3));
    ASSERT_TRUE(waitForReply(page));
    // Two records: c1 from pressing play and r1 from the newer pick. r0's reply must add none.
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 2));
    // The late reply of the older pick changes nothing.
    QTest::qWait(1200);
    EXPECT_EQ(page->movieIfoLb()->text(), "标题r1");
    EXPECT_EQ(page->fmVideoPlayer()->urlString(), media("silent"));
    EXPECT_FALSE(page->fmVideoPlayer()->isHidden());
    EXPECT_EQ(page->fmVideoPlayer()->player()->rate(), 1.0);
    // userId is empty because no one logged in.
    EXPECT_EQ(playRecords(), (QStringList{"userId=;videoType=03;contentId=c1", "userId=;videoType=03;contentId=r1"}));
}

TEST_F(HotSecondClassVCTest, APickWithoutAnAddressTakesTheOldClipAway)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/hotVideoContentViewServlet", [this](const RecordedRequest& request) {
        const QString params = FormCode::decipher(request.body).value_or(QString());
        if (params.startsWith("contentId=w0;"))
            return Reply::json(clip("w0", ""));
        return Reply::json(clip("c1", media("vod")));
    });
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    tap(findByName<Button>(page, "playButton"));
    // Tile 0 of the watching strip is w0.
    tap(page->watchingStrip(), frameIn(page->watchingStrip()->tile(0), page->watchingStrip()).center());
    ASSERT_TRUE(waitForRequestsTo("/hotVideoContentViewServlet", 2));
    ASSERT_TRUE(waitForReply(page));
    EXPECT_EQ(page->movieIfoLb()->text(), "标题w0");
    EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
    // Rate 0 shows the old clip was stopped, not only hidden.
    EXPECT_EQ(page->fmVideoPlayer()->player()->rate(), 0.0);
    tap(findByName<Button>(page, "playButton"));
    EXPECT_EQ(toastTexts(page), QStringList{"播放错误"});
}

TEST_F(HotSecondClassVCTest, FullScreenAndBackWhilePlaying)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/hotVideoContentViewServlet", clip("c1", media("vod")));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    tap(findByName<Button>(page, "playButton"));
    FMGVideoPlayView* player = page->fmVideoPlayer();
    ASSERT_TRUE(firstFrame(page));

    tap(player->fullScreenBtn());
    // qobject_cast gives null when nothing or something else is presented, which the ASSERT
    // catches.
    auto* container = qobject_cast<FullViewController*>(page->presentedViewController());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(player->parentWidget(), container->view());
    EXPECT_FALSE(player->backView()->isHidden());
    // The full-screen frame is checked only after 200 ms on the manual clock has let the move
    // settle.
    advance(200);
    EXPECT_EQ(player->frame(), QRectF(container->view()->rect()));
    // New frames after this count show playback goes on inside the container.
    const quint64 frames = player->playerLayer()->framesRendered();
    EXPECT_TRUE(waitUntil([&] { return player->playerLayer()->framesRendered() > frames; }, 60000));

    tap(player->backButton());
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_EQ(player->parentWidget(), page->playScrollView()->contentView());
    EXPECT_EQ(player->frame(), page->inlinePlayerFrame());
    EXPECT_TRUE(player->backView()->isHidden());
    EXPECT_EQ(player->player()->rate(), 1.0);
    flushEvents();
    // Counted after flushEvents, so only frames drawn back in the inline place count.
    const quint64 after = player->playerLayer()->framesRendered();
    EXPECT_TRUE(waitUntil([&] { return player->playerLayer()->framesRendered() > after; }, 60000));

    // A second time works as the first (a new container).
    tap(player->fullScreenBtn());
    ASSERT_NE(page->presentedViewController(), nullptr);
    // Only the player's parent is checked: it is in whatever container is presented now.
    EXPECT_EQ(player->parentWidget(), qobject_cast<FullViewController*>(page->presentedViewController())->view());
}

TEST_F(HotSecondClassVCTest, BackStopsTheClipAndNothingLaterPlaysOrRecords)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/hotVideoContentViewServlet", [this](const RecordedRequest& request) {
        const QString params = FormCode::decipher(request.body).value_or(QString());
        if (params.startsWith("contentId=r2;"))
            return Reply::json(clip("r2", media("silent"))).withDelay(500);
        return Reply::json(clip("c1", media("vod")));
    });
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    tap(findByName<Button>(page, "playButton"));
    // QPointer turns null when the player is deleted, so the later checks read null instead of a
    // dangling pointer.
    QPointer<FMGVideoPlayView> player = page->fmVideoPlayer();
    ASSERT_TRUE(firstFrame(page));
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));

    // A pick, then back before its reply comes.
    CollectionView* list = page->leftCollectionView();
    // Item 2 of the left list is r2.
    tap(list, list->layoutAttributesForItemAtIndexPath(IndexPath::forItem(2, 0))->frame.center().toPoint());
    ASSERT_TRUE(waitForRequestsTo("/hotVideoContentViewServlet", 2));
    QPointer<HotSecondClassVC> alive(page);
    tap(page->backButton());
    // The player stops at the tap itself, before the page has slid away.
    EXPECT_EQ(player->player()->rate(), 0.0);
    EXPECT_FALSE(player->playOrPauseBtn()->isSelected());
    // While the page slides away the late reply arrives: it neither plays nor records.
    QTest::qWait(800);
    // The page may already be gone; its label is read only through a live pointer.
    if (alive) {
        EXPECT_NE(alive->movieIfoLb()->text(), "标题r2");
    }
    // The slide ends on the manual clock, after which page and player must be deleted.
    advance(1000);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(player);
    // Only c1's record from before back; r2's reply added none.
    EXPECT_EQ(playRecords().size(), 1);
}

TEST_F(HotSecondClassVCTest, TheTitleExpandsToItsTextAndCollapses)
{
    answer("/hotVideoContentViewServlet", clip("c1", "http://127.0.0.1:1/a.m3u8"));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    // The label's width on this page: the right column less 70.
    const double width = page->rightWidth() - 70;
    struct Case
    {
        QString text;
        double expanded;
    };
    // Four hundred copies of one character, measured at 13 points. The ASSERT makes sure the long
    // case really grows past the collapsed 40.
    const QString longText = QString(400, QChar(0x6587));
    const double longHeight = HotSecondClassVC::textHeight(longText, 13, width);
    ASSERT_GT(longHeight, 40);
    // A short title expands to 40, so no taller than collapsed. A long one expands to its measured
    // height plus 10, with the head view following the label.
    for (const Case& c : {Case{"短标题", 40}, Case{longText, longHeight + 10}}) {
        page->movieIfoLb()->setText(c.text);
        page->hotIfoMoreAction();
        EXPECT_DOUBLE_EQ(page->movieIfoLb()->frame().height(), c.expanded);
        EXPECT_DOUBLE_EQ(page->headView()->frame().height(), c.expanded);
        // A second call collapses again to the fixed 40.
        page->hotIfoMoreAction();
        EXPECT_DOUBLE_EQ(page->movieIfoLb()->frame().height(), 40);
    }
}

// The right column scrolls as one and reaches the end of the strip, captions included, at every
// screen size, with a long title opened and closed again.
TEST_F(HotSecondClassVCTest, TheRightColumnScrollsAsOneAndReachesTheEndOfTheStrip)
{
    // useScreen makes a new window and root screen for each size, so every pass lays out from
    // scratch.
    for (const char* size : {"480x320", "568x320", "667x375", "736x414"}) {
        SCOPED_TRACE(size);
        useScreen(size);
        QJsonObject programme = clip("c1", "http://127.0.0.1:1/a.m3u8");
        // The phrase repeated 120 times makes a title long enough to need the expanding.
        programme.insert("contentName", QString("很长的标题，").repeated(120));
        answer("/hotVideoContentViewServlet", programme);
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        // Runs the shared right-column check; the trace names the title's state when it fails.
        const auto check = [&](const char* state) {
            SCOPED_TRACE(state);
            expectRightColumnScrollsAsOne(page, page->rightTableView(), page->watchingStrip());
        };
        check("closed");
        page->hotIfoMoreAction();
        check("opened");
        page->hotIfoMoreAction();
        check("closed again at the end");
        page->gobackAction();
        advance(1000);
    }
}

TEST_F(HotSecondClassVCTest, AWebClipOpensInAWebViewAndALaterPickGoesThroughTheSameChoice)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    const QString vod = media("vod");
    // A page that keeps fetching while it is shown.
    const QByteArray ticking = "<html><body style='background:#222'>"
                               "<script>setInterval(function(){fetch('/clips/tick');}, 50);</script></body></html>";
    // Served under a video name, this page fetches /clips/tick every 50 ms, so its running shows
    // as tick requests.
    peer.on("/clips/a.m3u8", Reply::html(ticking));
    peer.on("/clips/b.html", Reply::html("<html><body style='background:#333'>b</body></html>"));
    peer.on("/clips/tick", Reply::text("ok"));
    answer("/hotVideoContentViewServlet", [this, vod](const RecordedRequest& request) {
        const QString params = FormCode::decipher(request.body).value_or(QString());
        if (params.startsWith("contentId=r0;"))
            return Reply::json(clip("r0", peer.url("/clips/b.html"), "html"));
        if (params.startsWith("contentId=r1;"))
            return Reply::json(clip("r1", vod));
        // A web page under a video-like name: the format says what it is.
        return Reply::json(clip("c1", peer.url("/clips/a.m3u8"), ".html"));
    });
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    // The browser engine is loaded only when a web clip opens.
    const bool loadedBefore = ModuleLoader::isLoaded("webengine");
    if (!loadedBefore) {
        EXPECT_FALSE(engineMapped());
    }

    tap(findByName<Button>(page, "playButton"));
    QPointer<WebView> web = page->playWeb();
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(engineMapped());
    EXPECT_FALSE(web->isHidden());
    EXPECT_EQ(web->parentWidget(), page->playScrollView()->contentView());
    // The web view covers the poster area at the content view's origin: the right column wide, the
    // poster high.
    EXPECT_EQ(web->frame(), QRectF(0, 0, page->rightWidth(), page->posterHeight()));
    EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
    // Tick requests arriving show the page's script runs in the view.
    EXPECT_TRUE(waitUntil([&] { return !peer.requestsTo("/clips/tick").isEmpty(); }, webWaitMs));
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));

    // Another web clip loads in the same web view, and the first page's fetching ends.
    CollectionView* list = page->leftCollectionView();
    tap(list, list->layoutAttributesForItemAtIndexPath(IndexPath::forItem(0, 0))->frame.center().toPoint());
    ASSERT_TRUE(waitForRequestsTo("/hotVideoContentViewServlet", 2));
    ASSERT_TRUE(waitForReply(page));
    // The same web view object, not a new one, takes the second web clip.
    EXPECT_EQ(page->playWeb(), web.data());
    EXPECT_TRUE(waitUntil([&] { return !peer.requestsTo("/clips/b.html").isEmpty(); }, webWaitMs));
    // Once b.html has loaded in place of the ticking page, tick requests stop.
    EXPECT_TRUE(fetchingStops("/clips/tick"));

    // A video clip takes the web view away, with its render process, and plays in the player.
    const qint64 renderer = web->renderProcessId();
    EXPECT_GT(renderer, 0);
    tap(list, list->layoutAttributesForItemAtIndexPath(IndexPath::forItem(1, 0))->frame.center().toPoint());
    ASSERT_TRUE(waitForRequestsTo("/hotVideoContentViewServlet", 3));
    ASSERT_TRUE(waitForReply(page));
    // The QPointer is null: the web view itself was deleted, not only hidden.
    EXPECT_FALSE(web);
    EXPECT_EQ(page->playWeb(), nullptr);
    EXPECT_FALSE(page->fmVideoPlayer()->isHidden());
    EXPECT_EQ(page->fmVideoPlayer()->urlString(), vod);
    // Waits for the process to end only when an id was read.
    if (renderer > 0) {
        EXPECT_TRUE(waitUntil([&] { return !processRuns(renderer); }, webWaitMs));
    }
    // Web clips are recorded like videos: c1, r0 and r1 in the order they opened.
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 3));
    EXPECT_EQ(playRecords(), (QStringList{"userId=;videoType=03;contentId=c1", "userId=;videoType=03;contentId=r0",
                                          "userId=;videoType=03;contentId=r1"}));
}

TEST_F(HotSecondClassVCTest, APageWithoutWebClipsNeverLoadsTheBrowserEngine)
{
    // The check needs a process in which the engine is not yet loaded.
    if (ModuleLoader::isLoaded("webengine"))
        GTEST_SKIP() << "an earlier test of this process opened a web page";
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    // Format "m3u8" and a stream address: the video path alone, no web view.
    answer("/hotVideoContentViewServlet", clip("c1", media("vod"), "m3u8"));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    tap(findByName<Button>(page, "playButton"));
    ASSERT_TRUE(firstFrame(page));
    EXPECT_EQ(page->playWeb(), nullptr);
    EXPECT_FALSE(engineMapped());
}

TEST_F(HotSecondClassVCTest, BackEndsTheWebClipsPage)
{
    peer.on("/clips/a.html", Reply::html("<html><body><script>setInterval(function(){fetch('/clips/tick');}, 50);"
                                         "</script></body></html>"));
    peer.on("/clips/tick", Reply::text("ok"));
    answer("/hotVideoContentViewServlet", clip("c1", peer.url("/clips/a.html")));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    tap(findByName<Button>(page, "playButton"));
    QPointer<WebView> web = page->playWeb();
    ASSERT_NE(web, nullptr);
    // Tick requests show the page runs before back.
    ASSERT_TRUE(waitUntil([&] { return !peer.requestsTo("/clips/tick").isEmpty(); }, webWaitMs));
    const qint64 renderer = web->renderProcessId();
    EXPECT_GT(renderer, 0);

    QPointer<HotSecondClassVC> alive(page);
    tap(page->backButton());
    // The web view goes at once, not with the page after its slide.
    EXPECT_FALSE(web);
    if (renderer > 0) {
        EXPECT_TRUE(waitUntil([&] { return !processRuns(renderer); }, webWaitMs));
    }
    // Nothing of the page is fetched any more.
    EXPECT_TRUE(fetchingStops("/clips/tick"));
    // The page itself goes only after its slide on the manual clock.
    advance(1000);
    EXPECT_FALSE(alive);
}

} // namespace
