/*
 * Tests YROiPadRootVC, the tablet home screen of six tabs paged side by side. The tests run on
 * HomeFixture with a fake peer and a manual clock, and each sets the screen size before open
 * builds the screen. selectedTabs reads tab buttons 1 to 6, selectedHotCategories reads category
 * buttons tagged 4000 to 4005, and thumbnails collects a hot page's clip buttons. The tests cover
 * the requests sent at start, tab selection from taps and offsets, the wheel, geometry, the paged
 * cinema and series lists with blocks and stale replies, recommendations and the banner, posters
 * and portal pages, and the hot clip pages.
 */
#include "AccountKeys.h"
#include "HomeFixture.h"
#include "HomeListFeed.h"
#include "HotSecondClassVC.h"
#include "MovieSecondClassVC.h"
#include "RecordLimit.h"
#include "TVSecondClassVC.h"
#include "TehuiWebViewVC.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "YROBannerView.h"
#include "YROiPadRootVC.h"
#include "YROiPhoneSearchVC.h"
#include "YROiPhoneSportSecondVC.h"
#include "YROiPhoneTVSecondVC.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewLayout.h"
#include "lists/RefreshFooterView.h"
#include "lists/RefreshHeaderView.h"
#include "lists/ScrollView.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/PageControl.h"
#include "views/View.h"
#include "window/Toast.h"

#include <QImage>

#include <algorithm>

namespace {

class YROiPadRootVCTest : public HomeFixture
{
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        // Set before open(), since the screen takes its size when it is built.
        setSetting("ScreenSize", "1280x800"); // a tablet's landscape screen
    }
    YROiPadRootVC* pad() const { return m_pad; }
    YROiPadRootVC* open()
    {
        // openPad builds a new screen on each call; the QPointer goes null if that screen is later
        // destroyed.
        m_pad = openPad();
        return m_pad;
    }
    QList<int> selectedTabs() const
    {
        QList<int> tabs;
        for (int tag = 1; tag <= 6; ++tag)
            if (pad()->tabButton(tag)->isSelected())
                tabs.append(tag);
        return tabs;
    }
    QList<int> selectedHotCategories() const
    {
        QList<int> categories;
        // Category buttons are tagged 4000 to 4005, which maps to categories 1 to 6.
        for (int i = 0; i < 6; ++i)
            if (findByTag<Button>(pad()->hotBtnScrollV(), 4000 + i)->isSelected())
                categories.append(i + 1);
        return categories;
    }
    void dismissPresented()
    {
        if (pad()->presentedViewController())
            pad()->dismissViewController(false);
        flushEvents();
    }
    QList<Button*> thumbnails(int category) const
    {
        QList<Button*> found;
        // Only direct children tagged from 4006 upwards count; the nine clip thumbnails carry tags
        // 4006 to 4014.
        for (Button* button : pad()->hotPage(category)->findChildren<Button*>(Qt::FindDirectChildrenOnly))
            if (tag(button) >= 4006)
                found.append(button);
        return found;
    }

    QPointer<YROiPadRootVC> m_pad;
};

