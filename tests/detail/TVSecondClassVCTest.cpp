// The series page against the loopback back end: the reply, the episode grid, the stream and
// quality choices per episode, the countdown on the manual clock, play to the first frame, the
// play record, the automatic advance, the full-screen lists, picks and back.
#include "DetailFixture.h"

#include "FMGVideoPlayView.h"
#include "FormCode.h"
#include "FullView.h"
#include "FullViewController.h"
#include "HotSecondClassCell.h"
#include "JYMaskView.h"
#include "PlayCountdown.h"
#include "TVSecondClassLeftCell.h"
#include "TVSecondClassVC.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "WatchingStrip.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/View.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Entries get contentIds prefix+index ("r0", "r1", ...), so the reply handlers below can tell
// which row or tile was picked from the contentId parameter.
QJsonArray programmes(int count, const QString& prefix)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"contentId", QStringLiteral("%1%2").arg(prefix).arg(i)},
                                {"contentName", QStringLiteral("剧%1").arg(i)},
                                {"screenShotUrl", QStringLiteral("http://127.0.0.1:1/%1.jpg").arg(i)}});
    return list;
}

// The cid is "e<number>", which is the contentId the play record carries. Stream keys from streams
// are copied in last, so they overwrite any key of the same name.
QJsonObject episode(int number, const QJsonObject& streams)
{
    QJsonObject e{{"cid", QStringLiteral("e%1").arg(number)}, {"episodenum", QString::number(number)},
                  {"epsiodesOrder", QStringLiteral("第%1集 标题").arg(number)}};
    for (auto it = streams.begin(); it != streams.end(); ++it)
        e.insert(it.key(), it.value());
    return e;
}

class TVSecondClassVCTest : public DetailTest
{
protected:
    // The recommend list gets contentIds r0 to r2 (the left table) and the watching list w0 to w5
    // (the strip); the request handlers below key on these.
    static QJsonObject reply(const QJsonArray& episodes, const QString& name = QStringLiteral("好剧"))
    {
        return QJsonObject{{"seriesData", QJsonObject{{"contentName", name}, {"type", "古装"}, {"description", "简介"},
                                                      {"imgUrl", "http://127.0.0.1:1/p.jpg"}}},
                           {"episodes", episodes},
                           {"recommendList", programmes(3, "r")},
                           {"watchingList", programmes(6, "w")}};
    }
    // The reply for a programme named "无集" that has no episode list at all.
    static QJsonObject withoutEpisodes()
    {
        QJsonObject programme = reply({}, QStringLiteral("无集"));
        // The key is removed rather than set to an empty array, so the page meets a reply that
        // lacks "episodes" altogether.
        programme.remove(QStringLiteral("episodes"));
        return programme;
    }
    // The page shows the programme of withoutEpisodes() and nothing of the one before it: no
    // episode, grid button or current episode.
    static void expectTheProgrammeWithoutEpisodesAlone(TVSecondClassVC* page)
    {
        EXPECT_EQ(page->movieNameLb()->text(), "无集");
        EXPECT_TRUE(page->episodeDataArr().isEmpty());
        EXPECT_EQ(page->episodeButton(0), nullptr);
        EXPECT_EQ(page->episodePlayLb()->text(), "");
    }
    // count episodes, each with the given stream for every one.
    QJsonArray episodes(int count, const QJsonObject& streams) const
    {
        QJsonArray list;
        // Episodes are numbered from 1, so grid index k holds episode k+1.
        for (int i = 1; i <= count; ++i)
            list.append(episode(i, streams));
        return list;
    }

    // With the default contentId the request parameters begin "contentId=s1;", which the handlers
    // below treat as the first programme.
    TVSecondClassVC* open(const QString& contentId = QStringLiteral("s1"))
    {
        auto* page = new TVSecondClassVC;
        page->setContentId(contentId);
        page->setBackTpye(QStringLiteral("追剧"));
        present(page);
        return page;
    }
    // Four episodes, each with a test stream at an address of its own ("?e=<number>"), answered
    // for every programme; the addresses in episode order.
    QStringList answerEpisodesOfTheirOwn()
    {
        QStringList addresses;
        QJsonArray list;
        for (int i = 1; i <= 4; ++i) {
            // Odd episodes use the vod stream and even ones the silent stream; the query string
            // keeps the four addresses distinct, so the player's urlString tells which episode is
            // loaded.
            addresses.append(media(i % 2 ? "vod" : "silent") + QStringLiteral("?e=%1").arg(i));
            list.append(episode(i, {{"sdPlayUrl", addresses.last()}}));
        }
        answer("/seriesView", reply(list));
        return addresses;
    }
    // Opens the page and, once its reply is in, presses play and lets the countdown run out;
    // null when no reply came.
    TVSecondClassVC* openAndPlay()
    {
        auto* page = open();
        if (!waitForReply(page))
            return nullptr;
        tap(page->playButton());
        // Three seconds on the manual clock let the 3-2-1 countdown run out, so the player starts.
        advance(3000);
        return page;
    }
    bool firstFrame(TVSecondClassVC* page)
    {
        // Frames come from real decoding, so this waits in real time, for up to a minute.
        return waitUntil([&] { return page->fmVideoPlayer()->playerLayer()->framesRendered() > 0; }, 60000);
    }
};

