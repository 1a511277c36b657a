/*
 * Drives the phone home screen's five list feeds (series, movies, VR, variety and recommendations)
 * against the scripted peer. It checks when first and next pages are asked and taken, how pages
 * are padded to whole blocks, which late replies are dropped, what the cache files keep and how
 * they are read off the main thread. It also covers how much of a huge reply is kept and how lists
 * ask again during an outage. Each test scripts paths with answer() or peer.on(), builds a screen,
 * moves the test clock with advance() and waits on the event loop with waitUntil() or settle().
 */
#include "AccountKeys.h"
#include "FailedReplies.h"
#include "HeldFile.h"
#include "HomeFixture.h"
#include "HomeListCache.h"
#include "HomeListFeed.h"
#include "LogCapture.h"
#include "NetWorkRequest.h"
#include "NonRecords.h"
#include "OutageRetry.h"
#include "ProcessMemory.h"
#include "RecordLimit.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "WriteFailure.h"
#include "YROiPhoneRootVC.h"
#include "base/Log.h"
#include "lists/CollectionView.h"
#include "lists/RefreshFooterView.h"
#include "lists/RefreshHeaderView.h"
#include "storage/BackgroundFileWriter.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "window/Toast.h"

#include <QTcpServer>

namespace {

// The four list services; "/movie" serves both the movie and the VR feed, so a start with the
// network up sends five requests over these four paths.
const QStringList listPaths = {"/series", "/movie", "/varietyVideoServlet", "/everyoneWatching"};

// Helpers over HomeFixture for the feed tests; each test starts from the logged-in Wi-Fi set-up,
// with every path answering an empty object.
class HomeListFeedTest : public HomeFixture
{
protected:
    // The screen with its first pages asked for and answered.
    void openAndLoad()
    {
        openHome();
        // First pages go out two seconds after the screen is built, so the clock is moved exactly
        // that far, and settle() lets their answers be handled.
        advance(2000);
        settle();
    }
    // Answers the next request to path with reply and waits until it has been handled.
    void answer(const QString& path, const QJsonObject& reply)
    {
        // Only scripts the peer: the reply serves every later request to the path until another
        // script replaces it, so each test waits on the screen itself afterwards.
        peer.on(apiPath(path), Reply::json(reply));
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        // Counts every toast under the screen, shown or not, so tests that need a fresh count
        // delete the old toasts first.
        for (Toast* toast : home()->findChildren<Toast*>())
            texts.append(toast->text());
        return texts;
    }
    // The cache file's bytes once its writes have ended.
    static QByteArray cacheBytes(const QString& name)
    {
        // A missing file reads as empty bytes, so comparing with bytes taken earlier also catches
        // a file that was removed.
        return Storage::readFile(HomeListCache::path(name)).value_or(QByteArray());
    }
    // Answers "/movie" with movies and VR records of their own.
    void answerMovies(const QJsonObject& movies, const QJsonObject& vr)
    {
        peer.on(apiPath("/movie"), [movies, vr](const RecordedRequest& request) {
            // The VR request is the one with the twoColumnid the first test expects for VR; every
            // other request to "/movie" gets the movie reply.
            return Reply::json(paramsOf(request).value("twoColumnid") == "20160507164039" ? vr : movies);
        });
    }
    int listRequests() const
    {
        int count = 0;
        // Counts over the four list paths only, so other services the screen calls do not change
        // the totals the first-page tests expect.
        for (const QString& path : listPaths)
            count += peer.requestsTo(apiPath(path)).size();
        return count;
    }
};

TEST_F(HomeListFeedTest, FirstPagesGoOutTwoSecondsAfterThePagesAreBuilt)
{
    openHome();
    // A millisecond short of the two-second wait, nothing may have gone out yet.
    advance(1999);
    settle();
    EXPECT_EQ(listRequests(), 0);
    advance(1);
    // Five requests: one each for series, variety and recommendations, and two to "/movie" for
    // movies and VR.
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 5; }));
    // Page sizes are whole blocks. 27 is three blocks of 9 for series and variety, 14 is two
    // blocks of 7 for movies, and 6 is one block for VR, matching the block sizes the padding
    // tests below show.
    const QMap<QString, QString> series{{"columnid", "20160308145534"}, {"pageIndex", "1"}, {"size", "27"}};
    EXPECT_EQ(paramsTo(apiPath("/series")), (QList<QMap<QString, QString>>{series}));
    const QMap<QString, QString> movies{
        {"columnid", "20160308145552"}, {"twoColumnid", "20160308145620"}, {"pageIndex", "1"}, {"size", "14"}};
    const QMap<QString, QString> vr{
        {"columnid", "20160308145552"}, {"twoColumnid", "20160507164039"}, {"pageIndex", "1"}, {"size", "6"}};
    // Movies and VR may go out in either order, so membership is checked instead of comparing
    // lists.
    const auto movieRequests = paramsTo(apiPath("/movie"));
    EXPECT_EQ(movieRequests.size(), 2);
    EXPECT_TRUE(movieRequests.contains(movies));
    EXPECT_TRUE(movieRequests.contains(vr));
    EXPECT_EQ(paramsTo(apiPath("/varietyVideoServlet")),
              (QList<QMap<QString, QString>>{{{"oneColumnid", "20160308145349"}, {"twoColumnid", "20160308145505"},
                                              {"pageIndex", "1"}, {"size", "27"}}}));
    EXPECT_EQ(paramsTo(apiPath("/everyoneWatching")), (QList<QMap<QString, QString>>{{{"userId", "u1"}}}));
    // The body starts with a plain platform field; the rest is the enciphered text that paramsOf()
    // deciphers.
    for (const RecordedRequest& request : peer.requestsTo(apiPath("/series"))) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_TRUE(request.body.startsWith("platform=ios&code="));
    }
    // The page index has already moved to 2 when page 1 is asked, before any answer.
    EXPECT_EQ(home()->tvPageIndex(), 2);
    // The headers are idle again at once, before any answer.
    EXPECT_FALSE(home()->seriesFeed()->header()->isRefreshing());
}

TEST_F(HomeListFeedTest, FirstPagesArePaddedToWholeBlocksAndSetTheLastPageFlag)
{
    // One case per feed: the path to script, the feed to read, and the count and last-page flag
    // its first page must give.
    struct Case
    {
        const char* name;
        const char* path;
        QJsonObject reply;
        std::function<HomeListFeed*(YROiPhoneRootVC*)> feed;
        int count;
        bool lastPage;
    } cases[] = {
        {"series of 20 in 20", "/series", listReply(tvRecords(20, "s"), 20),
         [](YROiPhoneRootVC* h) { return h->seriesFeed(); }, 27, true},
        {"series of 27 in 27", "/series", listReply(tvRecords(27, "s"), 27),
         [](YROiPhoneRootVC* h) { return h->seriesFeed(); }, 27, false},
        {"variety of 10 in 100", "/varietyVideoServlet", listReply(tvRecords(10, "v"), 100),
         [](YROiPhoneRootVC* h) { return h->varietyFeed(); }, 18, false},
        {"recommendations of 10", "/everyoneWatching", QJsonObject{{"datas", tuijianRecords(10, "r", "02")}},
         [](YROiPhoneRootVC* h) { return h->recommendFeed(); }, 14, true},
    };
    // Padding worked through: 20 series fill three blocks of 9 as 27, and 10 variety records fill
    // two blocks as 18. 10 recommendations fill two blocks of 7 as 14, and 27 series need no
    // filler.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.path, c.reply);
        // Each case builds a new screen, which replaces the previous one as the window's root.
        openAndLoad();
        HomeListFeed* feed = c.feed(home());
        ASSERT_TRUE(waitUntil([&] { return feed->count() == c.count; }));
        EXPECT_EQ(feed->footer()->isNoMoreData(), c.lastPage);
        EXPECT_EQ(feed->collectionView()->numberOfItemsInSection(0), c.count);
        EXPECT_FALSE(feed->noDataImage()->isVisibleTo(home()));
        // Reset so the screens of the following cases do not get this reply for the same path.
        answer(c.path, QJsonObject{});
    }
    // The last screen's series reply was the empty object, which the series list does not take, so
    // it shows the 27 records the second case cached.
    const QStringList series = titles(home()->tvDataArr());
    EXPECT_EQ(series.first(), "s0");
    EXPECT_EQ(series.last(), "s26");

    // A VR page of 4 gets 2 movie fillers; the fillers carry the title only.
    answer("/movie", listReply(movieRecords(4, "vr"), 4));
    // Loads the VR first page at once, without a header pull and its two-second wait.
    home()->vrFeed()->loadFirstPage();
    ASSERT_TRUE(waitUntil([&] { return home()->vrDataArr().size() == 6; }));
    // Titles from index 3 on: the last of the four records, then the two fillers that make a block
    // of 6.
    EXPECT_EQ(titles(home()->vrDataArr()).mid(3), QStringList({"vr3", "敬请期待", "敬请期待"}));
    // Of the filler's seven fields, only the third, the title, is set.
    EXPECT_EQ(home()->vrDataArr()[4], (MovieListModel{std::nullopt, std::nullopt, QString("敬请期待"), std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt}));
}