TEST_F(YROiPadRootVCTest, StartsOnTheLiveTilesAndAsksForTheHotClipsAndRecommendations)
{
    open();
    EXPECT_EQ(pad()->scrollDataSource(), QStringList({"直播", "热门", "推荐", "院线", "追剧", "特惠"}));
    EXPECT_EQ(selectedTabs(), QList<int>{1});
    EXPECT_EQ(pad()->homeScrollView()->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(pad()->navBgV()->center(), QPointF(34, 24));
    EXPECT_TRUE(findByTag<Button>(pad(), 6000)->isSelected());
    EXPECT_TRUE(findByTag<Button>(pad(), 3000)->isSelected());
    EXPECT_EQ(pad()->commendButton(), nullptr);
    EXPECT_EQ(pad()->hotRefreshTitle(), "hot1");
    EXPECT_EQ(selectedHotCategories(), QList<int>{1});

    // One hot clip request goes out per column, five in all, each carrying the user's mobile. The
    // columns are checked in the order they were asked.
    ASSERT_TRUE(waitForRequests(apiPath("/hotVideoContentServlet"), 5));
    ASSERT_TRUE(waitForRequests(apiPath("/hotPointServlet")));
    ASSERT_TRUE(waitForRequests(apiPath("/everyoneWatching")));
    EXPECT_EQ(paramsTo(apiPath("/hotPointServlet")).first(), (QMap<QString, QString>{{"mobile", "u1"}}));
    QStringList columns;
    for (const auto& params : paramsTo(apiPath("/hotVideoContentServlet"))) {
        columns.append(params.value("columnid"));
        EXPECT_EQ(params.value("mobile"), "u1");
    }
    EXPECT_EQ(columns, QStringList({"1028", "1032", "1042", "1033", "1027"}));
    EXPECT_EQ(paramsTo(apiPath("/everyoneWatching")).first(), (QMap<QString, QString>{{"userId", "u1"}}));

    // The cinema and the series ask 2 seconds after the pages are built; the variety list, with no
    // page, never does.
    EXPECT_TRUE(peer.requestsTo(apiPath("/movie")).isEmpty());
    // The cinema and series lists wait 2000 ms on the manual clock, so nothing is asked before
    // this advance.
    advance(2000);
    ASSERT_TRUE(waitForRequests(apiPath("/movie")));
    ASSERT_TRUE(waitForRequests(apiPath("/series")));
    EXPECT_EQ(paramsTo(apiPath("/movie")).first(),
              (QMap<QString, QString>{{"columnid", "20160308145552"}, {"twoColumnid", "20160308145620"},
                                      {"pageIndex", "1"}, {"size", "14"}}));
    EXPECT_EQ(paramsTo(apiPath("/series")).first(),
              (QMap<QString, QString>{{"columnid", "20160308145534"}, {"pageIndex", "1"}, {"size", "18"}}));
    settle();
    EXPECT_TRUE(peer.requestsTo(apiPath("/varietyVideoServlet")).isEmpty());
    // No variety page is built, so there is no grid for it either.
    EXPECT_EQ(pad()->zongyiCollectionView(), nullptr);
}

TEST_F(YROiPadRootVCTest, WithoutTheLoginFlagThePersonalRequestsSendNoUser)
{
    // Cleared before open(), so the personal requests are built with an empty user.
    UserDefaults::standard().setBool(AccountKeys::YarroisLogin, false);
    open();
    ASSERT_TRUE(waitForRequests(apiPath("/hotPointServlet")));
    ASSERT_TRUE(waitForRequests(apiPath("/everyoneWatching")));
    EXPECT_EQ(paramsTo(apiPath("/hotPointServlet")).first(), (QMap<QString, QString>{{"mobile", ""}}));
    EXPECT_EQ(paramsTo(apiPath("/everyoneWatching")).first(), (QMap<QString, QString>{{"userId", ""}}));
}

TEST_F(YROiPadRootVCTest, TabsAndTheirGlow)
{
    open();
    tap(pad()->tabButton(4));
    // Tab n sits at (n - 1) screen widths: tab 4 is at 3 × 1280. The glow under the tabs then
    // moves over 500 ms.
    EXPECT_EQ(pad()->homeScrollView()->contentOffset(), QPointF(3 * 1280, 0));
    EXPECT_EQ(selectedTabs(), QList<int>{4});
    advance(500);
    EXPECT_NEAR(pad()->navBgV()->frame().x(), 155, 1e-4);

    // The selected tab is the whole number of screen widths scrolled, plus one: 0.99 of a page is
    // still tab 1, and one point short of two pages is tab 2.
    struct Case
    {
        const char* screen;
        double x;
        int tab;
    } cases[] = {
        {"480x320", 480, 2},
        {"480x320", 5 * 480, 6},
        {"480x320", 0.99 * 480, 1},
        {"1280x800", 2 * 1280 - 1, 2},
        {"1280x800", 4 * 1280, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(c.x));
        setSetting("ScreenSize", c.screen);
        // Reopened for each case, because the new size takes effect only on a screen built after
        // it.
        open();
        pad()->homeScrollView()->setContentOffset(QPointF(c.x, 0));
        EXPECT_EQ(selectedTabs(), QList<int>{c.tab});
    }
}

TEST_F(YROiPadRootVCTest, TheWheelScrollsAListAndNeverTurnsTheTabs)
{
    peer.on(apiPath("/series"), Reply::json(listReply(tvRecords(18, "s"), 18)));
    open();
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return pad()->seriesFeed()->count() == 18; }));
    ScrollView* pages = pad()->homeScrollView();
    // Over the live tiles, with nothing to scroll, no notch in any direction turns the tab, then
    // or later.
    wheelEveryWay(pad(), QPoint(640, 400));
    advance(2000);
    EXPECT_EQ(pages->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(selectedTabs(), QList<int>{1});

    // Over the series list the wheel scrolls the list, and past its end the tab stays.
    tap(pad()->tabButton(5));
    expectTheWheelScrollsToTheEndOf(pad()->zhuijuCollectionView(), pad());
    advance(2000);
    EXPECT_EQ(pages->contentOffset(), QPointF(4 * 1280, 0));
    EXPECT_EQ(selectedTabs(), QList<int>{5});
}

TEST_F(YROiPadRootVCTest, GeometryOnAPhoneSizedScreen)
{
    setSetting("ScreenSize", "667x375");
    open();
    // At 667x375 the live tiles leave 1-point gaps: tile 2 starts at 181 + 121.6 + 1 = 303.6, tile
    // 6 at 318.8 + 167.2 + 1 = 487 and ends at 667, and the second row starts at 163 + 1. The two
    // offer cards have 30-point margins: 30 + 288.5 + 30 = 348.5, and 348.5 + 288.5 + 30 = 667.
    EXPECT_EQ(pad()->pageHeight(), 327);
    EXPECT_NEAR(pad()->posterWidth(), 76.2067, 1e-4);
    EXPECT_NEAR(pad()->leftColumnWidth(), 275.967, 1e-3);
    const auto tile = [&](int i) { return findByTag<Button>(pad()->page(1), 1000 + i)->geometry(); };
    EXPECT_EQ(tile(1), QRectF(181, 0, 121.6, 163).toRect());
    EXPECT_EQ(tile(2), QRectF(303.6, 0, 182.4, 163).toRect());
    EXPECT_EQ(tile(5), QRectF(318.8, 164, 167.2, 163).toRect());
    EXPECT_EQ(tile(6), QRectF(487, 164, 180, 163).toRect());
    auto* first = findByTag<Button>(pad()->page(6), 5000);
    auto* second = findByTag<Button>(pad()->page(6), 5001);
    EXPECT_EQ(first->geometry(), QRectF(30, 150, 288.5, 187.699).toRect());
    EXPECT_EQ(second->geometry(), QRectF(348.5, 150, 288.5, 187.699).toRect());
    // The hot clips: a column of 120, pages of 547 by 327.
    EXPECT_EQ(pad()->hotScrollView()->frame(), QRectF(120, 0, 547, 327));
    EXPECT_EQ(pad()->hotPage(2)->frame(), QRectF(0, 327, 547, 327));
    // The retry button is centred on the hot scroll view: 120 + (547 - 60)/2 = 363.5 and (327 -
    // 60)/2 = 133.5.
    EXPECT_EQ(pad()->networkTestBtn()->geometry(), QRectF(363.5, 133.5, 60, 60).toRect());

    auto* placeholder = findByName<Label>(findByName<Button>(pad(), "searchBox"), "placeholder");
    EXPECT_TRUE(placeholder->isVisibleTo(pad()));
    setSetting("ScreenSize", "480x320");
    open();
    placeholder = findByName<Label>(findByName<Button>(pad(), "searchBox"), "placeholder");
    // On the smaller 480x320 screen the search box hides its placeholder.
    EXPECT_FALSE(placeholder->isVisibleTo(pad()));
}

