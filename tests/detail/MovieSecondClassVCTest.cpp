// The movie page against the loopback back end: the reply's texts, the stream chosen by network
// type, the quality lists, the countdown on the manual clock, play to the first frame, the play
// record, picks during the countdown and while playing, full screen, and back.
#include "DetailFixture.h"

#include "FMGVideoPlayView.h"
#include "FormCode.h"
#include "FullView.h"
#include "FullViewController.h"
#include "JYMaskView.h"
#include "MovieSecondClassVC.h"
#include "PlayCountdown.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "WatchingStrip.h"
#include "lists/CollectionView.h"
#include "lists/TableView.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"
#include "window/Window.h"

#include <QImage>
#include <QJsonArray>
#include <QTest>

namespace {

// Ids are prefix plus index, as with movies(4, "r") giving r0 to r3, named 电影0 and on.
QJsonArray movies(int count, const QString& prefix)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"contentId", QStringLiteral("%1%2").arg(prefix).arg(i)},
                                {"contentName", QStringLiteral("电影%1").arg(i)},
                                {"imgUrl", QStringLiteral("http://127.0.0.1:1/%1.jpg").arg(i)}});
    return list;
}

class MovieSecondClassVCTest : public DetailTest
{
protected:
    // Streams are inserted last, so any key given there, a base key included, takes the given
    // value.
    static QJsonObject movieData(const QString& id, const QJsonObject& streams)
    {
        QJsonObject data{{"contentId", id}, {"contentName", "电影" + id}, {"director", "导演甲"},
                         {"producezon", "内地"}, {"videoType", "剧情"}, {"description", "一部电影"},
                         {"imgUrl", "http://127.0.0.1:1/poster.jpg"}};
        for (auto it = streams.begin(); it != streams.end(); ++it)
            data.insert(it.key(), it.value());
        return data;
    }
    // Each reply holds four recommended movies (r0 to r3), eight watching ones (w0 to w7) and the
    // roles 甲 and 乙.
    static QJsonObject reply(const QJsonObject& data)
    {
        return QJsonObject{{"movieData", data}, {"recommendList", movies(4, "r")},
                           {"watchingList", movies(8, "w")}, {"roles", QJsonArray{"甲", "乙"}}};
    }

    // Id, back type and handed-over addresses are all set before present, so the page has them
    // when it first shows and asks.
    MovieSecondClassVC* open(const QString& contentId = QStringLiteral("m1"), const QStringList& urlArr = {})
    {
        auto* page = new MovieSecondClassVC;
        page->setContentId(contentId);
        page->setBackTpye(QStringLiteral("大片"));
        page->setUrlArr(urlArr);
        present(page);
        return page;
    }

    bool firstFrame(MovieSecondClassVC* page)
    {
        return waitUntil([&] { return page->fmVideoPlayer()->playerLayer()->framesRendered() > 0; }, 60000);
    }
    // Presses play and lets the countdown run out on the manual clock.
    void playThroughCountdown(MovieSecondClassVC* page)
    {
        tap(page->playButton());
        advance(3000);
    }
    // Opens the page and, once its reply is in, presses play and lets the countdown run out;
    // null when no reply came.
    MovieSecondClassVC* openAndPlay()
    {
        auto* page = open();
        if (!waitForReply(page))
            return nullptr;
        playThroughCountdown(page);
        return page;
    }
    // Answers the movie "m1" (the test stream "vod"), and the movie picked with these streams.
    void answerWithPick(const QString& picked, const QJsonObject& streams)
    {
        answer("/movieContentView", [this, picked, streams](const RecordedRequest& request) {
            // The ';' after the id keeps, say, w2 from matching w20.
            if (FormCode::decipher(request.body).value_or("").startsWith("contentId=" + picked + ";"))
                return Reply::json(reply(movieData(picked, streams)));
            return Reply::json(reply(movieData("m1", {{"sdPlayUrl", media("vod")}})));
        });
    }
    // Presses play, and a second into the countdown picks the strip's third movie ("w2") and
    // waits for its reply.
    void pickDuringTheCountdown(MovieSecondClassVC* page)
    {
        tap(page->playButton());
        advance(1000);
        WatchingStrip* strip = page->watchingStrip();
        // Tile 2 of the strip is w2.
        tap(strip, frameIn(strip->tile(2), strip).center());
        ASSERT_TRUE(waitForRequestsTo("/movieContentView", 2));
        ASSERT_TRUE(waitForReply(page));
    }
};