TEST_F(TVSecondClassVCTest, TheReplyFillsThePageAndTheGrid)
{
    struct Case
    {
        QString size;
        int episodes;
        int perRow;
        bool moreShown;
        double expandedHeight;
    };
    // expandedHeight is 30 per grid row. For example, 20 episodes at 9 per row need 3 rows (90),
    // and 7 at 6 per row need 2 (60). The more button shows only when the episodes do not fit in
    // one row.
    const QList<Case> cases = {{"667x375", 20, 9, true, 90}, {"667x375", 9, 9, false, 30},
                               {"480x320", 6, 6, false, 30}, {"480x320", 7, 6, true, 60},
                               {"736x414", 10, 10, false, 30}, {"568x320", 15, 7, true, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.size + " " + QString::number(c.episodes)).toStdString());
        // The screen size setting must be in place before open(), because the page reads its
        // metrics when it is built.
        setSetting("ScreenSize", c.size);
        answer("/seriesView", reply(episodes(c.episodes, {{"sdPlayUrl", "http://127.0.0.1:9/sd.m3u8"}})));
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        EXPECT_EQ(TVSecondClassVC::episodesPerRow(page->screenMetrics().newSCREENW), c.perRow);
        EXPECT_EQ(page->movieNameLb()->text(), "好剧");
        EXPECT_EQ(page->movieVideoTypeLb()->text(), "类型：古装");
        EXPECT_EQ(page->movieIfoLb()->text(), "简介：简介");
        EXPECT_EQ(page->episodePlayLb()->text(), "第1集 标题");
        EXPECT_EQ(page->moreEpisodeBtn()->isHidden(), !c.moreShown);
        Button* last = page->episodeButton(c.episodes - 1);
        ASSERT_NE(last, nullptr);
        // Buttons are 45x25 on a 50x30 pitch. The last of 20 at 9 per row is index 19, at column 1
        // and row 2, so at (50, 60).
        EXPECT_EQ(last->geometry(), QRect(50 * ((c.episodes - 1) % c.perRow), 30 * ((c.episodes - 1) / c.perRow), 45, 25));
        EXPECT_EQ(page->episodeButton(c.episodes), nullptr);
        EXPECT_EQ(page->episodeScrollView()->frame().height(), 30);
        // EpisodeMoreAction toggles, so the first call opens the grid to all its rows and the
        // second closes it to one row.
        page->EpisodeMoreAction();
        EXPECT_EQ(page->episodeScrollView()->frame().height(), c.expandedHeight);
        // The type label moves down with the grid: with three rows it sits at 30 + 90 + 5 = 125.
        EXPECT_EQ(page->movieVideoTypeLb()->frame().top(), 30 + c.expandedHeight + 5);
        // The header ends exactly at the bottom of the description label, whatever its state.
        EXPECT_EQ(page->headView()->frame().height(), page->movieIfoLb()->frame().bottom());
        page->EpisodeMoreAction();
        EXPECT_EQ(page->episodeScrollView()->frame().height(), 30);
        // Going back and letting a second pass closes this page before the next case opens a new
        // one.
        page->gobackAction();
        advance(1000);
    }
}

// The right column scrolls as one: its table holds the whole header and footer and has nothing
// to scroll by itself (a drag or the wheel over it moves the column), and the column reaches the
// strip's last line; at every screen size, with the grid and the description opened and closed.
TEST_F(TVSecondClassVCTest, TheRightColumnScrollsAsOneAndReachesTheEndOfTheStrip)
{
    for (const char* size : {"480x320", "568x320", "667x375", "736x414"}) {
        SCOPED_TRACE(size);
        useScreen(size);
        QJsonObject programme = reply(episodes(40, {{"sdPlayUrl", "http://127.0.0.1:9/sd.m3u8"}}));
        QJsonObject series = programme.value("seriesData").toObject();
        // A very long description makes the description expandable and makes the column much
        // taller than the screen.
        series.insert("description", QString("很长的简介，").repeated(120));
        programme.insert("seriesData", series);
        answer("/seriesView", programme);
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        ScrollView* column = page->playScrollView();
        TableView* table = page->rightTableView();
        // The footer is taken as the strip's parent view, because the table must hold that whole
        // view, not just the strip.
        const auto* footer = qobject_cast<const View*>(page->watchingStrip()->parentWidget());
        ASSERT_TRUE(footer);
        const auto check = [&](const char* state) {
            SCOPED_TRACE(state);
            // Layout is forced so the frames below reflect the latest open or close.
            table->layoutIfNeeded();
            const double head = page->headView()->frame().height();
            // The table is at least as tall as its header and footer together, so it has no
            // content of its own to scroll.
            EXPECT_GE(table->frame().height(), head + footer->frame().height());
            // The strip's last line and the room under it, in the column's content (to the pixel).
            const double stripEnd = table->frame().top() + head + page->watchingStrip()->frame().bottom() + 10;
            // Half a pixel of slack absorbs rounding of fractional frames.
            EXPECT_GE(column->contentSize().height() + 0.5, stripEnd);
            expectRightColumnScrollsAsOne(page, table, page->watchingStrip());
        };
        check("closed");
        page->EpisodeMoreAction();
        page->TVIfoMoreAction();
        check("opened");
        // Closing both parts while scrolled to the end checks that the column still reaches the
        // strip after its content shrinks.
        column->setContentOffset(column->maximumContentOffset());
        page->TVIfoMoreAction();
        page->EpisodeMoreAction();
        check("closed again at the end");
        page->gobackAction();
        advance(1000);
    }
}