TEST_F(YROiPadRootVCTest, LiveTilesOpenTheirScreens)
{
    open();
    struct Case
    {
        int tile;
        const char* category; // null: the sports screen
    } cases[] = {{0, "全国"}, {1, "卫视"}, {2, "央视"}, {3, "地方台"}, {4, nullptr}, {5, "全国"}, {6, "全国"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        tap(findByTag<Button>(pad()->page(1), 1000 + c.tile));
        ViewController* screen = pad()->presentedViewController();
        ASSERT_TRUE(screen);
        if (c.category) {
            auto* live = qobject_cast<YROiPhoneTVSecondVC*>(screen);
            ASSERT_TRUE(live);
            EXPECT_EQ(live->backTpye(), QString::fromUtf8(c.category));
        } else {
            EXPECT_TRUE(qobject_cast<YROiPhoneSportSecondVC*>(screen));
        }
        // A nonzero y right after the tap shows the screen sliding in. 300 ms lets the slide end
        // before it is dismissed.
        EXPECT_NE(screen->y(), 0) << "slides in";
        advance(300);
        dismissPresented();
    }
}

// --- lists ---

TEST_F(YROiPadRootVCTest, FirstPagesFillWholeBlocksAndEndAtTheirTotal)
{
    struct Case
    {
        const char* name;
        const char* path;
        QJsonObject reply;
        bool series;
        int count;
        bool lastPage;
    } cases[] = {
        {"series of 5 in 5", "/series", listReply(tvRecords(5, "s"), 5), true, 9, true},
        {"series of 12 in 30", "/series", listReply(tvRecords(12, "s"), 30), true, 18, false},
        {"series of 18 in 18", "/series", listReply(tvRecords(18, "s"), 18), true, 18, true},
        {"cinema of 3 in 30", "/movie", listReply(movieRecords(3, "m"), 30), false, 7, false},
        {"cinema of 10 in 14", "/movie", listReply(movieRecords(10, "m"), 14), false, 14, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.on(apiPath(c.path), Reply::json(c.reply));
        open();
        advance(2000);
        HomeListFeed* feed = c.series ? pad()->seriesFeed() : pad()->movieFeed();
        ASSERT_TRUE(waitUntil([&] { return feed->count() == c.count; }));
        EXPECT_EQ(feed->footer()->isNoMoreData(), c.lastPage);
        EXPECT_EQ(feed->pageIndex(), 3);
        // The path this case used now answers an empty object, so it cannot fill the list of the
        // next case, which may use the other path.
        peer.on(apiPath(c.path), Reply::json(QJsonObject{}));
    }
    // From the last case: ten films run from m0 to m9, and four placeholders pad the list to 14.
    EXPECT_EQ(titles(pad()->movieDataArr()).mid(9), QStringList({"m9", "敬请期待", "敬请期待", "敬请期待", "敬请期待"}));
}

TEST_F(YROiPadRootVCTest, RepliesOf200000RecordsKeepTheFirstOnesAUserPagesThrough)
{
    // Every list must keep only RecordLimit::perList records, rounded up to a whole block. For
    // example, a limit of 100 with blocks of 9 gives 100 + (9 - 1) % 9 = 108, while a limit that
    // already fills whole blocks gains nothing.
    constexpr int huge = 200000;
    const QJsonObject hugeList = listReply(tinyRecords(huge), huge);
    peer.on(apiPath("/series"), Reply::json(hugeList));
    peer.on(apiPath("/movie"), Reply::json(hugeList));
    peer.on(apiPath("/everyoneWatching"), Reply::json(hugeList));
    QJsonArray clips;
    for (int i = 0; i < huge; ++i)
        clips.append(QJsonObject{{"contentId", i}});
    peer.on(apiPath("/hotPointServlet"), Reply::json(QJsonObject{{"datas", clips}}));
    open();
    advance(2000);
    const int kept = int(RecordLimit::perList);
    for (HomeListFeed* feed : {pad()->seriesFeed(), pad()->movieFeed(), pad()->recommendFeed()}) {
        // Replies of this size take long to build and parse, hence waits of a minute.
        ASSERT_TRUE(waitUntil([&] { return feed->count() > 0; }, 60000)) << "the replies came";
        const int block = feed->rules().block;
        EXPECT_EQ(feed->count(), kept + (block - kept % block) % block);
    }
    EXPECT_TRUE(pad()->seriesFeed()->footer()->isNoMoreData());
    ASSERT_TRUE(waitUntil([&] { return !pad()->hotDataArr(1).isEmpty(); }, 60000));
    EXPECT_EQ(pad()->hotDataArr(1).size(), kept);
    // Only the first 9 clips get thumbnails on a page, however many are kept.
    EXPECT_EQ(thumbnails(1).size(), 9);
}

TEST_F(YROiPadRootVCTest, TheSeriesPageThroughItsTotal)
{
    // Page 1 brings 18 of a total of 30 and the next pull asks page 3 for 9. Page 4 brings 3,
    // padded to a block of 9: 18 + 9 + 9 = 36, so c2 at index 29 is followed by placeholders.
    peer.on(apiPath("/series"), [](const RecordedRequest& request) {
        const QString page = paramsOf(request).value("pageIndex");
        if (page == "1")
            return Reply::json(listReply(tvRecords(18, "a"), 30));
        if (page == "3")
            return Reply::json(listReply(tvRecords(9, "b"), 30, 9));
        if (page == "4")
            return Reply::json(listReply(tvRecords(3, "c"), 30, 3));
        return Reply::json(QJsonObject{});
    });
    open();
    advance(2000);
    HomeListFeed* feed = pad()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 18; }));
    EXPECT_FALSE(feed->footer()->isNoMoreData());
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 27; }));
    EXPECT_EQ(paramsTo(apiPath("/series")).last(),
              (QMap<QString, QString>{{"columnid", "20160308145534"}, {"pageIndex", "3"}, {"size", "9"}}));
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 36; }));
    EXPECT_EQ(titles(pad()->tvDataArr()).mid(29, 3), QStringList({"c2", "敬请期待", "敬请期待"}));
    EXPECT_EQ(feed->pageIndex(), 5);
    // 36 entries hold the total of 30: the next pull ends the list without asking.
    pullFooter(feed);
    settle();
    EXPECT_TRUE(feed->footer()->isNoMoreData());
    // Three requests in all: pages 1, 3 and 4.
    EXPECT_EQ(peer.requestsTo(apiPath("/series")).size(), 3);
}