TEST_F(MovieSecondClassVCTest, TheStreamIsChosenByNetworkTypeAndTheQualityListFollows)
{
    struct Case
    {
        QString network;
        QJsonObject streams;
        QString chosen;
        QStringList labels;
        QString title;
    };
    // Four distinct addresses on port 9: from the cases, videoUrl is 流畅, sdPlayUrl 高清, hPlayUrl 标清
    // and superPlayUrl 超清.
    const QString v = "http://127.0.0.1:9/v.m3u8", h = "http://127.0.0.1:9/h.m3u8",
                  sd = "http://127.0.0.1:9/sd.m3u8", sup = "http://127.0.0.1:9/super.m3u8";
    // The chosen quality's label comes first, the others follow. On wifi h is chosen, listed
    // before v and super, and the null sd is left out.
    const QList<Case> cases = {
        {"3g", {{"videoUrl", v}, {"sdPlayUrl", sd}}, sd, {"高清", "流畅"}, "高清"},
        {"2g", {{"videoUrl", v}, {"sdPlayUrl", sd}}, v, {"流畅", "高清"}, "流畅"},
        {"wifi", {{"videoUrl", v}, {"hPlayUrl", h}, {"sdPlayUrl", QJsonValue::Null}, {"superPlayUrl", sup}},
         h, {"标清", "流畅", "超清"}, "标清"},
        {"4g", {{"superPlayUrl", sup}}, sup, {"超清"}, "超清"},
        // Nothing playable: the titles keep what they had.
        {"wifi", {{"videoUrl", ""}, {"hPlayUrl", ""}, {"sdPlayUrl", ""}, {"superPlayUrl", ""}}, "", {}, "高清"},
        {"wifi", {{"hPlayUrl", "ftp://127.0.0.1/a"}, {"sdPlayUrl", 7}}, "", {}, "高清"},
        // No network: no choice, but the movie's qualities are listed.
        {"none", {{"videoUrl", v}, {"sdPlayUrl", sd}}, "", {"流畅", "高清"}, "高清"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.network + " " + c.chosen).toStdString());
        answer("/movieContentView", reply(movieData("m1", c.streams)));
        // Opening without a network sends no request, so the page opens on wifi. The case's own
        // type is set before the reply is read.
        setNetwork(c.network == "none" ? "wifi" : c.network);
        auto* page = open();
        // The reply is read on this network.
        setNetwork(c.network);
        ASSERT_TRUE(waitForReply(page));
        EXPECT_EQ(page->firstPlayUrl().value_or("<none>"), c.chosen);
        EXPECT_EQ(page->screenSelectDataArr(), c.labels);
        EXPECT_EQ(page->screenSelectBtn()->title(), c.title);
        EXPECT_EQ(page->episodePlayTypeBtn()->title(), c.title);
        // With no address, play shows 播放地址错误 and starts no countdown.
        if (c.chosen.isEmpty()) {
            tap(page->playButton());
            EXPECT_TRUE(toastTexts(page).contains("播放地址错误"));
            EXPECT_FALSE(page->countdown()->isRunning());
        } else {
            // The choice waits in the hidden player.
            EXPECT_EQ(page->fmVideoPlayer()->urlString(), c.chosen);
            EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
        }
        page->gobackAction();
        advance(1000);
    }
}