TEST_F(TVSecondClassVCTest, MalformedRepliesNeitherCrashNorPlay)
{
    // A malformed reply must end in the "播放地址错误" toast rather than in playback.
    checkMalformedReplies("/seriesView", [this] { return open(); }, "播放地址错误");
}

TEST_F(TVSecondClassVCTest, AFailedRequestSaysSoInsteadOfOfferingPlay)
{
    checkFailedRequests("/seriesView", [this] { return open(); });
}

TEST_F(TVSecondClassVCTest, EpisodeTitlesAndMissingTexts)
{
    struct Case
    {
        QJsonValue episodenum;
        int k;
        QString title;
    };
    // A valid episodenum becomes the title; otherwise the title is k+1. "0" and "200" are rejected
    // and "199" is kept, so the accepted range ends between 199 and 200. A valid number is used
    // even when it does not match the index, as "1" at k=8 shows.
    for (const Case& c : {Case{"12", 0, "12"}, Case{"0", 3, "4"}, Case{"200", 1, "2"}, Case{"abc", 4, "5"},
                          Case{"199", 0, "199"}, Case{"1", 8, "1"}})
        EXPECT_EQ(TVSecondClassVC::episodeButtonTitle(c.episodenum.toString(), c.k), c.title) << c.k;
    // A missing episodenum also falls back to k+1.
    EXPECT_EQ(TVSecondClassVC::episodeButtonTitle(std::nullopt, 2), "3");

    QJsonObject r = reply(episodes(2, {{"sdPlayUrl", "http://127.0.0.1:9/sd.m3u8"}}));
    // The whole seriesData object is replaced: the type is empty and the description key is
    // absent, so both labels show "无数据" and the description's more button is hidden.
    r["seriesData"] = QJsonObject{{"contentName", "剧"}, {"type", ""}, {"screenShotUrl", QJsonValue::Null}};
    answer("/seriesView", r);
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    EXPECT_EQ(page->movieVideoTypeLb()->text(), "类型：无数据");
    EXPECT_EQ(page->movieIfoLb()->text(), "简介：无数据");
    EXPECT_TRUE(page->movieIfoMoreBtn()->isHidden());
}

TEST_F(TVSecondClassVCTest, QualitiesOfAnEpisodeAndTheAddressesPerLabel)
{
    const QString f = "http://127.0.0.1:9/f.m3u8", h = "http://127.0.0.1:9/h.m3u8",
                  sd = "http://127.0.0.1:9/sd.m3u8", sup = "http://127.0.0.1:9/super.m3u8";
    struct Case
    {
        QString network;
        QJsonObject streams;
        QString chosen;
        QStringList labels;
        QString title;
    };
    // Network names are lower case here. The chosen quality's label comes first in the list. For
    // 4g the standard address (hplayUrl) is chosen over super, and for 3g the high one (sdPlayUrl)
    // over fluent.
    const QList<Case> cases = {
        {"4g", {{"hplayUrl", h}, {"superPlayUrl", sup}}, h, {"标清", "超清"}, "标清"},
        {"3g", {{"fluencyUrl", f}, {"sdPlayUrl", sd}}, sd, {"高清", "流畅"}, "高清"},
        {"2g", {{"fluencyUrl", f}, {"sdPlayUrl", sd}}, f, {"流畅", "高清"}, "流畅"},
        // A lone fluent address is offered as high definition.
        {"wifi", {{"fluencyUrl", f}}, f, {"流畅"}, "高清"},
        {"wifi", {{"fluencyUrl", ""}, {"sdPlayUrl", QJsonValue::Null}}, "", {}, "高清"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.network + " " + c.chosen).toStdString());
        setNetwork(c.network);
        answer("/seriesView", reply(episodes(3, c.streams)));
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        EXPECT_EQ(page->firstPlayUrl(), c.chosen);
        EXPECT_EQ(page->screenSelectDataArr(), c.labels);
        EXPECT_EQ(page->screenSelectBtn()->title(), c.title);
        EXPECT_EQ(page->episodePlayTypeBtn()->title(), c.title);
        // The player's list holds the chosen address once per episode, three here.
        EXPECT_EQ(page->fmVideoPlayer()->playUrlArr(), QStringList(3, c.chosen));
        // With a single quality, its one row reads "高清" like the buttons, and the list does not
        // respond to taps.
        if (c.labels.size() == 1) {
            tap(page->playButton());
            tap(page->screenSelectBtn());
            TableView* list = page->screenSelectTableView();
            list->layoutIfNeeded();
            auto* row = qobject_cast<HotSecondClassCell*>(list->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->title()->text(), "高清");
            EXPECT_FALSE(list->isUserInteractionEnabled());
        }
        page->gobackAction();
        advance(1000);
    }

    TVPlayUrlModel e;
    e.fluencyUrl = f;
    e.hplayUrl = h;
    // selectPlayByData falls back as well: "高清" gives the standard address when the high one is
    // missing, while "超清" without a super address and an unknown label both give "".
    EXPECT_EQ(TVSecondClassVC::selectPlayByData(e, "流畅"), f);
    EXPECT_EQ(TVSecondClassVC::selectPlayByData(e, "标清"), h);
    EXPECT_EQ(TVSecondClassVC::selectPlayByData(e, "高清"), h);
    EXPECT_EQ(TVSecondClassVC::selectPlayByData(e, "超清"), "");
    EXPECT_EQ(TVSecondClassVC::selectPlayByData(e, "其他"), "");
    e.hplayUrl.reset();
    e.sdPlayUrl = sd;
    // With standard missing, "标清" falls back to the high address.
    EXPECT_EQ(TVSecondClassVC::selectPlayByData(e, "标清"), sd);
}