TEST_F(YROiPadRootVCTest, APullOfTheHeaderLoadsTheListAnewAndDropsTheOlderNextPage)
{
    // Counts the first-page requests, so the first reply is titled old and every later one new.
    int firstPages = 0;
    peer.on(apiPath("/series"), [&firstPages](const RecordedRequest& request) {
        if (paramsOf(request).value("pageIndex") == "1")
            return Reply::json(listReply(tvRecords(18, ++firstPages == 1 ? "old" : "new"), 100));
        return Reply::json(listReply(tvRecords(9, "next"), 100, 9));
    });
    open();
    advance(2000);
    HomeListFeed* feed = pad()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 18; }));
    tap(pad()->tabButton(5));
    pad()->zhuijuCollectionView()->setContentOffset(QPointF(0, 100));

    // A next page of the old list is still on its way when the list is pulled anew; the new
    // first page comes back first.
    peer.hold(apiPath("/series"));
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return peer.heldCount(apiPath("/series")) == 1; }));
    pullHeader(feed);
    ASSERT_TRUE(waitUntil([&] { return peer.heldCount(apiPath("/series")) == 2; }));
    EXPECT_EQ(paramsTo(apiPath("/series")).last().value("pageIndex"), "1");
    EXPECT_FALSE(feed->header()->isRefreshing()) << "the header is idle once the request has gone";
    peer.releaseHeld(apiPath("/series"), 1);
    ASSERT_TRUE(waitUntil([&] { return titles(pad()->tvDataArr()).first() == "new0"; }));
    EXPECT_EQ(feed->count(), 18);
    peer.releaseHeld(apiPath("/series"), 0);
    settle();
    EXPECT_EQ(feed->count(), 18) << "the old list's next page is not appended to the new one";
    // The stale page was dropped, and the page count follows the new first page.
    EXPECT_EQ(feed->pageIndex(), 3);
    EXPECT_EQ(pad()->zhuijuCollectionView()->numberOfItemsInSection(0), 18);

    // The new list pages on from its own page 3.
    peer.stopHolding(apiPath("/series"));
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 27; }));
    EXPECT_EQ(paramsTo(apiPath("/series")).last().value("pageIndex"), "3");
    EXPECT_EQ(titles(pad()->tvDataArr()).mid(17, 2), QStringList({"new17", "next0"}));
}

TEST_F(YROiPadRootVCTest, NextPagesTakenOrNot)
{
    struct Case
    {
        const char* name;
        QJsonObject reply;
        int count;
        qint64 pageIndex;
    } cases[] = {
        {"nothing more", listReply(tvRecords(9, "n"), 100, 0), 18, 3},
        {"past the total", listReply(tvRecords(9, "n"), 10, 9), 18, 3},
        {"an empty page taken", listReply(QJsonArray{}, 100, 1), 27, 4},
        {"a page of 2", listReply(tvRecords(2, "n"), 100, 2), 27, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.on(apiPath("/series"), Reply::json(listReply(tvRecords(18, "a"), 100)));
        open();
        advance(2000);
        HomeListFeed* feed = pad()->seriesFeed();
        ASSERT_TRUE(waitUntil([&] { return feed->count() == 18; }));
        peer.on(apiPath("/series"), Reply::json(c.reply));
        pullFooter(feed);
        ASSERT_TRUE(waitForRequests(apiPath("/series"), 2));
        // Waiting for the feed to be loading makes sure settle() covers this reply's handling.
        ASSERT_TRUE(waitUntil([&] { return feed->isLoading(); }));
        settle();
        EXPECT_EQ(feed->count(), c.count);
        EXPECT_EQ(feed->pageIndex(), c.pageIndex);
        // Cleared so that the next case's waitForRequests(..., 2) counts only its own requests.
        peer.clearRequests();
    }
}

TEST_F(YROiPadRootVCTest, ChoosingAGenreAsksForItFromItsFirstPage)
{
    peer.on(apiPath("/movie"), [](const RecordedRequest& request) {
        const QString genre = paramsOf(request).value("twoColumnid");
        // The Chinese genre's column answers with films titled chinese; every other genre answers
        // with hot.
        return Reply::json(listReply(movieRecords(7, genre == "20160308150922" ? "chinese" : "hot"), 7));
    });
    open();
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return pad()->movieDataArr().size() == 7; }));
    tap(pad()->tabButton(4));
    auto* chinese = findByTag<Button>(pad(), 3001);
    tap(chinese);
    EXPECT_EQ(pad()->movieType(), "movie2");
    // Tapping the chosen genre again sends nothing: the peer sees only the start request and the
    // one for the Chinese genre.
    tap(chinese); // chosen already: nothing
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return titles(pad()->movieDataArr()).first() == "chinese0"; }));
    EXPECT_EQ(paramsTo(apiPath("/movie")).size(), 2);
    EXPECT_EQ(paramsTo(apiPath("/movie")).last().value("twoColumnid"), "20160308150922");
    EXPECT_EQ(pad()->movieFeed()->pageIndex(), 3);

    // A genre without films shows none of the last genre's under its name.
    peer.on(apiPath("/movie"), Reply::json(listReply(QJsonArray{}, 0)));
    tap(findByTag<Button>(pad(), 3002));
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return pad()->movieDataArr().isEmpty(); }));
    EXPECT_TRUE(pad()->yuanxianHaveNotDataImg()->isVisibleTo(pad()));
    EXPECT_EQ(pad()->yuanxianCollectionView()->numberOfItemsInSection(0), 0);
    EXPECT_EQ(YROiPadRootVC::movieColumnId("movie3"), "20160308145801");
    // A type with no column of its own falls back to a default column id.
    EXPECT_EQ(YROiPadRootVC::movieColumnId("other"), "20160308150957");
}