TEST_F(HomeListFeedTest, TheLastPageNoteShowsForTwoSeconds)
{
    answer("/series", listReply(tvRecords(20, "s"), 20));
    openAndLoad();
    RefreshFooterView* footer = home()->seriesFeed()->footer();
    // 20 records of a total of 20 set the flag from the first page.
    ASSERT_TRUE(waitUntil([&] { return footer->isNoMoreData(); }));
    // Layout places the footer in the grid before its visibility is read.
    home()->zhuijuCollectionView()->layoutIfNeeded();
    EXPECT_TRUE(footer->isVisibleTo(home()->zhuijuCollectionView()));
    EXPECT_EQ(footer->text(), "无更多的数据");
    // After two seconds the note is hidden, though the flag stays set, as the pull below shows.
    advance(2000);
    EXPECT_FALSE(footer->isVisibleTo(home()->zhuijuCollectionView()));
    // While the flag is set the footer never loads.
    pullFooter(home()->seriesFeed());
    settle();
    EXPECT_EQ(paramsTo(apiPath("/series")).size(), 1);
}

TEST_F(HomeListFeedTest, NextPagesUntilTheEndOfTheList)
{
    // A total of 45 with 27 shown leaves room for one more page.
    answer("/series", listReply(tvRecords(27, "a"), 45));
    openAndLoad();
    HomeListFeed* feed = home()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 27; }));
    EXPECT_FALSE(feed->footer()->isNoMoreData());

    // currentTotal 18 marks this as a next page; 18 records are two whole blocks of 9, so there is
    // no filler: 27 + 18 = 45.
    answer("/series", listReply(tvRecords(18, "b"), 45, 18));
    pullFooter(feed);
    // The footer is idle as soon as its request is sent, not when the answer comes.
    EXPECT_FALSE(feed->footer()->isRefreshing()) << "the footer is idle again at once";
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 45; }));
    // zhuijuIsLoading is true once the next page has been handled, which the waits below rely on
    // to know an answer came.
    EXPECT_TRUE(home()->zhuijuIsLoading());
    EXPECT_EQ(paramsTo(apiPath("/series")).last(),
              (QMap<QString, QString>{{"columnid", "20160308145534"}, {"pageIndex", "2"}, {"size", "27"}}));
    // Page 2 was taken, so the index points at page 3.
    EXPECT_EQ(home()->tvPageIndex(), 3);
    EXPECT_EQ(titles(home()->tvDataArr()).mid(26, 2), QStringList({"a26", "b0"}));

    // Nothing more: "currentTotal" 0 is not taken, and the next pull asks again.
    answer("/series", listReply(QJsonArray{}, 45, 0));
    // The third request asks page 3; its answer is handled but changes neither the count nor the
    // index.
    pullFooter(feed);
    ASSERT_TRUE(waitForRequests(apiPath("/series"), 3));
    ASSERT_TRUE(waitUntil([&] { return home()->zhuijuIsLoading(); })) << "the answer came";
    settle();
    EXPECT_EQ(feed->count(), 45);
    EXPECT_EQ(home()->tvPageIndex(), 3);
    // Because the index stayed at 3, this pull asks page 3 again.
    pullFooter(feed);
    ASSERT_TRUE(waitForRequests(apiPath("/series"), 4));
    EXPECT_EQ(paramsTo(apiPath("/series")).last().value("pageIndex"), "3");
    settle();

    // A page past the total (counted in blocks) is not taken either.
    answer("/series", listReply(tvRecords(9, "c"), 10, 9));
    // Worked through: a total of 10 in blocks of 9 gives 10 / 9 + 1 = 2, below the page 3 asked.
    pullFooter(feed);
    ASSERT_TRUE(waitForRequests(apiPath("/series"), 5));
    settle();
    EXPECT_EQ(feed->count(), 45);
    EXPECT_EQ(home()->tvDataArrCount(), 45) << "next pages leave the total";
}

TEST_F(HomeListFeedTest, OneNextPageAtATime)
{
    answer("/series", listReply(tvRecords(27, "a"), 100));
    openAndLoad();
    HomeListFeed* feed = home()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 27; }));
    // The 300 ms delay keeps the first next page in flight while the footer is pulled a second
    // time.
    peer.on(apiPath("/series"), Reply::json(listReply(tvRecords(27, "b"), 100, 27)).withDelay(300));
    pullFooter(feed);
    pullFooter(feed); // while the first is in flight
    // 54 = 27 + 27: the one next page, added once.
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 54; }));
    settle();
    // Two requests in all: page 1 and a single page 2.
    EXPECT_EQ(paramsTo(apiPath("/series")).size(), 2);
    EXPECT_EQ(home()->tvPageIndex(), 3);
}

TEST_F(HomeListFeedTest, NextPagesArePaddedAndAnEmptyAcceptedPageStillCounts)
{
    // 14 movies are two whole blocks of 7.
    answer("/movie", listReply(movieRecords(14, "m"), 100));
    openAndLoad();
    HomeListFeed* feed = home()->movieFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 14; }));
    // Ten movie records are padded to two blocks of 7, so the list grows to 14 + 10 + 4 = 28.
    answer("/movie", listReply(movieRecords(10, "n"), 100, 10));
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 28; })) << "10 and 4 fillers";
    // Index 23 is the last record of page 2 (14 + 9), followed by its four fillers.
    EXPECT_EQ(titles(home()->movieDataArr()).mid(23), QStringList({"n9", "敬请期待", "敬请期待", "敬请期待", "敬请期待"}));
    EXPECT_EQ(paramsTo(apiPath("/movie")).last(),
              (QMap<QString, QString>{{"columnid", "20160308145552"}, {"twoColumnid", "20160308145620"},
                                      {"pageIndex", "2"}, {"size", "14"}}));

    // An accepted next page with nothing in it. 100 / 7 + 1 = 15 is not below page 3 and
    // currentTotal 5 is above 0, so the index moves on to 4 while the count stays 28.
    answer("/movie", listReply(QJsonArray{}, 100, 5));
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return home()->moviePageIndex() == 4; }));
    EXPECT_EQ(feed->count(), 28);

    // A total that shrank below the page asked is not taken: 9 / 7 + 1 = 2 is below 4.
    answer("/movie", listReply(movieRecords(7, "x"), 9, 7));
    pullFooter(feed);
    ASSERT_TRUE(waitForRequests(apiPath("/movie"), 5));
    settle();
    EXPECT_EQ(feed->count(), 28);
    EXPECT_EQ(home()->moviePageIndex(), 4);
}

TEST_F(HomeListFeedTest, AListLongerThanItsTotalStopsAtTheFooterWithoutAsking)
{
    // Five variety records are padded to 9, one block, which is more than the total of 5.
    answer("/varietyVideoServlet", listReply(tvRecords(5, "v"), 5));
    openAndLoad();
    HomeListFeed* feed = home()->varietyFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 9; }));
    // Clears the flag the first page set, so only the count against the total can stop the pull
    // below.
    feed->footer()->setNoMoreData(false);
    pullFooter(feed);
    settle();
    EXPECT_TRUE(feed->footer()->isNoMoreData());
    // Only the first page was asked.
    EXPECT_EQ(peer.requestsTo(apiPath("/varietyVideoServlet")).size(), 1);
}

TEST_F(HomeListFeedTest, EmptyFirstPagesKeepOrEmptyTheirListUnderTheNoDataPicture)
{
    openAndLoad();
    // Three failing first pages: an empty object, a null list beside a total, and a list given as
    // text.
    for (const Reply& failed : {Reply::json(QJsonObject{}),
                                Reply::json(QJsonObject{{"datas", QJsonValue::Null}, {"total", 3}}),
                                Reply::json(QJsonObject{{"datas", "none"}})}) {
        // Each round first refills both lists, so the checks below start from nine shown records
        // each time.
        answer("/series", listReply(tvRecords(9, "s"), 9));
        answer("/varietyVideoServlet", listReply(tvRecords(9, "v"), 9));
        pullHeader(home()->seriesFeed());
        pullHeader(home()->varietyFeed());
        ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9 && home()->zongyiDataArr().size() == 9; }));
        EXPECT_FALSE(home()->zhuijuHaveNotDataImg()->isVisibleTo(home()));

        peer.on(apiPath("/series"), failed);
        peer.on(apiPath("/varietyVideoServlet"), failed);
        pullHeader(home()->seriesFeed());
        pullHeader(home()->varietyFeed());
        // Both pictures must show before the lists are read, so both failing answers have been
        // handled.
        ASSERT_TRUE(waitUntil([&] {
            return home()->zhuijuHaveNotDataImg()->isVisibleTo(home())
                   && home()->zongyiHaveNotDataImg()->isVisibleTo(home());
        }));
        EXPECT_EQ(home()->tvDataArr().size(), 9) << "the series list stays";
        EXPECT_EQ(home()->tvDataArrCount(), 9);
        EXPECT_TRUE(home()->zongyiDataArr().isEmpty()) << "the variety list goes";
    }
}