TEST_F(TVSecondClassVCTest, PlayCountsDownPlaysTheCurrentEpisodeAndMovesOnByItself)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    // Logging in puts the user into the request's mobile parameter and into the play record's
    // userId.
    logIn("u3");
    QJsonArray list;
    list.append(episode(1, {{"sdPlayUrl", media("vod")}}));
    list.append(episode(2, {{"sdPlayUrl", media("silent")}}));
    list.append(episode(3, {{"hplayUrl", media("vod")}}));
    answer("/seriesView", reply(list));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    // The request body is ciphered, so the check compares its deciphered parameter text.
    EXPECT_EQ(paramTexts("/seriesView"), QStringList{"contentId=s1;mobile=u3"});

    // A grid tap before the first play picks the episode that play then plays.
    tap(page->episodeButton(1));
    EXPECT_EQ(page->secondPath(), 1);
    EXPECT_TRUE(page->episodeButton(1)->isSelected());
    EXPECT_EQ(page->movieNameLb()->text(), "第2集 标题");
    // A grid tap before the first play only selects the episode and shows its title; the player
    // stays hidden and nothing plays.
    EXPECT_FALSE(page->isPlaying());
    EXPECT_TRUE(page->fmVideoPlayer()->isHidden());
    tap(page->episodeButton(0));
    EXPECT_FALSE(page->episodeButton(1)->isSelected());

    tap(page->playButton());
    // The countdown label is found by its tag because it is created only once play is pressed.
    auto* count = findByTag<Label>(page, PlayCountdown::labelTag);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "3");
    advance(1000);
    EXPECT_EQ(count->text(), "2");
    advance(1000);
    EXPECT_EQ(count->text(), "1");
    // At "1" playback has still not begun; it starts only when the third second has passed.
    EXPECT_FALSE(page->isPlaying());
    advance(1000);
    EXPECT_TRUE(page->isPlaying());
    FMGVideoPlayView* player = page->fmVideoPlayer();
    EXPECT_EQ(player->urlString(), media("vod"));
    EXPECT_FALSE(player->isHidden());
    ASSERT_TRUE(firstFrame(page)) << player->player()->errorText().toStdString();
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));
    // The record names the episode's cid (e1), with the programme type 01.
    EXPECT_EQ(playRecords(), QStringList{"userId=u3;videoType=01;contentId=e1"});

    // Near the end of the 3-second episode the player moves on to the next, and the page marks it.
    ASSERT_TRUE(waitTicking([&] { return page->secondPath() == 1; }));
    // The second episode's stream is the silent one, so the URL shows the advance went to index 1.
    EXPECT_EQ(player->urlString(), media("silent"));
    EXPECT_EQ(page->episodePlayLb()->text(), "第2集 标题");
    EXPECT_EQ(page->movieNameLb()->text(), "第2集 标题");
    EXPECT_TRUE(page->episodeButton(1)->isSelected());
    EXPECT_FALSE(page->episodeButton(0)->isSelected());
    // The advance records nothing.
    EXPECT_EQ(playRecords().size(), 1);
}

TEST_F(TVSecondClassVCTest, AnEpisodePickedBeforePlayIsPlayedRecordedAndFollowedByTheNext)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    const QStringList addresses = answerEpisodesOfTheirOwn();
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));

    tap(page->episodeButton(2));
    tap(page->playButton());
    advance(3000);
    ASSERT_TRUE(page->isPlaying());
    FMGVideoPlayView* player = page->fmVideoPlayer();
    EXPECT_EQ(player->urlString(), addresses.at(2));
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));
    // No user is logged in here, so userId is empty; contentId e3 is the cid of the picked third
    // episode.
    EXPECT_EQ(playRecords(), QStringList{"userId=;videoType=01;contentId=e3"});
    ASSERT_TRUE(firstFrame(page)) << player->player()->errorText().toStdString();

    // The advance goes on after the episode that played, and both titles name it.
    ASSERT_TRUE(waitTicking([&] { return page->secondPath() != 2; }));
    // The advance continues from the episode that played (index 2) to index 3, not from the start
    // of the list.
    EXPECT_EQ(page->secondPath(), 3);
    EXPECT_EQ(player->urlString(), addresses.at(3));
    EXPECT_EQ(page->episodePlayLb()->text(), "第4集 标题");
    EXPECT_EQ(page->movieNameLb()->text(), "第4集 标题");
    EXPECT_TRUE(page->episodeButton(3)->isSelected());
    EXPECT_FALSE(page->episodeButton(2)->isSelected());
}