TEST_F(MovieSecondClassVCTest, TheReplyFillsTheTextsAndMissingValuesReadAsNoData)
{
    struct Case
    {
        QJsonObject changes;
        QString director, type, description;
    };
    // Director reads "导演：" plus director, "/" and producezon; an empty producezon drops the slash
    // part. An empty or null director reads 无数据, a null type too, and a null description reads 无.
    const QList<Case> cases = {
        {{}, "导演：导演甲/内地", "类型：剧情", "简介：一部电影"},
        {{{"producezon", ""}}, "导演：导演甲", "类型：剧情", "简介：一部电影"},
        {{{"director", ""}}, "导演：无数据", "类型：剧情", "简介：一部电影"},
        {{{"director", QJsonValue::Null}, {"videoType", QJsonValue::Null}, {"description", QJsonValue::Null}},
         "导演：无数据", "类型：无数据", "简介：无"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.director.toStdString());
        QJsonObject data = movieData("m1", {{"sdPlayUrl", media("vod")}});
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            data.insert(it.key(), it.value());
        answer("/movieContentView", reply(data));
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        EXPECT_EQ(page->movieDirectorLb()->text(), c.director);
        EXPECT_EQ(page->movieVideoTypeLb()->text(), c.type);
        EXPECT_EQ(page->movieIfoLb()->text(), c.description);
        EXPECT_EQ(page->movieRolesLb()->text(), "演员：甲/乙");
        EXPECT_EQ(page->movieNameLb()->text(), "电影m1");
        // The full-screen title follows the movie even without a description.
        EXPECT_EQ(page->episodePlayLb()->text(), "电影m1");
        // Eight watching movies in the reply give six items in the strip.
        EXPECT_EQ(page->watchingStrip()->itemCount(), 6);
        page->gobackAction();
        advance(1000);
    }
}

// The right column scrolls as one and reaches the end of the strip, at every screen size, with
// a long actors line and a long description, opened and closed again.
TEST_F(MovieSecondClassVCTest, TheRightColumnScrollsAsOneAndReachesTheEndOfTheStrip)
{
    for (const char* size : {"480x320", "568x320", "667x375", "736x414"}) {
        SCOPED_TRACE(size);
        useScreen(size);
        QJsonObject data = movieData("m1", {{"sdPlayUrl", "http://127.0.0.1:9/sd.m3u8"}});
        // A long description and, below, forty roles make both expanding texts long at every size.
        data.insert("description", QString("很长的简介，").repeated(120));
        QJsonObject programme = reply(data);
        QJsonArray roles;
        for (int i = 0; i < 40; ++i)
            roles.append(QStringLiteral("演员%1").arg(i));
        programme.insert("roles", roles);
        answer("/movieContentView", programme);
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        const auto check = [&](const char* state) {
            SCOPED_TRACE(state);
            expectRightColumnScrollsAsOne(page, page->rightTableView(), page->watchingStrip());
        };
        check("closed");
        // Each call toggles: the first opens the texts, the second closes them.
        page->movieIfoMoreAction();
        check("opened");
        page->movieIfoMoreAction();
        check("closed again at the end");
        page->gobackAction();
        advance(1000);
    }
}

TEST_F(MovieSecondClassVCTest, MalformedRepliesNeitherCrashNorPlay)
{
    // 播放地址错误 is this page's failure text.
    checkMalformedReplies("/movieContentView", [this] { return open(); }, "播放地址错误");
}

TEST_F(MovieSecondClassVCTest, AFailedRequestSaysSoInsteadOfOfferingPlay)
{
    checkFailedRequests("/movieContentView", [this] { return open(); });
}

TEST_F(MovieSecondClassVCTest, AFailedReplyLeavesThePageAsItIs)
{
    answer("/movieContentView", [this](const RecordedRequest& request) {
        // Only the pick of r1 fails with 503; the opening request gets the full m1 reply.
        if (FormCode::decipher(request.body).value_or("").startsWith("contentId=r1;"))
            return Reply::ofStatus(503);
        return Reply::json(reply(movieData("m1", {{"sdPlayUrl", media("vod")}})));
    });
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    CollectionView* list = page->leftCollectionView();
    ASSERT_NE(list, nullptr);
    list->layoutIfNeeded();
    // Called directly rather than tapped: item 1 of the left list is r1.
    page->didSelectItemAtIndexPath(list, IndexPath::forItem(1, 0));
    ASSERT_TRUE(waitForReply(page));
    EXPECT_EQ(page->movieRolesLb()->text(), "演员：甲/乙");
    EXPECT_EQ(page->movieNameLb()->text(), "电影m1");
    // The failed pick leaves m1's texts and address in place.
    EXPECT_EQ(page->firstPlayUrl(), media("vod"));
    // The failure is told; the movie on show keeps its play button.
    EXPECT_EQ(toastTexts(page), QStringList{"请检查网络"});
    EXPECT_TRUE(page->playButton()->isVisibleTo(page));
    // No failure label: the failure message goes only to a toast while a movie is on show.
    EXPECT_FALSE(page->failureLabel());
}