TEST_F(HomeListFeedTest, AReplyOfAMegabyteGoesIntoTheDebugLineAsAShortExcerpt)
{
    // Captures log lines for the length of the test.
    LogCapture log;
    // A reply without records and with a one-megabyte message; the series no-data picture shows
    // once it has been handled.
    answer("/series", QJsonObject{{"message", QString(1024 * 1024, u'x')}, {"status", 1}});
    openAndLoad();
    ASSERT_TRUE(waitUntil([&] { return home()->zhuijuHaveNotDataImg()->isVisibleTo(home()); }));
    const QStringList lines = log.lines().filter(QStringLiteral("----电视剧下拉："));
    ASSERT_EQ(lines.size(), 1) << log.text().left(2000).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("----电视剧下拉：{\"message\":\"xxx"))) << lines[0].toStdString();
    // The count is the reply's length as compact JSON. The 1048576 x characters plus the 25 of
    // {"message":" and ","status":1}, keys sorted, make 1048601.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("(1048601 characters)"))) << lines[0].toStdString();
    // Every captured line is checked, not only the one found above, so no other line carries the
    // whole reply.
    for (const QString& line : log.lines())
        EXPECT_LE(line.size(), 2 * Log::excerptLength) << line.left(200).toStdString();
}

TEST_F(HomeListFeedTest, ARecommendationKindEmptiesTheListAndShowsItFromTheTop)
{
    // 30 records of kind 01 are padded to 35, five blocks of 7.
    answer("/everyoneWatching", QJsonObject{{"datas", tuijianRecords(30, "r", "01")}});
    openAndLoad();
    CollectionView* grid = home()->tuijianCollectionView();
    ASSERT_TRUE(waitUntil([&] { return home()->recommendDataArr().size() == 35; }));
    // Scrolled down, so the return to the top is visible after the kind changes.
    grid->setContentOffset(QPointF(0, 400));
    tap(home()->tabButton(6));
    // Picks the choice tagged 6001 under tab 6; its request goes out two seconds later.
    tap(findByTag<Button>(home(), 6001));
    advance(2000);
    // "/meWatching" still answers the empty object from SetUp, so the list empties.
    ASSERT_TRUE(waitUntil([&] { return home()->recommendDataArr().isEmpty(); }));
    EXPECT_EQ(grid->contentOffset().y(), 0);
    EXPECT_TRUE(home()->tuijianHaveNotDataImg()->isVisibleTo(home()));

    // "我正在看" lists its records under "videoDatas".
    answer("/meWatching", QJsonObject{{"videoDatas", tuijianRecords(2, "w", "03")}, {"datas", tuijianRecords(9, "x", "01")}});
    pullHeader(home()->recommendFeed());
    // Two records from videoDatas, padded to 7; the nine under datas are not read.
    ASSERT_TRUE(waitUntil([&] { return home()->recommendDataArr().size() == 7; }));
    EXPECT_EQ(titles(home()->recommendDataArr()).first(), "w0");
}

TEST_F(HomeListFeedTest, WithoutAUserIdTheRecommendationsAskWithAnEmptyValue)
{
    UserDefaults::standard().remove(AccountKeys::userId);
    openAndLoad();
    ASSERT_TRUE(waitForRequests(apiPath("/everyoneWatching")));
    EXPECT_EQ(paramsTo(apiPath("/everyoneWatching")).first(), (QMap<QString, QString>{{"userId", ""}}));
    // A value cannot add a parameter of its own.
    UserDefaults::standard().setString(AccountKeys::userId, "u1;admin=1");
    pullHeader(home()->recommendFeed());
    ASSERT_TRUE(waitForRequests(apiPath("/everyoneWatching"), 2));
    // The ';' and '=' arrive percent-encoded as %3B and %3D, so paramsOf() still sees a single
    // pair; a raw ';' would have split it in two.
    EXPECT_EQ(paramsTo(apiPath("/everyoneWatching")).last(), (QMap<QString, QString>{{"userId", "u1%3Badmin%3D1"}}));
}

// --- stale replies ---

TEST_F(HomeListFeedTest, AReplyForAGenreNoLongerChosenIsDropped)
{
    // Movies answer by genre. The twoColumnid of the first page answers late, the other genre at
    // once, and any other request gets an empty object.
    peer.on(apiPath("/movie"), [](const RecordedRequest& request) {
        const QMap<QString, QString> params = paramsOf(request);
        if (params.value("twoColumnid") == "20160308145620") // 剧情, slow
            return Reply::json(listReply(movieRecords(7, "drama"), 7)).withDelay(400);
        if (params.value("twoColumnid") == "20160308150922") // 动作
            return Reply::json(listReply(movieRecords(7, "action"), 7));
        return Reply::json(QJsonObject{});
    });
    openHome();
    advance(2000);
    ASSERT_TRUE(waitForRequests(apiPath("/movie"), 2)); // movies and VR
    tap(home()->tabButton(3));
    // Picks the genre tagged 3001 under tab 3 while the slow first page is still on its way.
    tap(findByTag<Button>(home(), 3001));
    EXPECT_EQ(home()->movieType(), "movie2");
    // The drama page must not land while 动作 is chosen, before or after its own page.
    const auto dramaShown = [&] { return !home()->movieDataArr().isEmpty() && home()->movieDataArr()[0].movieId == "drama0"; };
    // 800 ms is past the 400 ms delay, so the slow reply has come and must have been dropped.
    EXPECT_FALSE(waitUntil(dramaShown, 800));
    // The chosen genre's page goes out two seconds after the choice.
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return !home()->movieDataArr().isEmpty(); }));
    EXPECT_EQ(titles(home()->movieDataArr()).first(), "action0");
    // A second wait after the chosen page is in, so a late drama page cannot land on top of it
    // either.
    EXPECT_FALSE(waitUntil(dramaShown, 600));
    EXPECT_FALSE(Storage::readFile(HomeListCache::path("yuanxian.plist"))) << "only 剧情 is cached";
}

TEST_F(HomeListFeedTest, AnOlderFirstPageAndAStaleNextPageAreDropped)
{
    answer("/series", listReply(tvRecords(27, "first"), 100));
    openAndLoad();
    HomeListFeed* feed = home()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 27; }));

    // A slow next page, then a new first page before it comes.
    peer.on(apiPath("/series"), [](const RecordedRequest& request) {
        // Only page 2 is slow; every first page answers at once with fresh records.
        if (paramsOf(request).value("pageIndex") == "2")
            return Reply::json(listReply(tvRecords(27, "page2"), 100, 27)).withDelay(400);
        return Reply::json(listReply(tvRecords(27, "fresh"), 100));
    });
    pullFooter(feed);
    ASSERT_TRUE(waitForRequests(apiPath("/series"), 2));
    // The new first page goes out while page 2 is still on its way.
    pullHeader(feed);
    ASSERT_TRUE(waitUntil([&] { return titles(home()->tvDataArr()).first() == "fresh0"; }));
    // 800 ms covers the 400 ms delay of page 2.
    EXPECT_FALSE(waitUntil([&] { return feed->count() > 27; }, 800)) << "the old next page is not appended";
    // The index is set back to 2 by the new first page, not moved on by the dropped page 2.
    EXPECT_EQ(home()->tvPageIndex(), 2);
    EXPECT_TRUE(home()->zhuijuIsLoading());

    // Two pulls: the first one's answer comes last and is not taken.
    int asked = 0;
    // asked counts the requests, so only the first one answers late.
    peer.on(apiPath("/series"), [&asked](const RecordedRequest&) {
        ++asked;
        if (asked == 1)
            return Reply::json(listReply(tvRecords(9, "older"), 9)).withDelay(400);
        return Reply::json(listReply(tvRecords(9, "newer"), 9));
    });
    pullHeader(feed);
    // Waits until the first pull has reached the peer, so the second is surely the later request.
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
    pullHeader(feed);
    ASSERT_TRUE(waitUntil([&] { return titles(home()->tvDataArr()).first() == "newer0"; }));
    // older0 must not replace newer0 even after its delay has passed.
    EXPECT_FALSE(waitUntil([&] { return titles(home()->tvDataArr()).first() == "older0"; }, 800));
}

// --- caches ---