TEST_F(TVSecondClassVCTest, AGridTapWhilePlayingStartsThatEpisodeAtItsBeginningAndTheAdvanceFollows)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    const QStringList addresses = answerEpisodesOfTheirOwn();
    auto* page = openAndPlay();
    ASSERT_NE(page, nullptr);
    FMGVideoPlayView* player = page->fmVideoPlayer();
    // Playing for 0.6 s first lets the check below tell a fresh start from a continuation of the
    // previous position.
    ASSERT_TRUE(playsUntil(page, 0.6)) << player->player()->errorText().toStdString();

    // startOfNextItem runs the action and gives the start position of the item it loads, or
    // nothing if none started.
    const auto start = startOfNextItem(page, [&] { tap(page->episodeButton(2)); });
    EXPECT_EQ(player->urlString(), addresses.at(2));
    // currentPlayNo is the episode index within the player's address list.
    EXPECT_EQ(player->currentPlayNo(), 2);
    EXPECT_EQ(page->movieNameLb()->text(), "第3集 标题");
    ASSERT_TRUE(start) << player->player()->errorText().toStdString();
    // Another episode starts at its beginning.
    EXPECT_LT(*start, 0.4);
    EXPECT_EQ(player->player()->rate(), 1.0);

    ASSERT_TRUE(waitTicking([&] { return page->secondPath() != 2; }));
    EXPECT_EQ(page->secondPath(), 3);
    EXPECT_EQ(player->urlString(), addresses.at(3));
    // Switching episodes by a grid tap adds no play record.
    EXPECT_EQ(playRecords().size(), 1);
}

TEST_F(TVSecondClassVCTest, AQualityPickTakesTheCurrentEpisodesAddressAndGoesOnFromItsPlace)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    QJsonArray list;
    QStringList fluent;
    for (int i = 1; i <= 4; ++i) {
        fluent.append(media("silent") + QStringLiteral("?f=%1").arg(i));
        // Every episode has a vod address for high and its own silent address for fluent, so a
        // quality switch can be told apart from an episode switch.
        list.append(episode(i, {{"sdPlayUrl", media("vod") + QStringLiteral("?e=%1").arg(i)},
                                {"fluencyUrl", fluent.last()}}));
    }
    answer("/seriesView", reply(list));
    auto* page = openAndPlay();
    ASSERT_NE(page, nullptr);
    FMGVideoPlayView* player = page->fmVideoPlayer();
    ASSERT_TRUE(firstFrame(page)) << player->player()->errorText().toStdString();

    // The second episode, then its fluent quality once it has played a while.
    ASSERT_TRUE(startOfNextItem(page, [&] { tap(page->episodeButton(1)); }));
    EXPECT_EQ(player->urlString(), media("vod") + "?e=2");
    ASSERT_TRUE(playsUntil(page, 0.6));
    const double at = player->player()->currentTime();
    tap(page->screenSelectBtn());
    TableView* qualities = page->screenSelectTableView();
    qualities->layoutIfNeeded();
    // The row is looked up by label because the current quality is listed first, which moves the
    // fluent row.
    const int fluentRow = page->screenSelectDataArr().indexOf("流畅");
    ASSERT_GE(fluentRow, 0);
    const auto start = startOfNextItem(page, [&] {
        tap(qualities, qualities->rectForRowAtIndexPath(IndexPath::forRow(fluentRow, 0)).center().toPoint());
    });
    EXPECT_EQ(player->urlString(), fluent.at(1));
    // A quality pick replaces the whole playlist with each episode's address for that quality,
    // while keeping the current index.
    EXPECT_EQ(player->playUrlArr(), fluent);
    EXPECT_EQ(player->currentPlayNo(), 1);
    ASSERT_TRUE(start) << player->player()->errorText().toStdString();
    // The new quality resumes near the old position: from 0.1 s before it up to 1 s after.
    EXPECT_GE(*start, at - 0.1);
    EXPECT_LT(*start, at + 1.0);
    EXPECT_EQ(player->player()->rate(), 1.0);
}

TEST_F(TVSecondClassVCTest, ARepliedProgrammeDuringTheCountdownIsWhatTheCountdownPlays)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    // The handler deciphers each request and branches on the contentId: r1 gets one silent episode
    // with cid n1 named "新剧", r0 gets one episode with an empty address, and any other gets two
    // vod episodes.
    answer("/seriesView", [this](const RecordedRequest& request) {
        const QString params = FormCode::decipher(request.body).value_or("");
        QJsonArray list;
        if (params.startsWith("contentId=r1;")) {
            QJsonObject first = episode(1, {{"sdPlayUrl", media("silent") + "?n=1"}});
            first["cid"] = "n1";
            list.append(first);
            return Reply::json(reply(list, "新剧"));
        }
        if (params.startsWith("contentId=r0;")) {
            list.append(episode(1, {{"sdPlayUrl", ""}}));
            return Reply::json(reply(list, "无址"));
        }
        list.append(episode(1, {{"sdPlayUrl", media("vod") + "?e=1"}}));
        list.append(episode(2, {{"sdPlayUrl", media("vod") + "?e=2"}}));
        return Reply::json(reply(list));
    });
    struct Case
    {
        int row;
        QString played;
        QStringList records;
    };
    // Row 1 of the recommend table is r1 and row 0 is r0.
    const QList<Case> cases = {{1, media("silent") + "?n=1", {"userId=;videoType=01;contentId=n1"}},
                               // Nothing to play: the count ends there, with the message.
                               {0, QString(), {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        peer.clearRequests();
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        tap(page->playButton());
        // The pick happens one second into the countdown, so two seconds of it remain.
        advance(1000);
        TableView* recommend = page->leftTableView();
        recommend->layoutIfNeeded();
        tap(recommend, recommend->rectForRowAtIndexPath(IndexPath::forRow(c.row, 0)).center().toPoint());
        ASSERT_TRUE(waitForRequestsTo("/seriesView", 2));
        ASSERT_TRUE(waitForReply(page));
        // Advancing the remaining two seconds ends the countdown that began before the pick.
        advance(2000);
        FMGVideoPlayView* player = page->fmVideoPlayer();
        if (c.played.isEmpty()) {
            EXPECT_TRUE(toastTexts(page).contains("播放地址错误"));
            EXPECT_FALSE(page->isPlaying());
            // A rate of 0 means the player is not running.
            EXPECT_EQ(player->player()->rate(), 0.0);
        } else {
            EXPECT_TRUE(page->isPlaying());
            EXPECT_EQ(player->urlString(), c.played);
            EXPECT_TRUE(firstFrame(page)) << player->player()->errorText().toStdString();
            ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));
        }
        // A short real wait lets any stray record request arrive before the records are compared.
        QTest::qWait(100);
        EXPECT_EQ(playRecords(), c.records);
        page->gobackAction();
        advance(1000);
    }
}