TEST_F(YROiPadRootVCTest, WithoutNetworkTheCinemaAndSeriesOnlyToast)
{
    // With no network, neither list sends anything; each shows one toast instead, two in all.
    setSetting("NetworkType", "none");
    open();
    advance(2000);
    settle();
    EXPECT_TRUE(peer.requestsTo(apiPath("/movie")).isEmpty());
    EXPECT_TRUE(peer.requestsTo(apiPath("/series")).isEmpty());
    EXPECT_EQ(pad()->findChildren<Toast*>().size(), 2);
    EXPECT_FALSE(pad()->movieFeed()->header()->isRefreshing());
}

TEST_F(YROiPadRootVCTest, RecommendationKinds)
{
    peer.on(apiPath("/everyoneWatching"), Reply::json(QJsonObject{{"datas", tuijianRecords(10, "e", "01")}}));
    peer.on(apiPath("/likeWatch"), Reply::json(QJsonObject{{"datas", tuijianRecords(3, "l", "02")}}));
    open();
    // Ten recommendations are padded to a block of 7: 10 becomes 14.
    ASSERT_TRUE(waitUntil([&] { return pad()->recommendDataArr().size() == 14; }));
    EXPECT_FALSE(pad()->tuijianHaveNotDataImg()->isVisibleTo(pad()));

    tap(pad()->tabButton(3));
    pad()->tuijianCollectionView()->setContentOffset(QPointF(0, 200));
    auto* liking = findByTag<Button>(pad(), 6002);
    // Choosing the likeWatch kind selects its button, clears the other, scrolls the grid to the
    // top and asks with the user's mobile.
    tap(liking);
    EXPECT_TRUE(liking->isSelected());
    EXPECT_FALSE(findByTag<Button>(pad(), 6000)->isSelected());
    EXPECT_EQ(pad()->tuijianCollectionView()->contentOffset(), QPointF(0, 0));
    ASSERT_TRUE(waitUntil([&] { return titles(pad()->recommendDataArr()).first() == "l0"; }));
    EXPECT_EQ(paramsTo(apiPath("/likeWatch")).first(), (QMap<QString, QString>{{"mobile", "13800000000"}}));
    // Tapping the kind already chosen sends no second request.
    tap(liking); // locked
    settle();
    EXPECT_EQ(peer.requestsTo(apiPath("/likeWatch")).size(), 1);

    // A failed reply leaves an empty grid, not the no-data picture, and tells the failure.
    peer.on(apiPath("/everyoneWatching"), Reply::ofStatus(500));
    tap(findByTag<Button>(pad(), 6000));
    ASSERT_TRUE(waitUntil([&] { return pad()->recommendDataArr().isEmpty(); }));
    EXPECT_FALSE(pad()->tuijianHaveNotDataImg()->isVisibleTo(pad()));
    ASSERT_TRUE(pad()->findChild<Toast*>());
    EXPECT_EQ(pad()->findChild<Toast*>()->text(), "请检查网络情况");
    tap(liking); // unlocked again
    EXPECT_TRUE(liking->isSelected());
}

TEST_F(YROiPadRootVCTest, PostersOpenTheirPages)
{
    // Kind 01 opens a series page, 02 a movie page and 03 a clip page, while an empty kind opens
    // nothing. Four recommendations pad to 7, two films to 7 and two series to 9.
    QJsonArray recommendations = tuijianRecords(1, "series", "01");
    recommendations.append(tuijianRecords(1, "movie", "02")[0]);
    recommendations.append(tuijianRecords(1, "clip", "03")[0]);
    recommendations.append(tuijianRecords(1, "odd", "")[0]);
    peer.on(apiPath("/everyoneWatching"), Reply::json(QJsonObject{{"datas", recommendations}}));
    peer.on(apiPath("/movie"), Reply::json(listReply(movieRecords(2, "m"), 2)));
    peer.on(apiPath("/series"), Reply::json(listReply(tvRecords(2, "s"), 2)));
    open();
    advance(2000);
    ASSERT_TRUE(waitUntil([&] {
        return pad()->recommendDataArr().size() == 7 && pad()->movieDataArr().size() == 7 && pad()->tvDataArr().size() == 9;
    }));
    struct Case
    {
        int tab;
        CollectionView* view;
        int index;
        const char* screen;
        const char* contentId;
        const char* backTpye;
    } cases[] = {
        {3, pad()->tuijianCollectionView(), 0, "TVSecondClassVC", "series0", "追剧"},
        {3, pad()->tuijianCollectionView(), 1, "MovieSecondClassVC", "movie0", "院线"},
        {3, pad()->tuijianCollectionView(), 2, "HotSecondClassVC", "clip0", ""},
        {3, pad()->tuijianCollectionView(), 3, nullptr, "", ""},
        {4, pad()->yuanxianCollectionView(), 1, "MovieSecondClassVC", "m1", "院线"},
        {4, pad()->yuanxianCollectionView(), 2, nullptr, "", ""},
        {5, pad()->zhuijuCollectionView(), 0, "TVSecondClassVC", "s0", "追剧"},
        {5, pad()->zhuijuCollectionView(), 5, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + "/" + std::to_string(c.index));
        tap(pad()->tabButton(c.tab));
        CollectionViewCell* cell = cellAt(c.view, c.index);
        ASSERT_TRUE(cell);
        tap(cell);
        ViewController* screen = pad()->presentedViewController();
        if (!c.screen) {
            EXPECT_EQ(screen, nullptr);
            continue;
        }
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->objectName(), c.screen);
        // Posters present their pages without animation, unlike the live tiles.
        EXPECT_EQ(screen->y(), 0) << "without animation";
        if (auto* series = qobject_cast<TVSecondClassVC*>(screen)) {
            EXPECT_EQ(series->contentId(), c.contentId);
            EXPECT_EQ(series->backTpye(), c.backTpye);
        } else if (auto* movie = qobject_cast<MovieSecondClassVC*>(screen)) {
            EXPECT_EQ(movie->contentId(), c.contentId);
            EXPECT_EQ(movie->backTpye(), c.backTpye);
            EXPECT_TRUE(movie->urlArr().isEmpty());
        } else if (auto* clip = qobject_cast<HotSecondClassVC*>(screen)) {
            EXPECT_EQ(clip->contentId(), c.contentId);
        }
        dismissPresented();
    }
}