TEST_F(HomeListFeedTest, FirstPagesAreCachedAndShownFirstOnTheNextStart)
{
    answer("/series", listReply(tvRecords(20, "s"), 20));
    answer("/varietyVideoServlet", listReply(tvRecords(4, "v"), 4));
    peer.on(apiPath("/movie"), [](const RecordedRequest& request) {
        if (paramsOf(request).value("twoColumnid") == "20160507164039")
            return Reply::json(listReply(movieRecords(3, "vr"), 3));
        return Reply::json(listReply(movieRecords(5, "m"), 5));
    });
    openAndLoad();
    // VR pads 3 records to a block of 6, and movies pad 5 to a block of 7.
    ASSERT_TRUE(waitUntil([&] { return home()->vrDataArr().size() == 6 && home()->movieDataArr().size() == 7; }));
    // Read directly as a property list, the file is a dictionary holding the reply's total and
    // records.
    const auto stored = PropertyList::readFile(Storage::documentsPath() + "/zhuiju.plist");
    ASSERT_TRUE(stored);
    const QVariantMap reply = stored->toMap();
    EXPECT_EQ(reply.value("total").toLongLong(), 20);
    EXPECT_FALSE(reply.contains("status")) << "what the list reads, not the whole reply";
    EXPECT_EQ(reply.value("datas").toList().size(), 20);

    // The next start, offline: the cached pages as stored, no fillers, totals 0.
    setSetting("NetworkType", "none");
    // Forgets earlier requests so the counts below are of this start only.
    peer.clearRequests();
    // A new screen reads the files just written.
    openHomeFromCaches();
    EXPECT_EQ(home()->tvDataArr().size(), 20);
    EXPECT_EQ(home()->zongyiDataArr().size(), 4);
    EXPECT_EQ(home()->movieDataArr().size(), 5);
    EXPECT_EQ(home()->vrDataArr().size(), 3);
    EXPECT_EQ(home()->tvDataArrCount(), 0);
    EXPECT_EQ(home()->zhuijuCollectionView()->numberOfItemsInSection(0), 20);
    advance(2000);
    ASSERT_TRUE(waitForRequests(apiPath("/everyoneWatching")));
    settle();
    // Four toasts, one for each list that checks the network before asking.
    EXPECT_EQ(toastTexts(), QStringList(4, "请检查网络情况"));
    EXPECT_EQ(listRequests(), 1) << "only the recommendations ask without a network check";
    EXPECT_EQ(peer.requestsTo(apiPath("/everyoneWatching")).size(), 1);
    // A total of 0: the first footer pull finds the end.
    pullFooter(home()->seriesFeed());
    // 20 records against a total of 0: as in the longer-than-its-total test, the footer stops
    // without asking.
    EXPECT_TRUE(home()->seriesFeed()->footer()->isNoMoreData());
}

TEST_F(HomeListFeedTest, WithTheServiceDownTheCachesStay)
{
    answer("/series", listReply(tvRecords(9, "s"), 9));
    answer("/varietyVideoServlet", listReply(tvRecords(9, "v"), 9));
    openAndLoad();
    ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9 && home()->zongyiDataArr().size() == 9; }));

    // A port nobody listens on.
    QTcpServer closed;
    // Listening and then closing yields a free local port where nothing answers.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString address = QString("http://127.0.0.1:%1/yarrovideo/1.1.2").arg(closed.serverPort());
    closed.close();
    // Every request of the next screen goes to that port.
    setSetting("ApiBaseUrl", address);
    openHomeFromCaches();
    EXPECT_EQ(home()->tvDataArr().size(), 9);
    advance(2000);
    // Every list asks and fails: the cached posters stay, without the no-data picture, and the
    // screen tells the failure.
    ASSERT_TRUE(waitUntil([&] { return toastTexts().size() == 5; }));
    EXPECT_EQ(toastTexts().first(), "请检查网络情况");
    EXPECT_EQ(home()->tvDataArr().size(), 9);
    EXPECT_EQ(home()->zongyiDataArr().size(), 9) << "the variety list is not emptied by a failure";
    EXPECT_EQ(home()->zhuijuCollectionView()->numberOfItemsInSection(0), 9);
    EXPECT_FALSE(home()->zhuijuHaveNotDataImg()->isVisibleTo(home()));
    EXPECT_FALSE(home()->zongyiHaveNotDataImg()->isVisibleTo(home()));
    EXPECT_TRUE(Storage::readFile(HomeListCache::path("zongyi.plist"))) << "a failed reply writes nothing";
    EXPECT_TRUE(HomeListCache::read("zongyi.plist"));
}

TEST_F(HomeListFeedTest, AFailedFirstPageKeepsTheListAndTellsTheFailure)
{
    openAndLoad();
    // Each failing reply in turn, from the shared list of failures.
    for (const FailedReply& c : failedReplies()) {
        SCOPED_TRACE(c.name);
        answer("/series", listReply(tvRecords(9, "s"), 9));
        answer("/varietyVideoServlet", listReply(tvRecords(9, "v"), 9));
        pullHeader(home()->seriesFeed());
        pullHeader(home()->varietyFeed());
        ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9 && home()->zongyiDataArr().size() == 9; }));
        // The series cache bytes after the good reply, kept for the comparison at the end of the
        // round.
        const QByteArray cached = cacheBytes("zhuiju.plist");
        // Deleting the toasts restarts the count, so the wait below sees only this round's two.
        for (Toast* toast : home()->findChildren<Toast*>())
            delete toast;

        // The series list checks its reply after reading it, the variety list empties itself
        // first: neither may take a failure for a list of nothing.
        peer.on(apiPath("/series"), c.reply);
        peer.on(apiPath("/varietyVideoServlet"), c.reply);
        pullHeader(home()->seriesFeed());
        pullHeader(home()->varietyFeed());
        ASSERT_TRUE(waitUntil([&] { return toastTexts().size() == 2; }));
        EXPECT_EQ(toastTexts(), QStringList(2, "请检查网络情况"));
        EXPECT_EQ(titles(home()->tvDataArr()).first(), "s0");
        EXPECT_EQ(home()->tvDataArrCount(), 9);
        EXPECT_EQ(titles(home()->zongyiDataArr()).first(), "v0");
        EXPECT_EQ(home()->zongyiCollectionView()->numberOfItemsInSection(0), 9);
        EXPECT_FALSE(home()->zhuijuHaveNotDataImg()->isVisibleTo(home()));
        EXPECT_FALSE(home()->zongyiHaveNotDataImg()->isVisibleTo(home()));
        EXPECT_EQ(cacheBytes("zhuiju.plist"), cached);
    }

    // A list shown empty under the no-data picture loses the picture with a failure: the failure
    // says nothing of what there is.
    answer("/series", listReply(QJsonArray{}, 0));
    // A good reply of no records shows the no-data picture, the starting state for the failure
    // below.
    pullHeader(home()->seriesFeed());
    ASSERT_TRUE(waitUntil([&] { return home()->zhuijuHaveNotDataImg()->isVisibleTo(home()); }));
    peer.on(apiPath("/series"), Reply::ofStatus(500));
    pullHeader(home()->seriesFeed());
    ASSERT_TRUE(waitUntil([&] { return !home()->zhuijuHaveNotDataImg()->isVisibleTo(home()); }));
}

TEST_F(HomeListFeedTest, AFailedPageKeepsTheListAndTheNextPageIsAskedAgain)
{
    answer("/series", listReply(tvRecords(27, "a"), 100));
    openAndLoad();
    HomeListFeed* feed = home()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 27; }));
    ASSERT_TRUE(toastTexts().isEmpty());

    // A failed first page is back all the same: the footer asks page 2 after it.
    peer.on(apiPath("/series"), Reply::ofStatus(503));
    pullHeader(feed);
    ASSERT_TRUE(waitUntil([&] { return toastTexts() == QStringList{"请检查网络情况"}; }));
    EXPECT_EQ(feed->count(), 27);
    for (Toast* toast : home()->findChildren<Toast*>())
        delete toast;

    pullFooter(feed);
    // Three requests: the loaded first page, the failed one, and page 2.
    ASSERT_TRUE(waitForRequests(apiPath("/series"), 3)) << "page 2 is asked";
    EXPECT_EQ(paramsTo(apiPath("/series")).last().value("pageIndex"), "2");
    ASSERT_TRUE(waitUntil([&] { return toastTexts() == QStringList{"请检查网络情况"}; }));
    EXPECT_EQ(feed->count(), 27);
    // A failed next page leaves the index at 2, so the pull below asks page 2 again.
    EXPECT_EQ(home()->tvPageIndex(), 2);
    EXPECT_TRUE(feed->isLoading()) << "no next page in flight any more";
    EXPECT_FALSE(home()->zhuijuHaveNotDataImg()->isVisibleTo(home()));

    // currentTotal 27 with a total of 100 makes this a next page that is taken.
    answer("/series", listReply(tvRecords(27, "b"), 100, 27));
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 54; }));
    EXPECT_EQ(paramsTo(apiPath("/series")).last().value("pageIndex"), "2");
}

TEST_F(HomeListFeedTest, AFailedFirstPageOfAnotherKindShowsAnEmptyListWithoutTheNoDataPicture)
{
    answer("/everyoneWatching", QJsonObject{{"datas", tuijianRecords(7, "r", "01")}});
    openAndLoad();
    ASSERT_TRUE(waitUntil([&] { return home()->recommendDataArr().size() == 7; }));
    // The new kind's request is dropped by the peer without an answer.
    peer.on(apiPath("/meWatching"), Reply::dropped());
    tap(home()->tabButton(6));
    // Choosing kind 6001 clears the list and asks "/meWatching" two seconds later.
    tap(findByTag<Button>(home(), 6001));
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return toastTexts() == QStringList{"请检查网络情况"}; }));
    EXPECT_TRUE(home()->recommendDataArr().isEmpty()) << "the other kind's records are not shown under this one";
    EXPECT_FALSE(home()->tuijianHaveNotDataImg()->isVisibleTo(home()));
}