TEST_F(TVSecondClassVCTest, BackWhilePlayingStopsThePlayer)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/seriesView", reply(episodes(2, {{"sdPlayUrl", media("vod")}})));
    auto* page = openAndPlay();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(firstFrame(page));
    checkBackWhilePlayingStopsThePlayer(page);
}

TEST_F(TVSecondClassVCTest, FullScreenListsPickEpisodesAndQualities)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    QJsonArray list;
    for (int i = 1; i <= 12; ++i)
        list.append(episode(i, {{"sdPlayUrl", media("vod")}, {"fluencyUrl", media("silent")}}));
    answer("/seriesView", reply(list));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    tap(page->playButton());
    advance(3000);
    FMGVideoPlayView* player = page->fmVideoPlayer();
    ASSERT_TRUE(firstFrame(page));

    tap(player->fullScreenBtn());
    auto* container = qobject_cast<FullViewController*>(page->presentedViewController());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(player->parentWidget(), container->view());
    // The tool bar is hidden while the player grows and shown fully after.
    EXPECT_EQ(FMGVideoPlayView::alphaOf(player->toolView()), 0.0);
    advance(500);
    EXPECT_EQ(FMGVideoPlayView::alphaOf(player->toolView()), 1.0);
    EXPECT_EQ(player->frame(), QRectF(container->view()->rect()));

    // "剧集", then the quality button: the mask stays and the lists swap.
    JYMaskView* mask = page->blackView();
    tap(page->episodePlayNoBtn());
    EXPECT_FALSE(mask->isHidden());
    TableView* episodesList = page->episodePlayNoTableView();
    EXPECT_FALSE(episodesList->isHidden());
    // The list sits flush with the right edge of the 667-wide screen and is capped at 8 rows of
    // 35, although there are 12 episodes.
    EXPECT_EQ(episodesList->frame(), QRectF(667 - 150, 1, 150, 35 * 8));
    tap(page->episodePlayTypeBtn());
    EXPECT_FALSE(mask->isHidden());
    EXPECT_TRUE(episodesList->isHidden());
    EXPECT_FALSE(page->episodePlayTypeTableView()->isHidden());
    // Opening the quality list deselects the episode button.
    EXPECT_FALSE(page->episodePlayNoBtn()->isSelected());
    // Pressing the same button again closes its list and hides the mask.
    tap(page->episodePlayTypeBtn());
    EXPECT_TRUE(mask->isHidden());

    // An episode from the list.
    tap(page->episodePlayNoBtn());
    episodesList->layoutIfNeeded();
    auto* row = qobject_cast<HotSecondClassCell*>(episodesList->cellForRowAtIndexPath(IndexPath::forRow(4, 0)));
    ASSERT_NE(row, nullptr);
    // Rows are titled from one, so row 4 is "第5集".
    EXPECT_EQ(row->title()->text(), "第5集");
    tap(episodesList, episodesList->rectForRowAtIndexPath(IndexPath::forRow(4, 0)).center().toPoint());
    EXPECT_TRUE(mask->isHidden());
    EXPECT_EQ(page->secondPath(), 4);
    EXPECT_EQ(page->episodePlayLb()->text(), "第5集 标题");
    EXPECT_EQ(page->movieNameLb()->text(), "第5集 标题");
    EXPECT_TRUE(page->episodeButton(4)->isSelected());
    EXPECT_EQ(player->currentPlayNo(), 4);
    EXPECT_EQ(player->player()->rate(), 1.0);
    EXPECT_FALSE(page->episodePlayNoBtn()->isSelected());

    // A quality from the list: every episode's address for it goes to the player's list.
    tap(page->episodePlayTypeBtn());
    TableView* qualities = page->episodePlayTypeTableView();
    qualities->layoutIfNeeded();
    const int fluentRow = page->screenSelectDataArr().indexOf("流畅");
    ASSERT_GE(fluentRow, 0);
    tap(qualities, qualities->rectForRowAtIndexPath(IndexPath::forRow(fluentRow, 0)).center().toPoint());
    EXPECT_TRUE(mask->isHidden());
    EXPECT_EQ(player->urlString(), media("silent"));
    // All 12 entries now hold the silent (fluent) address, and the index stays at 4.
    EXPECT_EQ(player->playUrlArr(), QStringList(12, media("silent")));
    EXPECT_EQ(player->currentPlayNo(), 4);
    EXPECT_EQ(page->screenSelectBtn()->title(), "流畅");
    EXPECT_EQ(player->player()->rate(), 1.0);

    tap(player->backButton());
    EXPECT_EQ(page->presentedViewController(), nullptr);
    // Leaving full screen puts the player back into the scroll view's content.
    EXPECT_EQ(player->parentWidget(), page->playScrollView()->contentView());
    advance(500);
    // After the 500 ms animation the player has its inline frame again and is still playing.
    EXPECT_EQ(player->frame(), page->inlinePlayerFrame());
    EXPECT_EQ(player->player()->rate(), 1.0);
}