TEST_F(YROiPadRootVCTest, TheBannerTurnsOnTheProgramClockAndOpensTheRecommendationOnShow)
{
    const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
    QStringList pictures;
    for (int i = 0; i < 3; ++i) {
        peer.on(QString("/banner/%1.png").arg(i), Reply::text(pngOfColour(colours[i]), "image/png"));
        pictures.append(peer.url(QString("/banner/%1.png").arg(i)));
    }
    peer.on(apiPath("/everyoneWatching"), Reply::json(QJsonObject{{"datas", tuijianRecords(3, "r", "01")}}));
    open();
    ASSERT_TRUE(waitUntil([&] { return pad()->recommendDataArr().size() == 7; }));

    // The recommend page makes it without pictures, over no width, and never shows it.
    YROBannerView* banner = pad()->bannerView();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame(), QRectF(pad()->leftColumnWidth(), 0, 0, pad()->pageHeight()));
    EXPECT_FALSE(banner->isVisibleTo(pad()));
    advance(5000);
    EXPECT_EQ(banner->scrollView(), nullptr);
    EXPECT_FALSE(banner->isTimerRunning());

    // Given pictures, it turns every 2 seconds of the program's clock.
    banner->loadViewWithData(pictures);
    ASSERT_TRUE(waitUntil([&] { return banner->scrollView() != nullptr; }));
    EXPECT_EQ(banner->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(banner->centerImageView()->image().toImage().pixelColor(0, 0), colours[0]);
    // A tick every 2000 ms: index 1 at 2000, and index 2 by 4500, once the second slide has ended.
    advance(1999);
    EXPECT_EQ(banner->currentImageIndex(), 0);
    advance(1);
    EXPECT_EQ(banner->currentImageIndex(), 1);
    advance(2500);
    EXPECT_EQ(banner->currentImageIndex(), 2);
    EXPECT_EQ(banner->pageControl()->currentPage(), 2);
    EXPECT_EQ(banner->centerImageView()->image().toImage().pixelColor(0, 0), colours[2]);

    // A tap opens the movie page of the recommendation at the index on show.
    banner->handlTapEvent();
    auto* movie = qobject_cast<MovieSecondClassVC*>(pad()->presentedViewController());
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->contentId(), "r2");
    EXPECT_EQ(movie->backTpye(), "院线");
    EXPECT_EQ(movie->y(), 0) << "without animation";
    dismissPresented();

    // Round the loop; once the list is empty, the index on show opens nothing.
    advance(2000);
    EXPECT_EQ(banner->currentImageIndex(), 0);
    peer.on(apiPath("/everyoneWatching"), Reply::json(QJsonObject{}));
    pad()->tuijianDataNetworkRequestWithUrlStr("everyoneWatching");
    ASSERT_TRUE(waitUntil([&] { return pad()->recommendDataArr().isEmpty(); }));
    banner->handlTapEvent();
    EXPECT_EQ(pad()->presentedViewController(), nullptr);
}

TEST_F(YROiPadRootVCTest, TheUserButtonOpensThePersonalCentre)
{
    expectUserButtonOpensThePersonalCentre(open());
}