TEST_F(HomeListFeedTest, ACacheKeepsItsFileWhenAReplyCannotBeStoredAndDropsNulls)
{
    answer("/series", listReply(tvRecords(9, "good"), 9));
    openAndLoad();
    ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9; }));

    // Null values are left out of the file; the list reads the same without them.
    QJsonArray withNulls = tvRecords(2, "n");
    withNulls.append(QJsonValue::Null);
    // A null element in the list and a null message beside it.
    answer("/series", QJsonObject{{"datas", withNulls}, {"total", 2}, {"message", QJsonValue::Null}});
    pullHeader(home()->seriesFeed());
    ASSERT_TRUE(waitUntil([&] { return titles(home()->tvDataArr()).first() == "n0"; }));
    auto cached = HomeListCache::read("zhuiju.plist");
    ASSERT_TRUE(cached);
    EXPECT_FALSE(cached->contains("message"));
    // Two records: the null element is left out of the stored list.
    EXPECT_EQ(cached->value("datas").toArray().size(), 2);

    // A reply whose cache cannot be written (the disk is full) shows, and leaves the last file.
    peer.on(apiPath("/series"), Reply::json(R"({"datas": [{"cid": "x0", "serieName": "x0"}], "total": 1})"));
    // The result is kept and asserted after the block, once writes work again.
    bool shown = false;
    {
        // While full is alive, writes fail as on a full disk.
        WriteFailure full(WriteFailure::DiskFull);
        pullHeader(home()->seriesFeed());
        shown = waitUntil([&] { return titles(home()->tvDataArr()).first() == "x0"; });
        // Waits for the background cache write inside the block, so it runs while writes still
        // fail.
        BackgroundFileWriter::shared().waitForAll();
    }
    ASSERT_TRUE(shown);
    cached = HomeListCache::read("zhuiju.plist");
    ASSERT_TRUE(cached);
    // The file still holds the records of the reply before, with n0 first.
    EXPECT_EQ(cached->value("datas").toArray().first().toObject().value("cid"), "n0");
}

TEST_F(HomeListFeedTest, AnOldWholeReplyCacheLoadsAndADamagedForeignOrTooLongOneReadsAsNone)
{
    // The cache file is written below before any screen exists, so the folder must be made first.
    ASSERT_TRUE(Storage::ensureFolder(Storage::documentsPath()));
    setSetting("NetworkType", "none"); // what shows comes from the file
    // Earlier versions kept the whole first-page reply: its status and message beside the list,
    // every field of each record.
    const QVariantMap oldRecord{{"cid", "o1"}, {"serieName", "旧"}, {"imgUrl", "http://img.example/o1.jpg"},
                                {"synopsis", "简介"}, {"score", 9}};
    // An old reply: a status and a message as text beside a total and two records, one of them
    // with fields the list does not read.
    const QVariantMap oldReply{{"status", "0"}, {"message", "成功"}, {"total", 30},
                               {"datas", QVariantList{oldRecord, QVariantMap{{"cid", "o2"}, {"serieName", "旧2"}}}}};
    // The old reply padded to a file of `bytes` bytes.
    const auto padded = [&](qint64 bytes) {
        // The padding entry is measured empty first, then filled with 'x', one byte each, so the
        // whole file comes to exactly the requested number of bytes; the expectation checks it.
        QVariantMap reply = oldReply;
        reply.insert("padding", QString());
        const qint64 bare = PropertyList::toXml(reply).size();
        reply.insert("padding", QString(bytes - bare, u'x'));
        const QByteArray xml = PropertyList::toXml(reply);
        EXPECT_EQ(xml.size(), bytes);
        return xml;
    };
    // Each case writes the series file and checks the titles a new screen shows from it; an empty
    // list means the file reads as no cache.
    struct Case
    {
        const char* name;
        QByteArray content;
        QStringList shown;
    } cases[] = {
        {"an old whole reply", PropertyList::toXml(oldReply), {"旧", "旧2"}},
        {"the longest file read", padded(RecordLimit::maxStoredListBytes), {"旧", "旧2"}},
        {"a byte longer", padded(RecordLimit::maxStoredListBytes + 1), {}},
        {"not a property list", QByteArray("not a property list"), {}},
        {"a list", PropertyList::toXml(QVariantList{1, 2}), {}},
        {"an empty dictionary", PropertyList::toXml(QVariantMap{}), {}},
        {"a text for the list", PropertyList::toXml(QVariantMap{{"datas", "text"}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the file before a new screen reads it.
        ASSERT_TRUE(Storage::writeFileAtomically(HomeListCache::path("zhuiju.plist"), c.content));
        openHomeFromCaches();
        EXPECT_EQ(titles(home()->tvDataArr()), c.shown);
    }
    EXPECT_EQ(home()->tvDataArrCount(), 0) << "a cache leaves the total";
}

TEST_F(HomeListFeedTest, FirstPagesWithoutRecordsShowNoDataAndKeepTheirCaches)
{
    answer("/series", listReply(tvRecords(9, "s"), 9));
    answer("/varietyVideoServlet", listReply(tvRecords(9, "v"), 9));
    answerMovies(listReply(movieRecords(7, "m"), 7), listReply(movieRecords(6, "vr"), 6));
    answer("/everyoneWatching", QJsonObject{{"datas", tuijianRecords(7, "r", "01")}});
    openAndLoad();
    ASSERT_TRUE(waitUntil([&] {
        return home()->tvDataArr().size() == 9 && home()->zongyiDataArr().size() == 9
               && home()->movieDataArr().size() == 7 && home()->vrDataArr().size() == 6
               && home()->recommendDataArr().size() == 7;
    }));
    // The four lists that keep cache files; the recommendations keep none.
    const QStringList files{"zhuiju.plist", "zongyi.plist", "yuanxian.plist", "vr.plist"};
    QMap<QString, QByteArray> before;
    for (const QString& file : files) {
        before[file] = cacheBytes(file);
        // Every file must exist before the failures, or the comparison at the end would prove
        // nothing.
        ASSERT_FALSE(before[file].isEmpty()) << file.toStdString();
    }

    // Lists of elements that give no record, with a status and a total that look good.
    const QJsonObject noRecords = listReply(nonRecords(), 40);
    answer("/series", noRecords);
    answer("/varietyVideoServlet", noRecords);
    answerMovies(noRecords, noRecords);
    answer("/everyoneWatching", QJsonObject{{"status", 0}, {"datas", nonRecords()}});
    // All five headers are pulled at once; each gets the reply scripted just above.
    for (HomeListFeed* feed : {home()->seriesFeed(), home()->varietyFeed(), home()->movieFeed(), home()->vrFeed(),
                               home()->recommendFeed()})
        pullHeader(feed);
    ASSERT_TRUE(waitUntil([&] {
        for (ImageView* noData : {home()->zhuijuHaveNotDataImg(), home()->zongyiHaveNotDataImg(),
                                  home()->yuanxianHaveNotDataImg(), home()->vrVideoHaveNotDataImg(),
                                  home()->tuijianHaveNotDataImg()})
            if (!noData->isVisibleTo(home()))
                return false;
        return true;
    }));
    // Lets every reply be handled before the lists and files are read.
    settle();
    // Series, movies and VR keep their lists and totals; variety and recommendations show empty.
    EXPECT_EQ(titles(home()->tvDataArr()).first(), "s0");
    EXPECT_EQ(home()->tvDataArr().size(), 9);
    EXPECT_EQ(home()->tvDataArrCount(), 9);
    EXPECT_EQ(home()->movieDataArr().size(), 7);
    EXPECT_EQ(home()->vrDataArr().size(), 6);
    EXPECT_TRUE(home()->zongyiDataArr().isEmpty());
    EXPECT_TRUE(home()->recommendDataArr().isEmpty());
    for (const QString& file : files)
        EXPECT_TRUE(cacheBytes(file) == before[file]) << file.toStdString();
}

TEST_F(HomeListFeedTest, PagesCountTheRecordsReadFromThem)
{
    // Elements that give no record stand beside one that does: the page shows what the parser
    // makes of the objects (a blank one among them) and is cached.
    QJsonArray mixed = nonRecords();
    mixed.append(QJsonObject{{"cid", "s0"}, {"serieName", "s0"}});
    answer("/series", listReply(mixed, 100));
    openAndLoad();
    HomeListFeed* feed = home()->seriesFeed();
    // Two records are read (a blank one and s0) and padded with seven fillers to a block of 9.
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 9; }));
    EXPECT_EQ(titles(home()->tvDataArr()).mid(0, 3), QStringList({"", "s0", "敬请期待"}));
    EXPECT_FALSE(home()->zhuijuHaveNotDataImg()->isVisibleTo(home()));
    ASSERT_TRUE(HomeListCache::read("zhuiju.plist"));

    // An accepted next page without a record read adds nothing, and the next one is asked.
    answer("/series", listReply(nonRecords(), 100, 6));
    // currentTotal 6 with a total of 100 makes the page accepted, so the index moves to 3 though
    // the count stays 9.
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return home()->tvPageIndex() == 3; }));
    EXPECT_EQ(feed->count(), 9);
}