TEST_F(MovieSecondClassVCTest, AFailedRequestCoversThePlaySignOfThePlaceholderPoster)
{
    // Every request to the service gets 502, so the page never gets data and keeps its placeholder
    // poster.
    peer.on(servicePath("/movieContentView"), Reply::ofStatus(502));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    ImageView* poster = page->playImageBg();
    // Converting to RGB32 makes pixelColor read plain channels.
    const QImage image = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The poster's rectangle in page coordinates, for the scan below.
    const QRect area(poster->mapTo(page, QPoint(0, 0)), poster->size());
    // The placeholder draws its play sign in RGB 74, 71, 96; the message is white.
    bool playSign = false;
    bool message = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as the play sign when each channel is within 5 of 74, 71, 96. The
            // message counts when all three channels exceed 230.
            playSign = playSign || (qAbs(c.red() - 74) < 6 && qAbs(c.green() - 71) < 6 && qAbs(c.blue() - 96) < 6);
            message = message || (c.red() > 230 && c.green() > 230 && c.blue() > 230);
        }
    }
    EXPECT_FALSE(playSign) << "nothing on the poster offers play";
    EXPECT_TRUE(message);
}

TEST_F(MovieSecondClassVCTest, NoNetworkAtOpeningShowsTheMessageAndAsksNothing)
{
    setNetwork("none");
    auto* page = open();
    EXPECT_EQ(toastTexts(page), QStringList{"请检查网络"});
    // Lets any request the page queued go out before checking that none did.
    flushEvents();
    EXPECT_TRUE(peer.requestsTo(servicePath("/movieContentView")).isEmpty());
    // The poster says so instead of offering play.
    EXPECT_FALSE(page->playButton()->isVisibleTo(page));
    ASSERT_TRUE(page->failureLabel());
    EXPECT_EQ(page->failureLabel()->text(), "请检查网络");
}

TEST_F(MovieSecondClassVCTest, PlayCountsDownThenPlaysTheChosenStreamAndRecordsIt)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    logIn("u5");
    // The reply's id is m77 though the page asks for m1; the record below takes the reply's id.
    // With both streams given, sdPlayUrl (the vod stream) is chosen here.
    answer("/movieContentView", reply(movieData("m77", {{"videoUrl", media("silent")}, {"sdPlayUrl", media("vod")}})));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    EXPECT_EQ(paramTexts("/movieContentView"), QStringList{"contentId=m1;mobile=u5"});
    // The quality button takes no touches before play.
    EXPECT_TRUE(page->screenSelectBtn()->testAttribute(Qt::WA_TransparentForMouseEvents));

    tap(page->playButton());
    ASSERT_TRUE(page->countdown()->isRunning());
    auto* count = findByTag<Label>(page, PlayCountdown::labelTag);
    ASSERT_NE(count, nullptr);
    // One reading per second of the manual clock: 3, 2, 1.
    QStringList shown{count->text()};
    advance(1000);
    shown.append(count->text());
    // A second press while counting changes nothing.
    tap(page->playButton());
    advance(1000);
    shown.append(count->text());
    EXPECT_EQ(shown, (QStringList{"3", "2", "1"}));
    EXPECT_FALSE(page->isPlaying());
    EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
    flushEvents();
    EXPECT_TRUE(playRecords().isEmpty());

    // The third second ends the countdown: its label goes and the chosen stream plays.
    advance(1000);
    EXPECT_FALSE(page->countdown()->isRunning());
    EXPECT_EQ(findByTag<Label>(page, PlayCountdown::labelTag), nullptr);
    EXPECT_TRUE(page->isPlaying());
    FMGVideoPlayView* player = page->fmVideoPlayer();
    EXPECT_FALSE(player->isHidden());
    EXPECT_EQ(player->frame(), page->inlinePlayerFrame());
    EXPECT_TRUE(player->playOrPauseBtn()->isSelected());
    EXPECT_EQ(player->urlString(), media("vod"));
    ASSERT_TRUE(firstFrame(page)) << player->player()->errorText().toStdString();
    EXPECT_FALSE(page->screenSelectBtn()->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));
    flushEvents();
    // videoType 02 on this page, 03 on the hot-clip page.
    EXPECT_EQ(playRecords(), QStringList{"userId=u5;videoType=02;contentId=m77"});
}