TEST_F(YROiPadRootVCTest, SpecialOfferCardsOpenTheirPortalPagesAndThePillTheSearch)
{
    // Offer pages are addressed under the portal base, here pointed at the peer.
    setSetting("PortalBaseUrl", peer.url("/portal"));
    peer.on("/portal/ProductTopic.action", Reply::html("<html><body>offers</body></html>"));
    open();
    tap(pad()->tabButton(6));
    const struct
    {
        int tag;
        QString address;
    } cases[] = {{5000, peer.url("/portal/ProductTopic.action")},
                 {5001, peer.url("/portal/ProductTopic.action?tabId=video")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        tap(findByTag<Button>(pad()->page(6), c.tag));
        auto* offers = qobject_cast<TehuiWebViewVC*>(pad()->presentedViewController());
        ASSERT_TRUE(offers);
        EXPECT_EQ(offers->urlString(), c.address);
        EXPECT_EQ(offers->y(), 0) << "without animation";
        dismissPresented();
    }
    tap(findByName<Button>(pad(), "searchBox"));
    ASSERT_TRUE(qobject_cast<YROiPhoneSearchVC*>(pad()->presentedViewController()));
    // Unlike the offer pages, the search screen slides in; 300 ms lets the slide end.
    EXPECT_NE(pad()->presentedViewController()->y(), 0) << "slides in";
    advance(300);
}

// --- hot clips ---

TEST_F(YROiPadRootVCTest, HotClipsFillTheirPagesNineAtMost)
{
    // Twelve hot points fill page 1 with 9 thumbnails, while column 1032 fills page 3 with 5.
    // Every other column answers empty, so its page stays bare.
    setSetting("ScreenSize", "667x375");
    peer.on(apiPath("/hotPointServlet"), Reply::json(QJsonObject{{"datas", hotRecords(12, "hot")}}));
    peer.on(apiPath("/hotVideoContentServlet"), [](const RecordedRequest& request) {
        const QString column = paramsOf(request).value("columnid");
        if (column == "1032")
            return Reply::json(QJsonObject{{"datas", hotRecords(5, "fun")}});
        return Reply::json(QJsonObject{});
    });
    open();
    ASSERT_TRUE(waitUntil([&] { return thumbnails(1).size() == 9 && thumbnails(3).size() == 5; }));
    EXPECT_FALSE(pad()->networkTestBtn()->isVisibleTo(pad())) << "the retry button goes with the first clips";
    EXPECT_EQ(pad()->hotDataArr(1).size(), 12);
    QList<int> tags;
    for (Button* thumbnail : thumbnails(1))
        tags.append(tag(thumbnail));
    EXPECT_EQ(tags, (QList<int>{4006, 4007, 4008, 4009, 4010, 4011, 4012, 4013, 4014}));
    // Row 1, column 2 of a 547 by 327 page.
    EXPECT_EQ(findByTag<Button>(pad()->hotPage(1), 4011)->geometry(), QRectF(365.5, 109, 179, 106.5).toRect());
    EXPECT_EQ(findByName<Button>(pad()->hotPage(1), "hotRefresh")->geometry(), QRect(467, 20, 55, 55));
    EXPECT_TRUE(thumbnails(2).isEmpty());

    // The fifth clip of 娱乐.
    tap(findByTag<Button>(pad(), 4002));
    EXPECT_EQ(pad()->hotRefreshTitle(), "hot3");
    tap(findByTag<Button>(pad()->hotPage(3), 4010));
    auto* clip = qobject_cast<HotSecondClassVC*>(pad()->presentedViewController());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->contentId(), "fun4");
}

TEST_F(YROiPadRootVCTest, CategoriesFollowTapsAndTheScrolledPage)
{
    open();
    // Hot pages are stacked vertically, each one page height tall: category 4 lies at 3 × P.
    const double P = pad()->pageHeight();
    tap(findByTag<Button>(pad(), 4003)); // 搞笑
    EXPECT_EQ(selectedHotCategories(), QList<int>{4});
    EXPECT_EQ(pad()->hotRefreshTitle(), "hot4");
    EXPECT_EQ(pad()->hotScrollView()->contentOffset(), QPointF(0, 3 * P));
    EXPECT_EQ(pad()->hotButton(), findByTag<Button>(pad(), 4003));

    setSetting("ScreenSize", "667x375");
    open();
    // Scrolling by one page selects category 2 but clears hotButton, which follows only taps.
    pad()->hotScrollView()->setContentOffset(QPointF(0, 327));
    EXPECT_EQ(selectedHotCategories(), QList<int>{2});
    EXPECT_EQ(pad()->hotRefreshTitle(), "hot2");
    EXPECT_EQ(pad()->hotButton(), nullptr);
    tap(findByTag<Button>(pad(), 4000));
    EXPECT_EQ(selectedHotCategories(), QList<int>{1});
    pad()->hotScrollView()->setContentOffset(QPointF(0, 5 * 327));
    EXPECT_EQ(pad()->hotRefreshTitle(), "hot6");
}

TEST_F(YROiPadRootVCTest, RefreshAndRetryAskAgain)
{
    // Each column answers 9 clips titled with its own column id.
    peer.on(apiPath("/hotVideoContentServlet"), [](const RecordedRequest& request) {
        return Reply::json(QJsonObject{{"datas", hotRecords(9, paramsOf(request).value("columnid"))}});
    });
    open();
    ASSERT_TRUE(waitUntil([&] { return thumbnails(5).size() == 9; }));
    ASSERT_TRUE(waitForRequests(apiPath("/hotPointServlet")));
    settle();
    peer.clearRequests();
    // Button 4004 selects category 5, whose refresh asks column 1033.
    tap(findByTag<Button>(pad(), 4004)); // 原创
    tap(findByName<Button>(pad()->hotPage(5), "hotRefresh"));
    ASSERT_TRUE(waitForRequests(apiPath("/hotVideoContentServlet")));
    EXPECT_EQ(paramsTo(apiPath("/hotVideoContentServlet")).first().value("columnid"), "1033");
    settle();

    // A failed refresh keeps the page, and the screen says why nothing changed.
    peer.on(apiPath("/hotVideoContentServlet"), Reply::ofStatus(500));
    tap(findByName<Button>(pad()->hotPage(5), "hotRefresh"));
    ASSERT_TRUE(waitUntil([&] { return !pad()->findChildren<Toast*>().isEmpty(); }));
    EXPECT_EQ(pad()->findChildren<Toast*>().first()->text(), "请检查网络情况");
    EXPECT_EQ(thumbnails(5).size(), 9);

    // An empty reply for a category empties its page and keeps its list.
    peer.on(apiPath("/hotVideoContentServlet"), Reply::json(QJsonObject{}));
    peer.clearRequests();
    // netWorkAction asks again for all five columns and the hot points. An empty reply clears page
    // 5's thumbnails while hotDataArr(5) keeps its 9 records.
    pad()->netWorkAction();
    ASSERT_TRUE(waitForRequests(apiPath("/hotVideoContentServlet"), 5));
    ASSERT_TRUE(waitForRequests(apiPath("/hotPointServlet")));
    ASSERT_TRUE(waitUntil([&] { return thumbnails(5).isEmpty(); }));
    EXPECT_EQ(pad()->hotDataArr(5).size(), 9);
}