TEST_F(HomeListFeedTest, ACacheKeepsWhatTheListReadsAndTheTotal)
{
    // 512 K characters of text, placed in fields no list reads.
    const QString unread(512 * 1024, u'x');
    const QJsonObject series{{"cid", 7},
                             {"imgUrl", "http://img.example/7.jpg"},
                             {"screenShotUrl", "http://img.example/7w.jpg"},
                             {"serieName", "甲"},
                             {"synopsis", unread}};
    const QJsonObject movie{{"cid", "m1"},
                            {"imgUrl", "http://img.example/m1.jpg"},
                            {"contentName", "乙"},
                            {"playUrl", "http://streams.example/m1.m3u8"},
                            {"hplayUrl", "http://streams.example/m1h.m3u8"},
                            {"sdPlayUrl", "http://streams.example/m1s.m3u8"},
                            {"superPlayUrl", "http://streams.example/m1x.m3u8"},
                            {"synopsis", unread}};
    // The series reply gives its total as the text "12".
    answer("/series", QJsonObject{{"status", 0}, {"message", unread}, {"datas", QJsonArray{series}}, {"total", "12"}});
    // The VR reply is the empty object; only the movie record matters here.
    answerMovies(QJsonObject{{"message", unread}, {"datas", QJsonArray{movie}}, {"total", 1}}, QJsonObject{});
    openAndLoad();
    // One series record is padded to 9, and one movie record to 7.
    ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9 && home()->movieDataArr().size() == 7; }));

    // Both files stay under 4 KB, though each reply carries over a million characters of unread
    // text.
    for (const char* file : {"zhuiju.plist", "yuanxian.plist"})
        EXPECT_LT(cacheBytes(file).size(), 4 * 1024) << file;
    const auto stored = HomeListCache::read("zhuiju.plist");
    ASSERT_TRUE(stored);
    // Exactly the fields the series grid reads: the numeric cid comes back as the text "7", the
    // synopsis is gone, and the total is the number 12.
    EXPECT_EQ(*stored, (QJsonObject{{"datas", QJsonArray{QJsonObject{{"cid", "7"},
                                                                      {"imgUrl", "http://img.example/7.jpg"},
                                                                      {"screenShotUrl", "http://img.example/7w.jpg"},
                                                                      {"serieName", "甲"}}}},
                                    {"total", 12}}));

    // The next start shows the same records from the caches, every field read back.
    const TVListModel shownSeries = home()->tvDataArr().first();
    // The shown records are kept to compare with what the cached start shows.
    const MovieListModel shownMovie = home()->movieDataArr().first();
    setSetting("NetworkType", "none");
    openHomeFromCaches();
    // One record each: cached lists are shown unpadded.
    ASSERT_EQ(home()->tvDataArr().size(), 1);
    EXPECT_EQ(home()->tvDataArr().first(), shownSeries);
    ASSERT_EQ(home()->movieDataArr().size(), 1);
    EXPECT_EQ(home()->movieDataArr().first(), shownMovie);
    EXPECT_EQ(shownMovie.movieSuperPlayUrl, "http://streams.example/m1x.m3u8");
}

TEST_F(HomeListFeedTest, ACacheKeepsOnlyTheStartOfATitleNoViewShowsWhole)
{
    // A megabyte title shows its start in the list; the cache keeps no more than a view can show,
    // so the next start does not read the megabyte back.
    const QString huge = QStringLiteral("长") + QString(1024 * 1024, u'题');
    // One series record whose title is a million and one characters long.
    answer("/series", listReply(QJsonArray{QJsonObject{{"cid", "s1"}, {"serieName", huge}}}, 100));
    openAndLoad();
    ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9; }));
    // The list shows the whole title; only the cache shortens it.
    EXPECT_EQ(home()->tvDataArr().first().TVserieName, huge);
    EXPECT_LT(cacheBytes("zhuiju.plist").size(), 64 * 1024);

    setSetting("NetworkType", "none");
    openHomeFromCaches();
    ASSERT_EQ(home()->tvDataArr().size(), 1);
    const QString cached = home()->tvDataArr().first().TVserieName.value_or(QString());
    // The first thousand characters survive, and an ellipsis ends the cached title.
    EXPECT_TRUE(cached.startsWith(huge.left(1000))) << cached.left(20).toStdString();
    EXPECT_TRUE(cached.endsWith(u'…'));
    EXPECT_EQ(home()->tvDataArr().first().TVcid, "s1");
}

TEST_F(HomeListFeedTest, NoNextPageIsAskedWhileAFirstPageIsOnItsWay)
{
    answer("/series", listReply(tvRecords(27, "old"), 100));
    openAndLoad();
    HomeListFeed* feed = home()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 27; }));

    const QString path = apiPath("/series");
    // First pages answer with "new" records, and next pages with records named after their page,
    // e.g. page 2 gives page2-0.
    peer.on(path, [](const RecordedRequest& request) {
        const QString page = paramsOf(request).value("pageIndex");
        if (page == "1")
            return Reply::json(listReply(tvRecords(27, "new"), 100));
        return Reply::json(listReply(tvRecords(27, "page" + page + "-"), 100, 27));
    });
    // One held request, the first page: the footer asked nothing while it was on its way.
    EXPECT_EQ(pullFooterWhileAFirstPageIsOnItsWay(feed, path), 1) << "no next page asked";
    EXPECT_FALSE(feed->footer()->isRefreshing());
    ASSERT_TRUE(waitUntil([&] { return titles(home()->tvDataArr()).first() == "new0"; }));
    settle();

    // Once it is in, the footer asks page 2, which follows the new first page.
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 54; }));
    EXPECT_EQ(titles(home()->tvDataArr()).mid(26, 2), QStringList({"new26", "page2-0"}));
    EXPECT_EQ(home()->tvPageIndex(), 3);
}

// --- sizes ---

TEST_F(HomeListFeedTest, AReplyOf200000RecordsKeepsWhatAUserPagesThroughAndCachesTheFirstScreens)
{
    // 200000 records in every list, far beyond RecordLimit::perList.
    constexpr int huge = 200000;
    // tinyRecords keeps each record to its numeric id, so the reply is as short as such a list can
    // be.
    const QJsonObject hugeList = listReply(tinyRecords(huge), huge);
    answer("/series", hugeList);
    answer("/varietyVideoServlet", hugeList);
    answerMovies(hugeList, hugeList);
    answer("/everyoneWatching", QJsonObject{{"datas", tinyRecords(huge)}});
    openAndLoad();
    struct Case
    {
        const char* name;
        HomeListFeed* feed;
        int block;
        QString cacheFile; // empty: none
        int cached;        // records the cache keeps: a first page
    } cases[] = {
        {"series", home()->seriesFeed(), 9, "zhuiju.plist", 27},
        {"movies", home()->movieFeed(), 7, "yuanxian.plist", 14},
        {"variety", home()->varietyFeed(), 9, "zongyi.plist", 27},
        {"VR", home()->vrFeed(), 6, "vr.plist", 6},
        {"recommendations", home()->recommendFeed(), 7, {}, 0},
    };
    // Each feed keeps RecordLimit::perList records of the reply.
    const int kept = int(RecordLimit::perList);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first records, padded to a whole block.
        ASSERT_TRUE(waitUntil([&] { return c.feed->count() > 0; }, 60000)) << "the reply came";
        // The kept records are padded up to a block. Were 1000 kept with a block of 9, 1000 % 9 =
        // 1 and (9 - 1) % 9 = 8 fillers give 1008; with a block of 7, 1000 % 7 = 6 and one filler
        // give 1001.
        EXPECT_EQ(c.feed->count(), kept + (c.block - kept % c.block) % c.block);
        EXPECT_EQ(c.feed->collectionView()->numberOfItemsInSection(0), c.feed->count());
        EXPECT_TRUE(c.feed->footer()->isNoMoreData()) << "a full list has no further page";
        if (c.cacheFile.isEmpty())
            continue;
        // Cache writes happen in the background; waiting for them makes the file complete before
        // it is read.
        BackgroundFileWriter::shared().waitForAll();
        EXPECT_LT(cacheBytes(c.cacheFile).size(), 1024 * 1024);
        const auto stored = HomeListCache::read(c.cacheFile);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->value("datas").toArray().size(), c.cached);
        // The stored total is the reply's 200000, not the number kept.
        EXPECT_EQ(stored->value("total").toInteger(), huge);
    }
    EXPECT_EQ(home()->tvDataArr()[kept - 1].TVcid, QString::number(kept - 1)) << "the first records of the reply";

    // A full list asks for nothing more.
    peer.clearRequests();
    // A full list's footer asks nothing, even with a total far above the count.
    pullFooter(home()->seriesFeed());
    settle();
    EXPECT_TRUE(peer.requestsTo(apiPath("/series")).isEmpty());

    // The next start shows the cached first screens.
    setSetting("NetworkType", "none");
    openHomeFromCaches();
    // From the caches come the first pages of 27, 14, 27 and 6 records, unpadded.
    EXPECT_EQ(home()->tvDataArr().size(), 27);
    EXPECT_EQ(home()->movieDataArr().size(), 14);
    EXPECT_EQ(home()->zongyiDataArr().size(), 27);
    EXPECT_EQ(home()->vrDataArr().size(), 6);
}