TEST_F(MovieSecondClassVCTest, AQualityPickSwitchesTheStreamUnderThePosterAndInFullScreen)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/movieContentView", reply(movieData("m1", {{"videoUrl", media("silent")}, {"sdPlayUrl", media("vod")}})));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    playThroughCountdown(page);
    FMGVideoPlayView* player = page->fmVideoPlayer();
    ASSERT_TRUE(firstFrame(page));

    // Under the poster: the list opens upwards from the button with the current quality first.
    tap(page->screenSelectBtn());
    TableView* list = page->screenSelectTableView();
    EXPECT_FALSE(list->isHidden());
    const QRectF button = page->screenSelectBtn()->geometry();
    // Twenty points left of the button and 75 above it, 90 by 70: a button at (300, 200) puts the
    // list at (280, 125).
    EXPECT_EQ(list->frame(), QRectF(button.x() - 20, button.y() - 75, 90, 70));
    // Row 0 is the current 高清 (vod); row 1, tapped next, is 流畅 (silent).
    EXPECT_EQ(list->indexPathForSelectedRow(), IndexPath::forRow(0, 0));
    list->layoutIfNeeded();
    tap(list, list->rectForRowAtIndexPath(IndexPath::forRow(1, 0)).center().toPoint());
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(page->screenSelectBtn()->title(), "流畅");
    EXPECT_EQ(page->episodePlayTypeBtn()->title(), "流畅");
    EXPECT_EQ(player->urlString(), media("silent"));
    EXPECT_EQ(player->player()->rate(), 1.0);
    const quint64 frames = player->playerLayer()->framesRendered();
    // More than two new frames show the new stream plays.
    EXPECT_TRUE(waitUntil([&] { return player->playerLayer()->framesRendered() > frames + 2; }, 60000));

    // In full screen: the mask holds the list; a pick closes both and switches back.
    tap(player->fullScreenBtn());
    advance(200);
    ASSERT_NE(page->presentedViewController(), nullptr);
    tap(page->episodePlayTypeBtn());
    JYMaskView* mask = page->blackView();
    EXPECT_FALSE(mask->isHidden());
    EXPECT_EQ(mask->parentWidget(), window()->canvas());
    // The mask covers all of the 667 by 375 canvas below its top 40 points.
    EXPECT_EQ(mask->frame(), QRectF(0, 40, 667, 335));
    TableView* fullList = page->episodePlayTypeTableView();
    EXPECT_FALSE(fullList->isHidden());
    // The full-screen list sits at the canvas's right edge, one point from the top.
    EXPECT_EQ(fullList->frame(), QRectF(667 - 90, 1, 90, 70));
    // Either a frozen tap timer or none at all passes.
    EXPECT_TRUE(player->isTapTimerFrozen() || player->tapTimer() == nullptr);
    // Row 1 is now selected because 流畅 became current under the poster.
    EXPECT_EQ(fullList->indexPathForSelectedRow(), IndexPath::forRow(1, 0));
    fullList->layoutIfNeeded();
    tap(fullList, fullList->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).center().toPoint());
    EXPECT_TRUE(mask->isHidden());
    EXPECT_FALSE(page->episodePlayTypeBtn()->isSelected());
    EXPECT_EQ(page->screenSelectBtn()->title(), "高清");
    EXPECT_EQ(player->urlString(), media("vod"));
    // The next press opens the list again.
    tap(page->episodePlayTypeBtn());
    EXPECT_FALSE(mask->isHidden());
    tap(page->episodePlayTypeBtn());
    EXPECT_TRUE(mask->isHidden());

    tap(player->backButton());
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_EQ(player->parentWidget(), page->playScrollView()->contentView());
    EXPECT_EQ(player->frame(), page->inlinePlayerFrame());
    EXPECT_EQ(player->player()->rate(), 1.0);
}