TEST_F(TVSecondClassVCTest, APickWhilePlayingStartsTheNewProgrammeAndAFailedReplyKeepsTheEpisodes)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    // Handler by contentId: r1 gets two silent episodes named "新剧", w0 a 503, w1 a reply without
    // episodes, and any other four vod episodes.
    answer("/seriesView", [this](const RecordedRequest& request) {
        const QString params = FormCode::decipher(request.body).value_or("");
        if (params.startsWith("contentId=r1;"))
            return Reply::json(reply(episodes(2, {{"sdPlayUrl", media("silent")}}), "新剧"));
        if (params.startsWith("contentId=w0;"))
            return Reply::ofStatus(503);
        if (params.startsWith("contentId=w1;"))
            return Reply::json(withoutEpisodes());
        return Reply::json(reply(episodes(4, {{"sdPlayUrl", media("vod")}})));
    });
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    tap(page->playButton());
    advance(3000);
    ASSERT_TRUE(waitForRequestsTo("/savePlayRecords", 1));
    // The first programme's stream is open (its playlist read) before the next pick, so what
    // the peer sees of that playlist later can only come from playing it again.
    FMGVideoPlayView* player = page->fmVideoPlayer();
    ASSERT_TRUE(waitUntil([&] { return player->playerLayer()->framesRendered() > 0; }, 20000));

    // A failed reply changes nothing.
    WatchingStrip* strip = page->watchingStrip();
    // Tile 0 of the strip is w0, which the handler answers with a 503.
    tap(strip, frameIn(strip->tile(0), strip).center());
    // waitForReply also returns for the failed reply, after which the first programme must be
    // unchanged.
    ASSERT_TRUE(waitForReply(page));
    EXPECT_EQ(page->episodeDataArr().size(), 4);
    EXPECT_EQ(page->movieNameLb()->text(), "好剧");
    // A programme without episodes keeps nothing of the one before it, and says there is nothing
    // to play; the player stays paused.
    tap(strip, frameIn(strip->tile(1), strip).center());
    // The third request to the path confirms the w1 reply, not an earlier one, is what the page
    // now shows.
    ASSERT_TRUE(waitForRequestsTo("/seriesView", 3));
    ASSERT_TRUE(waitForReply(page));
    expectTheProgrammeWithoutEpisodesAlone(page);
    EXPECT_TRUE(page->moreEpisodeBtn()->isHidden());
    EXPECT_TRUE(toastTexts(page).contains("播放地址错误"));
    EXPECT_EQ(player->player()->rate(), 0.0);
    // The player has given up the programme before: its own play button plays nothing of it.
    EXPECT_FALSE(player->player()->hasItem());
    // Playing it again would start with its playlist (segments asked for before the unloading
    // may still come in).
    const auto oldStreamRequests = [&] { return peer.requestsTo("/media/vod/index.m3u8").size(); };
    const auto before = oldStreamRequests();
    const quint64 frames = player->playerLayer()->framesRendered();
    // The player's own button is pressed directly, bypassing the page's play path.
    player->playOrPause(player->playOrPauseBtn());
    advance(3000);
    EXPECT_FALSE(player->player()->hasItem());
    // No new frame was drawn, so nothing of the old stream resumed.
    EXPECT_EQ(player->playerLayer()->framesRendered(), frames);
    EXPECT_EQ(page->movieNameLb()->text(), "无集");

    // The next programme's stream is asked for after the press: by then a reload of the old
    // one would have been asked for too.
    TableView* recommend = page->leftTableView();
    recommend->layoutIfNeeded();
    // Row 1 of the recommend table is r1, the two-episode silent programme.
    tap(recommend, recommend->rectForRowAtIndexPath(IndexPath::forRow(1, 0)).center().toPoint());
    ASSERT_TRUE(waitForReply(page));
    ASSERT_TRUE(waitUntil([&] { return !peer.requestsTo("/media/silent/index.m3u8").isEmpty(); }, 20000));
    // Before the new stream's playlist was asked for, the old playlist was not asked for again, so
    // the old item was not reloaded.
    EXPECT_EQ(oldStreamRequests(), before);
    EXPECT_EQ(page->episodeDataArr().size(), 2);
    EXPECT_EQ(page->movieNameLb()->text(), "第1集 标题");
    EXPECT_EQ(page->fmVideoPlayer()->urlString(), media("silent"));
    EXPECT_EQ(page->fmVideoPlayer()->player()->rate(), 1.0);
    EXPECT_TRUE(page->episodeButton(0)->isSelected());
    // The new programme has two episodes, so no third grid button exists.
    EXPECT_EQ(page->episodeButton(2), nullptr);
    QTest::qWait(100);
    // There is still only the first play's record.
    EXPECT_EQ(playRecords().size(), 1);
}