// Reading a reply of 400,000 records (some 6 MB, under the reply limit) builds a tree many times
// its size. Once every list of the home screen has come in at that size (the live entrance and
// the hot clips answered the same), the program holds what it holds with ordinary lists: the
// tree of each reply is gone, and the memory reading it took is given back.
TEST_F(HomeListFeedTest, ListsOf400000RecordsHoldWhatOrdinaryListsHoldOnceTheyAreIn)
{
    const auto answerEveryList = [&](int records) {
        // Built as raw JSON text of the form {"total":N,"datas":[{"cid":0},{"cid":1},...]}; the
        // same body answers every path below.
        QByteArray body = "{\"total\":" + QByteArray::number(records) + ",\"datas\":[";
        for (int i = 0; i < records; ++i)
            body += (i ? ",{\"cid\":" : "{\"cid\":") + QByteArray::number(i) + '}';
        body += "]}";
        // The four list paths plus the live entrance and the two hot-clip services answer the same
        // body.
        for (const QString& path : listPaths + QStringList{"/initIndex", "/hotPointServlet", "/hotVideoContentServlet"})
            peer.on(apiPath(path), Reply::json(body));
        // Returns the body's size in bytes, so the caller can check the reply is over 5 MB.
        return body.size();
    };
    // The home screen with every list in, and nothing of their replies still on its way.
    const auto homeWithListsIn = [&] {
        openAndLoad();
        // The lists are in once every feed shows records and the request object has no answer left
        // to deliver.
        const bool in = waitUntil([&] {
            for (HomeListFeed* feed : {home()->seriesFeed(), home()->movieFeed(), home()->varietyFeed(),
                                       home()->vrFeed(), home()->recommendFeed()})
                if (feed->count() == 0)
                    return false;
            return NetWorkRequest::shareNetWorkRequest()->pendingCompletions() == 0;
        }, 120000);
        // Cache writes and late answers are finished before memory is measured.
        BackgroundFileWriter::shared().waitForAll();
        settle();
        return in;
    };

    answerEveryList(27);
    ASSERT_TRUE(homeWithListsIn());
    // The resident size with ordinary 27-record replies is the baseline.
    const double ordinary = ProcessMemory::residentMegabytes();

    // The body must exceed 5000000 bytes, the size the test is about.
    EXPECT_GT(answerEveryList(400000), 5000000);
    ASSERT_TRUE(homeWithListsIn());
    const double huge = ProcessMemory::residentMegabytes();
    // The series list still holds the first RecordLimit::perList records of the reply.
    EXPECT_EQ(home()->tvDataArr().value(RecordLimit::perList - 1).TVcid, QString::number(RecordLimit::perList - 1));
    EXPECT_TRUE(home()->liveLastdDic().isEmpty()) << "the entrance keeps the texts it reads, and the reply has none";

    // The memory comparison is made only where the measure follows this program.
    if (ProcessMemory::followsTheProgram()) {
        EXPECT_LT(huge - ordinary, 40) << "with ordinary lists " << ordinary << " MB, with lists of 400,000 records "
                                       << huge << " MB";
    }
}

TEST_F(HomeListFeedTest, NextPagesFillAListUpToTheRecordsAUserPagesThrough)
{
    // A first page of 27 against a total of a million, so next pages are taken.
    answer("/series", listReply(tinyRecords(27), 1000000));
    openAndLoad();
    HomeListFeed* feed = home()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 27; }));
    // A next page far longer than the room left in the list.
    answer("/series", listReply(tinyRecords(200000), 1000000, 200000));
    pullFooter(feed);
    // 973 more records fill the list; the page is padded to a whole block.
    const int room = int(RecordLimit::perList) - 27;
    ASSERT_TRUE(waitUntil([&] { return feed->count() > 27; }, 60000)) << "the reply came";
    // Worked through: 1000 kept less 27 leaves room for 973; 973 % 9 = 1, so 8 fillers make 1008.
    EXPECT_EQ(feed->count(), RecordLimit::perList + (9 - room % 9) % 9);
    // Index 26 + room, the last appended record, is the page's record room - 1: the page's first
    // records are kept in order.
    EXPECT_EQ(home()->tvDataArr()[26 + room].TVcid, QString::number(room - 1));
    // The clipped page still counts as taken: the index moves to 3.
    EXPECT_EQ(home()->tvPageIndex(), 3);

    peer.clearRequests();
    pullFooter(feed);
    settle();
    // A full list sets the flag on the pull and sends nothing.
    EXPECT_TRUE(feed->footer()->isNoMoreData());
    EXPECT_TRUE(peer.requestsTo(apiPath("/series")).isEmpty());
}

TEST_F(HomeListFeedTest, TheNextPageIsTakenWithinTheTotalCountedInBlocksAndWhenItHoldsSomething)
{
    // Page 2 is taken when total / block + 1 >= 2 and "currentTotal" >= 1.
    struct Case
    {
        const char* name;
        const char* path;
        std::function<HomeListFeed*(YROiPhoneRootVC*)> feed;
        int firstPage;
        qint64 total;
        qint64 currentTotal;
        bool taken;
    } cases[] = {
        {"series, total a block", "/series", [](YROiPhoneRootVC* h) { return h->seriesFeed(); }, 27, 9, 1, true},
        {"series, total a block less one", "/series", [](YROiPhoneRootVC* h) { return h->seriesFeed(); }, 27, 8, 1, false},
        {"series, nothing current", "/series", [](YROiPhoneRootVC* h) { return h->seriesFeed(); }, 27, 100, 0, false},
        {"movies, total a block", "/movie", [](YROiPhoneRootVC* h) { return h->movieFeed(); }, 14, 7, 3, true},
        {"movies, total a block less one", "/movie", [](YROiPhoneRootVC* h) { return h->movieFeed(); }, 14, 6, 3, false},
        {"variety, total a block", "/varietyVideoServlet", [](YROiPhoneRootVC* h) { return h->varietyFeed(); }, 27, 9, 9, true},
        {"variety, total a block less one", "/varietyVideoServlet", [](YROiPhoneRootVC* h) { return h->varietyFeed(); }, 27, 8, 9, false},
    };
    // Each case opens a new screen, loads a first page with a total of 1000, and answers the
    // footer's page with 5 records and the case's total and currentTotal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.path, listReply(tvRecords(c.firstPage, "a"), 1000));
        // Movies are scripted in every case; the VR reply stays empty.
        answerMovies(listReply(movieRecords(c.firstPage, "a"), 1000), QJsonObject{});
        openAndLoad();
        HomeListFeed* feed = c.feed(home());
        // The first page (a cache leaves the total at 0).
        ASSERT_TRUE(waitUntil([&] { return feed->total() == 1000 && feed->count() == c.firstPage; }));
        answer(c.path, listReply(tvRecords(5, "b"), c.total, c.currentTotal));
        answerMovies(listReply(movieRecords(5, "b"), c.total, c.currentTotal), QJsonObject{});
        pullFooter(feed);
        // isLoading goes true once the next page's answer has been handled, whether it was taken
        // or not.
        ASSERT_TRUE(waitUntil([&] { return feed->isLoading(); })) << "the answer came";
        settle();
        // Worked through for the first case: 9 / 9 + 1 = 2 reaches page 2 and currentTotal is 1,
        // so 27 + 5 + 4 fillers = 36 and the index moves to 3. With a total of 8, 8 / 9 + 1 = 1
        // and nothing is taken.
        EXPECT_EQ(feed->count(), c.taken ? c.firstPage + 5 + (feed->rules().block - 5) : c.firstPage);
        EXPECT_EQ(feed->pageIndex(), c.taken ? 3 : 2);
        answer(c.path, QJsonObject{});
    }
}

// --- caches read off the main thread ---

TEST_F(HomeListFeedTest, AStartDoesNotWaitForItsCachesAndShowsThemOnceRead)
{
    // The folder must exist before the held file is made in it.
    ASSERT_TRUE(Storage::ensureFolder(Storage::documentsPath()));
    const QVariantMap cached{{"datas", QVariantList{QVariantMap{{"cid", "c0"}, {"serieName", "cached0"}}}},
                             {"total", 1}};
    // The series cache gives its contents only when the test lets it (or after 30 s).
    HeldFile file(HomeListCache::path("zhuiju.plist"), PropertyList::toXml(cached), 30000);
    // isMade() confirms the held file exists before the screen looks for it.
    ASSERT_TRUE(file.isMade());
    // Offline, so no reply can fill the list in place of the cache.
    setSetting("NetworkType", "none");
    openHome();
    tap(home()->tabButton(2));
    // Events are flushed while the cache read is still held back: the screen must not block on it.
    flushEvents();
    EXPECT_FALSE(file.wasReleasedEarly()) << "the screen waited for its cache";
    EXPECT_TRUE(home()->tabButton(2)->isSelected()) << "the tabs work meanwhile";
    EXPECT_TRUE(home()->seriesFeed()->isReadingCache());
    EXPECT_TRUE(home()->tvDataArr().isEmpty());

    // Once released, the read finishes and the single cached record shows, unpadded.
    file.release();
    ASSERT_TRUE(waitUntil([&] { return !home()->seriesFeed()->isReadingCache(); }));
    EXPECT_EQ(titles(home()->tvDataArr()), QStringList{"cached0"});
    EXPECT_EQ(home()->zhuijuCollectionView()->numberOfItemsInSection(0), 1);
}