TEST_F(MovieSecondClassVCTest, APickDuringTheCountdownPlaysAndRecordsTheNewMovie)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answerWithPick("w2", {{"sdPlayUrl", media("silent")}});
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    ASSERT_NO_FATAL_FAILURE(pickDuringTheCountdown(page));
    EXPECT_TRUE(page->isNotPlayingAndClickLeft());
    EXPECT_FALSE(page->isPlaying());
    // One second counted before the pick plus two more completes the three: the countdown went on
    // and was not restarted.
    advance(2000);
    EXPECT_TRUE(page->isPlaying());
    EXPECT_EQ(page->fmVideoPlayer()->urlString(), media("silent"));
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));
    EXPECT_EQ(playRecords(), QStringList{"userId=;videoType=02;contentId=w2"});
}

TEST_F(MovieSecondClassVCTest, APickWhilePlayingPlaysTheNewMovieAtOnceWithoutARecord)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/movieContentView", [this](const RecordedRequest& request) {
        const QString params = FormCode::decipher(request.body).value_or("");
        if (params.startsWith("contentId=r3;"))
            return Reply::json(reply(movieData("r3", {{"sdPlayUrl", media("silent")}})));
        // r2 has no streams and its reply is held 600 ms, so it arrives after r3's.
        if (params.startsWith("contentId=r2;"))
            return Reply::json(reply(movieData("r2", {}))).withDelay(600);
        return Reply::json(reply(movieData("m1", {{"sdPlayUrl", media("vod")}})));
    });
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    playThroughCountdown(page);
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));

    // Two picks: the older one's reply comes last and is dropped.
    CollectionView* list = page->leftCollectionView();
    // Items 2 and 3 of the left list are r2 and r3.
    page->didSelectItemAtIndexPath(list, IndexPath::forItem(2, 0));
    page->didSelectItemAtIndexPath(list, IndexPath::forItem(3, 0));
    ASSERT_TRUE(waitForRequestsTo("/movieContentView", 3));
    ASSERT_TRUE(waitForReply(page));
    // Real time past r2's 600 ms delay, so the dropped reply has come in.
    QTest::qWait(900);
    EXPECT_EQ(page->movieNameLb()->text(), "电影r3");
    // No toast: r2's reply without an address, if applied, would have shown one.
    EXPECT_TRUE(toastTexts(page).isEmpty());
    EXPECT_EQ(page->fmVideoPlayer()->urlString(), media("silent"));
    EXPECT_EQ(page->fmVideoPlayer()->player()->rate(), 1.0);
    EXPECT_FALSE(page->countdown()->isRunning());
    // Only the record from the first play: a pick while playing adds none.
    EXPECT_EQ(playRecords().size(), 1);
}

TEST_F(MovieSecondClassVCTest, APickDuringTheCountdownWithNothingToPlayEndsTheCountdown)
{
    // No address to play: sd empty, h null.
    answerWithPick("w2", {{"sdPlayUrl", ""}, {"hPlayUrl", QJsonValue::Null}});
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    ASSERT_NO_FATAL_FAILURE(pickDuringTheCountdown(page));
    EXPECT_EQ(page->movieNameLb()->text(), "电影w2");
    EXPECT_TRUE(toastTexts(page).contains("播放地址错误"));
    EXPECT_FALSE(page->countdown()->isRunning());
    EXPECT_EQ(findByTag<Label>(page, PlayCountdown::labelTag), nullptr);

    // The movie before does not play under the new one's texts, and nothing is recorded.
    advance(3000);
    EXPECT_FALSE(page->isPlaying());
    EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
    EXPECT_EQ(page->fmVideoPlayer()->player()->rate(), 0.0);
    tap(page->playButton());
    EXPECT_FALSE(page->countdown()->isRunning());
    QTest::qWait(100);
    EXPECT_TRUE(playRecords().isEmpty());
}