TEST_F(TVSecondClassVCTest, AProgrammeWithoutEpisodesPlaysAndRecordsNothingOfTheOneBefore)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    answer("/seriesView", [this](const RecordedRequest& request) {
        const QString params = FormCode::decipher(request.body).value_or("");
        if (params.startsWith("contentId=r1;"))
            return Reply::json(withoutEpisodes());
        return Reply::json(reply(episodes(4, {{"sdPlayUrl", media("vod")}})));
    });
    // The same pick is checked once before play and once during the countdown.
    for (const bool countingDown : {false, true}) {
        SCOPED_TRACE(countingDown ? "picked during the countdown" : "picked before play");
        peer.clearRequests();
        auto* page = open();
        ASSERT_TRUE(waitForReply(page));
        // The grid in view, and its third button picked where the user's finger is.
        page->playScrollView()->setContentOffset(QPointF(0, page->posterHeight()));
        Button* third = page->episodeButton(2);
        ASSERT_NE(third, nullptr);
        // The spot is kept in window coordinates so the same place can be clicked again after the
        // grid is gone.
        const QPoint spot = third->mapTo(page->window(), third->rect().center());
        click(page->window(), spot);
        // A real click through the window must select the third episode (index 2).
        ASSERT_EQ(page->secondPath(), 2);
        if (countingDown) {
            tap(page->playButton());
            advance(1000);
        }

        TableView* recommend = page->leftTableView();
        recommend->layoutIfNeeded();
        tap(recommend, recommend->rectForRowAtIndexPath(IndexPath::forRow(1, 0)).center().toPoint());
        ASSERT_TRUE(waitForRequestsTo("/seriesView", 2));
        ASSERT_TRUE(waitForReply(page));
        expectTheProgrammeWithoutEpisodesAlone(page);
        // The new programme lists no quality either.
        EXPECT_TRUE(page->screenSelectDataArr().isEmpty());
        // The stream the countdown was about to start is unloaded with the rest.
        EXPECT_FALSE(page->fmVideoPlayer()->player()->hasItem());

        // A tap where the old grid was, then play: nothing of the programme before is named,
        // played or recorded.
        click(page->window(), spot);
        EXPECT_EQ(page->movieNameLb()->text(), "无集");
        EXPECT_EQ(page->episodePlayLb()->text(), "");
        tap(page->playButton());
        EXPECT_TRUE(toastTexts(page).contains("播放地址错误")) << toastTexts(page).join(", ").toStdString();
        advance(3000);
        EXPECT_FALSE(page->isPlaying());
        // Play on the empty programme shows the error toast, and the player stays at rate 0 even
        // after the countdown time.
        EXPECT_EQ(page->fmVideoPlayer()->player()->rate(), 0.0);
        QTest::qWait(100);
        EXPECT_TRUE(playRecords().isEmpty()) << playRecords().join(", ").toStdString();
        page->gobackAction();
        advance(1000);
    }
}

TEST_F(TVSecondClassVCTest, NoNetworkAtOpeningAndBackDuringTheCountdown)
{
    // With no network the page shows the toast and a failure label instead of the play button.
    setNetwork("none");
    auto* page = open();
    EXPECT_EQ(toastTexts(page), QStringList{"请检查网络"});
    EXPECT_FALSE(page->playButton()->isVisibleTo(page));
    ASSERT_TRUE(page->failureLabel());
    EXPECT_TRUE(page->failureLabel()->isVisibleTo(page));
    page->gobackAction();
    advance(1000);

    setNetwork("wifi");
    answer("/seriesView", reply(episodes(2, {{"sdPlayUrl", media("vod")}})));
    page = open();
    ASSERT_TRUE(waitForReply(page));
    // Only one request was made across both openings, so the opening without network sent none.
    EXPECT_EQ(peer.requestsTo(servicePath("/seriesView")).size(), 1);
    tap(page->playButton());
    // Back is pressed two seconds into the three-second countdown.
    advance(2000);
    QPointer<TVSecondClassVC> alive(page);
    tap(page->backButton());
    // Five seconds is well past the end of the countdown; the page must be gone by then.
    advance(5000);
    EXPECT_FALSE(alive);
    QTest::qWait(100);
    // The countdown never reached play, so no record was sent.
    EXPECT_TRUE(playRecords().isEmpty());
}

TEST_F(TVSecondClassVCTest, TheRecommendRowShowsThePosterAndTheName)
{
    answer("/seriesView", reply(episodes(1, {{"sdPlayUrl", media("vod")}})));
    auto* page = open();
    ASSERT_TRUE(waitForReply(page));
    TableView* list = page->leftTableView();
    list->layoutIfNeeded();
    auto* cell = qobject_cast<TVSecondClassLeftCell*>(list->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
    ASSERT_NE(cell, nullptr);
    // The title is the programme name "剧1" with two leading spaces.
    EXPECT_EQ(cell->movieTitle()->text(), "  剧1");
    EXPECT_EQ(cell->movieTitle()->frame().bottom(), cell->movieImg()->frame().bottom());
    // The expected row height for 135 is 124/0.71, about 174.6.
    EXPECT_DOUBLE_EQ(TVSecondClassLeftCell::rowHeightFor(135), 124 / 0.71);
}

} // namespace