TEST_F(HomeListFeedTest, ACacheReadAfterAReplyChangedTheListIsNotShown)
{
    ASSERT_TRUE(Storage::ensureFolder(Storage::documentsPath()));
    const QVariantMap cached{{"datas", QVariantList{QVariantMap{{"cid", "c0"}, {"serieName", "cached0"}}}}};
    HeldFile file(HomeListCache::path("zhuiju.plist"), PropertyList::toXml(cached), 30000);
    ASSERT_TRUE(file.isMade());
    // A fresh reply is scripted while the cache file is held, so the reply lands first.
    answer("/series", listReply(tvRecords(9, "fresh"), 9));
    openAndLoad();
    ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9; }));
    file.release();
    ASSERT_TRUE(waitUntil([&] { return !home()->seriesFeed()->isReadingCache(); }));
    // The hold lasted until it was released, so the cache read did finish after the reply.
    EXPECT_FALSE(file.wasReleasedEarly());
    // The late cache read did not replace the fresh records.
    EXPECT_EQ(titles(home()->tvDataArr()).first(), "fresh0");
}

// --- outages ---

TEST_F(HomeListFeedTest, AfterAFailedStartTheListsComeByThemselvesOnceTheBackEndAnswers)
{
    // The back end answers nothing of use (its server in front of it says it is unavailable).
    for (const QString& path : listPaths + QStringList{"/initIndex"})
        peer.on(apiPath(path), Reply::ofStatus(503));
    openHome();
    advance(2000);
    // Five toasts, one per feed, from the first failed requests.
    ASSERT_TRUE(waitUntil([&] { return toastTexts().size() == 5; }));
    const auto allRetrying = [&] {
        for (HomeListFeed* feed : {home()->seriesFeed(), home()->movieFeed(), home()->varietyFeed(),
                                   home()->vrFeed(), home()->recommendFeed()})
            if (!feed->isRetrying())
                return false;
        return true;
    };
    // Every feed is waiting to ask again on its own.
    EXPECT_TRUE(allRetrying());
    for (Toast* toast : home()->findChildren<Toast*>())
        delete toast;

    // Still down at the first attempt: nothing is said, and the next one waits longer.
    const qsizetype asked = peer.requestsTo(apiPath("/everyoneWatching")).size();
    const qsizetype askedSeries = peer.requestsTo(apiPath("/series")).size();
    // One millisecond short of the first pause, no attempt has gone out.
    advance(OutageRetry::firstPauseMs - 1);
    flushEvents();
    EXPECT_EQ(peer.requestsTo(apiPath("/everyoneWatching")).size(), asked) << "not before its time";
    advance(1);
    // Both the recommendations and the series ask again, and every feed is still due to retry
    // after another failure.
    ASSERT_TRUE(waitUntil([&] {
        return peer.requestsTo(apiPath("/everyoneWatching")).size() > asked
               && peer.requestsTo(apiPath("/series")).size() > askedSeries && allRetrying();
    }));
    EXPECT_TRUE(toastTexts().isEmpty()) << "the list's own attempts are not told";
    // A pull of the user's own is told.
    pullHeader(home()->seriesFeed());
    ASSERT_TRUE(waitUntil([&] { return toastTexts() == QStringList{"请检查网络情况"}; }));
    for (Toast* toast : home()->findChildren<Toast*>())
        delete toast;
    // The recommendations, shown empty meanwhile.
    CollectionView* grid = home()->tuijianCollectionView();
    tap(home()->tabButton(6));
    grid->layoutIfNeeded();
    // The empty grid's picture, to compare with the filled one later.
    const QImage empty = grid->grab().toImage();

    // Back: the next attempt fills every list.
    answer("/series", listReply(tvRecords(9, "s"), 9));
    answer("/varietyVideoServlet", listReply(tvRecords(9, "v"), 9));
    answerMovies(listReply(movieRecords(7, "m"), 7), listReply(movieRecords(6, "vr"), 6));
    answer("/everyoneWatching", QJsonObject{{"datas", tuijianRecords(7, "r", "01")}});
    // Moves the clock by twice the first pause; the lists must fill from the attempt that follows.
    advance(2 * OutageRetry::firstPauseMs);
    ASSERT_TRUE(waitUntil([&] {
        return home()->tvDataArr().size() == 9 && home()->zongyiDataArr().size() == 9
               && home()->movieDataArr().size() == 7 && home()->vrDataArr().size() == 6
               && home()->recommendDataArr().size() == 7;
    }));
    for (HomeListFeed* feed : {home()->seriesFeed(), home()->movieFeed(), home()->varietyFeed(), home()->vrFeed(),
                               home()->recommendFeed()})
        EXPECT_FALSE(feed->isRetrying());
    EXPECT_TRUE(toastTexts().isEmpty());
    // The grid draws its posters: most of it is no longer the empty background.
    grid->layoutIfNeeded();
    const QImage shown = grid->grab().toImage();
    ASSERT_EQ(shown.size(), empty.size());
    int changed = 0;
    // Compares every fourth pixel in each direction; more than half of the sampled pixels must
    // differ from the empty picture.
    for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4)
            changed += shown.pixel(x, y) != empty.pixel(x, y);
    EXPECT_GT(changed, (shown.width() / 4) * (shown.height() / 4) / 2);
}

// A list asking again by itself while a first page the user asked for is on its way asks nothing
// more: that page's reply decides.
TEST_F(HomeListFeedTest, AnAttemptDueWhileAFirstPageIsOnItsWayAsksNothingMore)
{
    const QString path = apiPath("/series");
    // Every series request fails, so the feed soon waits to ask again.
    peer.on(path, Reply::ofStatus(503));
    openAndLoad();
    HomeListFeed* feed = home()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->isRetrying(); }));
    // Requests to the path so far; the only one allowed after this is the user's pull.
    const qsizetype asked = peer.requestsTo(path).size();

    // The user pulls the header before the attempt is due; the page is held on its way.
    answer("/series", listReply(tvRecords(9, "s"), 9));
    peer.hold(path);
    pullHeader(feed);
    // One held request: the user's first page, on its way.
    ASSERT_TRUE(waitUntil([&] { return peer.heldCount(path) == 1; }));
    ASSERT_TRUE(feed->isRetrying()) << "the attempt is still due";

    // Its time comes and goes (well within the page's own timeout): nothing more is asked.
    ASSERT_LT(OutageRetry::longestPauseMs, NetWorkRequest::TimeoutMs);
    advance(OutageRetry::longestPauseMs);
    settle();
    // Only the user's pull: the attempt that came due asked nothing.
    EXPECT_EQ(peer.requestsTo(path).size(), asked + 1);

    peer.stopHolding(path);
    // Releases the held page so its reply is handled.
    peer.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9; }));
    EXPECT_FALSE(feed->isRetrying());
    // After a good reply no attempt remains, even twice the longest pause later.
    advance(2 * OutageRetry::longestPauseMs);
    settle();
    EXPECT_EQ(peer.requestsTo(path).size(), asked + 1);
}

TEST_F(HomeListFeedTest, AReplyFromTheBackEndBringsTheOtherListsAtOnce)
{
    // Dropped replies: every list fails and goes on to retry.
    for (const QString& path : listPaths)
        peer.on(apiPath(path), Reply::dropped());
    openAndLoad();
    ASSERT_TRUE(waitUntil([&] { return home()->recommendFeed()->isRetrying(); }));
    // Five toasts from the first failed requests.
    ASSERT_TRUE(waitUntil([&] { return toastTexts().size() == 5; }));

    // Before the first attempt is due, the user pulls the series and the back end answers: the
    // others follow without waiting.
    answer("/series", listReply(tvRecords(9, "s"), 9));
    answer("/everyoneWatching", QJsonObject{{"datas", tuijianRecords(7, "r", "01")}});
    answer("/varietyVideoServlet", listReply(tvRecords(9, "v"), 9));
    // Only the series is pulled; the recommendations and variety lists ask on their own once the
    // series reply arrives.
    pullHeader(home()->seriesFeed());
    ASSERT_TRUE(waitUntil([&] {
        return home()->tvDataArr().size() == 9 && home()->recommendDataArr().size() == 7
               && home()->zongyiDataArr().size() == 9;
    }));
    // The reply ended the recommendations' pending attempt.
    EXPECT_FALSE(home()->recommendFeed()->isRetrying());
}

TEST_F(HomeListFeedTest, WithoutANetworkTheListsComeOnceThereIsOne)
{
    // Offline: the screen must not send list requests.
    setSetting("NetworkType", "none");
    answer("/series", listReply(tvRecords(9, "s"), 9));
    openAndLoad();
    // The series asks nothing without a network, yet it still waits to try again.
    EXPECT_TRUE(peer.requestsTo(apiPath("/series")).isEmpty());
    EXPECT_TRUE(home()->seriesFeed()->isRetrying());
    advance(OutageRetry::firstPauseMs);
    settle();
    EXPECT_TRUE(peer.requestsTo(apiPath("/series")).isEmpty()) << "still no network: nothing is asked";
    // The network is back; within the longest pause the next attempt asks and the list fills.
    setSetting("NetworkType", "wifi");
    advance(OutageRetry::longestPauseMs);
    ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9; }));
    EXPECT_FALSE(home()->seriesFeed()->isRetrying());
}

} // namespace