TEST_F(YROiPadRootVCTest, NoNextPageIsAskedWhileAFirstPageIsOnItsWay)
{
    int firstPages = 0;
    peer.on(apiPath("/series"), [&firstPages](const RecordedRequest& request) {
        const QString page = paramsOf(request).value("pageIndex");
        if (page == "1")
            return Reply::json(listReply(tvRecords(18, ++firstPages == 1 ? "old" : "new"), 100));
        return Reply::json(listReply(tvRecords(9, "page" + page + "-"), 100, 9));
    });
    open();
    advance(2000);
    HomeListFeed* feed = pad()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 18; }));

    EXPECT_EQ(pullFooterWhileAFirstPageIsOnItsWay(feed, apiPath("/series")), 1) << "no next page asked";
    ASSERT_TRUE(waitUntil([&] { return titles(pad()->tvDataArr()).first() == "new0"; }));
    settle();

    // Once it is in, the footer asks page 3, which follows the new first page.
    pullFooter(feed);
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 27; }));
    EXPECT_EQ(titles(pad()->tvDataArr()).mid(17, 2), QStringList({"new17", "page3-0"}));
    EXPECT_EQ(feed->pageIndex(), 4);
}

TEST_F(YROiPadRootVCTest, OnAFourByThreeScreenTheSeriesPageShowsItsSmallPosters)
{
    // The grid is too tall for its width there: a block's large poster would have a negative
    // width and is left out; the eight small ones of each block show.
    setSetting("ScreenSize", "1024x768");
    peer.on(apiPath("/series"), Reply::json(listReply(tvRecords(18, "s"), 18)));
    open();
    advance(2000);
    HomeListFeed* feed = pad()->seriesFeed();
    ASSERT_TRUE(waitUntil([&] { return feed->count() == 18; }));
    tap(pad()->tabButton(5));
    CollectionView* grid = pad()->zhuijuCollectionView();
    grid->layoutIfNeeded();
    QList<int> items;
    for (const IndexPath& path : grid->indexPathsForVisibleItems())
        items.append(path.item);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "the first block's small posters";
    // Item 0, each block's large poster, gets no layout attributes, so only items 1 to 8 are laid
    // out.
    EXPECT_FALSE(grid->layoutAttributesForItemAtIndexPath(IndexPath(0, 0)));
    EXPECT_GT(grid->collectionViewLayout()->collectionViewContentSize().height(), grid->height());

    // On the screen: the upper row of posters across the grid, where the page showed empty.
    const QImage shot = grid->grab().toImage();
    // Samples the upper quarter at 1/8, 3/8, 5/8 and 7/8 of the width; each point must differ from
    // the grid's background.
    for (int k : {1, 3, 5, 7}) {
        const QPoint point(shot.width() * k / 8, shot.height() / 4);
        EXPECT_NE(shot.pixelColor(point).rgb(), grid->backgroundColor().rgb()) << "a poster at " << k << "/8 of the width";
    }
}

TEST_F(YROiPadRootVCTest, AHotClipReplyCountsOnlyForTheLatestRequestOfItsCategory)
{
    // Counts requests per column, so each reply's clip ids read column-count-index. The start
    // request of every column is count 1.
    QMap<QString, int> asked;
    peer.on(apiPath("/hotVideoContentServlet"), [&asked](const RecordedRequest& request) {
        const QString column = paramsOf(request).value("columnid");
        const int n = ++asked[column];
        return Reply::json(QJsonObject{{"datas", hotRecords(3, column + "-" + QString::number(n) + "-")}});
    });
    open();
    ASSERT_TRUE(waitUntil([&] { return thumbnails(5).size() == 3 && thumbnails(3).size() == 3; }));
    settle();
    // The first clip's id of a category, or empty when it has none.
    const auto firstClip = [&](int category) { return pad()->hotDataArr(category).value(0).hotContentId.value_or(""); };
    const auto refresh = [&](int categoryButton, int page) {
        tap(findByTag<Button>(pad(), categoryButton));
        tap(findByName<Button>(pad()->hotPage(page), "hotRefresh"));
    };

    // 原创 is asked twice, then 娱乐 once; the answers come back in another order.
    const QString path = apiPath("/hotVideoContentServlet");
    peer.hold(path);
    refresh(4004, 5);
    refresh(4004, 5);
    refresh(4002, 3);
    ASSERT_TRUE(waitUntil([&] { return peer.heldCount(path) == 3; }));
    peer.stopHolding(path);
    // After the three holds, 原创's second request (count 3) is at index 1. Once it is released,
    // 娱乐's request (count 2) moves to index 1, and 原创's first (count 2) stays at index 0, stale.
    peer.releaseHeld(path, 1); // 原创's second
    ASSERT_TRUE(waitUntil([&] { return firstClip(5) == "1033-3-0"; }));
    peer.releaseHeld(path, 1); // 娱乐's
    ASSERT_TRUE(waitUntil([&] { return firstClip(3) == "1032-2-0"; }));
    EXPECT_EQ(firstClip(5), "1033-3-0") << "another category's request leaves 原创's reply standing";
    peer.releaseHeld(path, 0); // 原创's first, now stale
    settle();
    EXPECT_EQ(firstClip(5), "1033-3-0");
    EXPECT_EQ(thumbnails(5).size(), 3);
}

} // namespace