TEST_F(MovieSecondClassVCTest, PlayAfterTheEndStartsTheMovieAgainFromItsBeginning)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/movieContentView", reply(movieData("m1", {{"sdPlayUrl", media("vod")}})));
    auto* page = openAndPlay();
    ASSERT_NE(page, nullptr);
    FMGVideoPlayView* player = page->fmVideoPlayer();
    MediaPlayer* engine = player->player();
    ASSERT_TRUE(firstFrame(page)) << engine->errorText().toStdString();

    // Two seconds before the end of the 3-second movie the view lets it go and stands still.
    ASSERT_TRUE(waitTicking([&] { return !engine->hasItem(); }));
    EXPECT_FALSE(player->playOrPauseBtn()->isSelected());
    EXPECT_EQ(player->timeLabel()->text(), "00:00/00:00");
    // The last frame is kept to show the picture moves again after replay.
    const QImage frozen = player->playerLayer()->currentFrame();
    ASSERT_FALSE(frozen.isNull());

    const auto start = startOfNextItem(page, [&] { tap(player->playOrPauseBtn()); });
    EXPECT_TRUE(player->playOrPauseBtn()->isSelected());
    EXPECT_EQ(player->urlString(), media("vod"));
    ASSERT_TRUE(start) << engine->errorText().toStdString();
    // Under half a second: the replay starts from the beginning, not from where it stopped.
    EXPECT_LT(*start, 0.5);
    EXPECT_EQ(engine->rate(), 1.0);
    // The picture moves again, and the time runs again.
    EXPECT_TRUE(waitUntil([&] { return player->playerLayer()->currentFrame() != frozen; }, 60000));
    // The length must be known before the label can show it; a second on the manual clock lets the
    // view update the label.
    ASSERT_TRUE(waitUntil([&] { return engine->duration().has_value(); }, 60000));
    advance(1000);
    EXPECT_TRUE(player->timeLabel()->text().endsWith("/00:03")) << player->timeLabel()->text().toStdString();
}

TEST_F(MovieSecondClassVCTest, AQualityChangeGoesOnFromWhereTheMovieWas)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/movieContentView", reply(movieData("m1", {{"videoUrl", media("silent")}, {"sdPlayUrl", media("vod")}})));
    auto* page = openAndPlay();
    ASSERT_NE(page, nullptr);
    FMGVideoPlayView* player = page->fmVideoPlayer();
    ASSERT_TRUE(playsUntil(page, 0.8));

    const double at = player->player()->currentTime();
    // Row 1 must be 流畅 (silent), so the pick below changes stream.
    ASSERT_EQ(page->screenSelectDataArr().value(1), "流畅");
    const auto start = startOfNextItem(page, [&] {
        page->didSelectRowAtIndexPath(page->screenSelectTableView(), IndexPath::forRow(1, 0));
    });
    EXPECT_EQ(player->urlString(), media("silent"));
    ASSERT_TRUE(start) << player->player()->errorText().toStdString();
    // The new stream starts no earlier than 0.1 s before the old position and under a second after
    // it.
    EXPECT_GE(*start, at - 0.1);
    EXPECT_LT(*start, at + 1.0);
    EXPECT_EQ(player->player()->rate(), 1.0);
}

TEST_F(MovieSecondClassVCTest, AQualityOfAnotherMovieThanThePlayingOneStartsAtItsBeginning)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    // The query "?m=r1" keeps r1's address apart from the plain silent one, so urlString shows
    // which is loaded.
    answerWithPick("r1", {{"sdPlayUrl", media("silent") + "?m=r1"}});
    auto* page = openAndPlay();
    ASSERT_NE(page, nullptr);
    FMGVideoPlayView* player = page->fmVideoPlayer();
    ASSERT_TRUE(playsUntil(page, 0.6));

    // Without a network type the new movie has no address of its own: the one before plays on,
    // and a quality of the new movie picked then starts it from its beginning.
    setNetwork("none");
    page->didSelectItemAtIndexPath(page->leftCollectionView(), IndexPath::forItem(1, 0));
    ASSERT_TRUE(waitForRequestsTo("/movieContentView", 2));
    ASSERT_TRUE(waitForReply(page));
    EXPECT_TRUE(toastTexts(page).contains("播放地址错误"));
    EXPECT_EQ(player->urlString(), media("vod"));
    ASSERT_EQ(page->screenSelectDataArr(), QStringList{"高清"});
    const auto start = startOfNextItem(page, [&] {
        page->didSelectRowAtIndexPath(page->screenSelectTableView(), IndexPath::forRow(0, 0));
    });
    EXPECT_EQ(player->urlString(), media("silent") + "?m=r1");
    ASSERT_TRUE(start) << player->player()->errorText().toStdString();
    // Under 0.4 s, though vod had played at least 0.6 s: the other movie's quality starts at its
    // own beginning.
    EXPECT_LT(*start, 0.4);
}

TEST_F(MovieSecondClassVCTest, BackWhilePlayingStopsThePlayer)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/movieContentView", reply(movieData("m1", {{"sdPlayUrl", media("vod")}})));
    auto* page = openAndPlay();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(firstFrame(page));
    checkBackWhilePlayingStopsThePlayer(page);
}

TEST_F(MovieSecondClassVCTest, TheHandedOverAddressWaitsUntilTheNetworkChoiceReplacesIt)
{
    answer("/movieContentView", reply(movieData("m1", {{"videoUrl", "http://127.0.0.1:9/v.m3u8"},
                                                      {"superPlayUrl", "http://127.0.0.1:9/s.m3u8"}})));
    setNetwork("2g");
    // The first handed-over address is loaded at once, before the reply.
    auto* page = open("m1", {"http://127.0.0.1:9/s.m3u8", "http://127.0.0.1:9/v.m3u8"});
    EXPECT_FALSE(page->isNotOpenUrl());
    EXPECT_EQ(page->fmVideoPlayer()->urlString(), "http://127.0.0.1:9/s.m3u8");
    EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
    EXPECT_EQ(page->fmVideoPlayer()->parentWidget(), page->playScrollView()->contentView());
    ASSERT_TRUE(waitForReply(page));
    // On 2G the fluent address plays, and the titles say so.
    EXPECT_EQ(page->fmVideoPlayer()->urlString(), "http://127.0.0.1:9/v.m3u8");
    EXPECT_EQ(page->screenSelectBtn()->title(), "流畅");

    page->gobackAction();
    advance(1000);
    // A file: address handed over is refused: isNotOpenUrl is true and the player stays without an
    // address.
    auto* other = open("m2", {"file:///etc/passwd"});
    EXPECT_TRUE(other->isNotOpenUrl());
    EXPECT_EQ(other->fmVideoPlayer()->urlString(), "");
}

TEST_F(MovieSecondClassVCTest, BackDuringTheCountdownPlaysNothingAndRecordsNothing)
{
    answer("/movieContentView", reply(movieData("m1", {{"sdPlayUrl", media("vod")}})));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    tap(page->playButton());
    advance(1000);
    QPointer<MovieSecondClassVC> alive(page);
    QPointer<FMGVideoPlayView> player = page->fmVideoPlayer();
    tap(page->backButton());
    // Back stops the countdown and the player at once.
    EXPECT_FALSE(page->countdown()->isRunning());
    EXPECT_EQ(player->player()->rate(), 0.0);
    // Five seconds on the manual clock cover both the slide and the two seconds the countdown had
    // left.
    advance(5000);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(player);
    // The mask must be gone with the page.
    EXPECT_FALSE(window()->findChild<JYMaskView*>());
    QTest::qWait(100);
    EXPECT_TRUE(playRecords().isEmpty());
}

TEST_F(MovieSecondClassVCTest, LayoutFollowsTheScreenWidth)
{
    for (const auto& [width, scale] : QList<std::pair<double, double>>{{480, 0.6}, {568, 0.7}, {667, 0.8},
                                                                        {736, 0.9}, {1024, 0.9}})
        EXPECT_DOUBLE_EQ(MovieSecondClassVC::stripScale(width), scale) << width;

    // Set before open so the page lays out for 480 by 320.
    setSetting("ScreenSize", "480x320");
    auto* page = open();
    EXPECT_EQ(page->leftViewWidth(), 115);
    EXPECT_DOUBLE_EQ(page->rightWidth(), 363.5);
    WatchingStrip* strip = page->watchingStrip();
    EXPECT_NEAR(strip->tile(1)->frame().x(), 75.2, 1e-9);
    EXPECT_NEAR(strip->tile(1)->frame().width(), 70.2, 1e-9);
    EXPECT_NEAR(strip->tile(1)->frame().height(), 93.6, 1e-9);
    // From system 8 on the recommend list is a carousel; before, a table.
    EXPECT_NE(page->leftCollectionView(), nullptr);
    EXPECT_EQ(page->leftTableView(), nullptr);
    page->gobackAction();
    advance(1000);

    // The older system version makes the next page use a table instead.
    setSetting("SystemVersion", "7.1");
    page = open();
    EXPECT_NE(page->leftTableView(), nullptr);
    EXPECT_EQ(page->leftCollectionView(), nullptr);
}

} // namespace
