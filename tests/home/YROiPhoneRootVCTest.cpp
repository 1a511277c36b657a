/*
 * Exercises the home screen controller through HomeFixture: each test opens the home screen,
 * drives it with taps, offsets, wheel notches and a fake clock, and answers its requests from the
 * fake back end `peer`. The tests check which tab is selected as the pages move, layout per screen
 * size, and the tile pictures and today movie that an `/initIndex` reply supplies. They also check
 * the recommendation and movie kind reloads, and the screen that each tap presents. The fixture's
 * helpers read the selected tabs and the presented screen, and load lists. The routing fixture
 * registers replies for every list, then waits until all the data arrays fill before each of its
 * tests.
 */
#include "HTMLWebVC.h"
#include "HomeFixture.h"
#include "HomeListFeed.h"
#include "HotSecondClassVC.h"
#include "MovieSecondClassVC.h"
#include "OutageRetry.h"
#include "PlayerViewController.h"
#include "TVSecondClassVC.h"
#include "TehuiWebViewVC.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "TuijianCollectionViewCell.h"
#include "YROBannerView.h"
#include "YROiPhoneRootVC.h"
#include "YROiPhoneSearchVC.h"
#include "YROiPhoneTVSecondVC.h"
#include "base/Resources.h"
#include "lists/CollectionView.h"
#include "lists/RefreshHeaderView.h"
#include "lists/ScrollView.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/View.h"
#include "window/AlertView.h"
#include "window/Toast.h"

#include <QFontMetricsF>
#include <QImage>

namespace {

// Adds helpers to HomeFixture that read the home screen's state through its accessors, so each
// test states only the expected values.
class YROiPhoneRootVCTest : public HomeFixture
{
protected:
    QList<int> selectedTabs() const
    {
        // A list rather than a single tag, so the expectation fails visibly if two tabs are ever
        // selected at once; tags run 1 to 7, one per page.
        QList<int> tabs;
        for (int tag = 1; tag <= 7; ++tag)
            if (home()->tabButton(tag)->isSelected())
                tabs.append(tag);
        return tabs;
    }
    // The screen presented over the home screen, as T (null when none or another kind).
    template <class T>
    T* presented() const
    {
        return qobject_cast<T*>(home()->presentedViewController());
    }
    // Whether the presented screen slides in (animated) or stands in place at once.
    bool presentedAnimated() const
    {
        ViewController* screen = home()->presentedViewController();
        // Callers read this straight after the tap, before advancing the clock. A screen shown
        // without animation is expected at y 0 by then, while a sliding one is still off it.
        return screen && screen->y() != 0;
    }
    void dismissPresented()
    {
        // Dismisses without animation, so the next case in a loop starts with nothing presented;
        // when nothing is presented this only flushes events.
        if (home()->presentedViewController())
            home()->dismissViewController(false);
        flushEvents();
    }
    void showTab(int tag)
    {
        // Flushing after the tap lets the page jump and the tab selection apply before the caller
        // checks offsets.
        tap(home()->tabButton(tag));
        flushEvents();
    }
    // Loads a list into the home screen: the first page of path answers reply.
    void loadFirstPages(const QString& path, const QJsonObject& reply)
    {
        // The reply is registered before the clock moves. Advancing 2000 ms lets the scheduled
        // first loads go out, and settle lets their answers reach the lists.
        peer.on(apiPath(path), Reply::json(reply));
        advance(2000);
        settle();
    }
    // Toasts stay as children of the home screen, so tests compare counts before and after a tap
    // rather than expecting exactly one.
    QList<Toast*> toasts() const { return home()->findChildren<Toast*>(); }
};

// Pictures made by pngOfColour are one colour, so the top-left pixel tells them apart; a null
// pixmap gives an invalid colour instead of reading an empty image.
QColor colourOf(const QPixmap& pixmap)
{
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(0, 0);
}

// The default screen is 667 wide and 375 tall. Seven pages of 667 give the content width 4669, and
// 375 minus the 48-point top bar gives the height 327.
TEST_F(YROiPhoneRootVCTest, StartsOnTheLiveEntranceAndTabsJumpToTheirPages)
{
    openHome();
    EXPECT_EQ(home()->scrollDataSource(),
              QStringList({"电视", "追剧", "大片", "综艺", "VR", "推荐", "特惠"}));
    EXPECT_EQ(selectedTabs(), QList<int>{1});
    // No tab button is recorded as the top navigation button until one has been tapped.
    EXPECT_EQ(home()->topNavButton(), nullptr);
    EXPECT_EQ(home()->homeScrollView()->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(home()->homeScrollView()->contentSize(), QSizeF(7 * 667, 327));

    showTab(4);
    // Tab 4 is page index 3, so the offset jumps to 3 × 667 = 2001 at once.
    EXPECT_EQ(home()->homeScrollView()->contentOffset(), QPointF(3 * 667, 0)) << "a jump, without animation";
    EXPECT_EQ(selectedTabs(), QList<int>{4});
    EXPECT_EQ(home()->topNavButton(), home()->tabButton(4));

    showTab(4); // again: nothing moves
    EXPECT_EQ(home()->homeScrollView()->contentOffset(), QPointF(3 * 667, 0));
    EXPECT_EQ(selectedTabs(), QList<int>{4});

    showTab(1);
    EXPECT_EQ(home()->homeScrollView()->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(selectedTabs(), QList<int>{1});
}

// The expected tab is the page index, truncated, plus one. On 568, 1135 / 568 ≈ 1.998 gives tab 2,
// while 1136 / 568 = 2 gives tab 3. A negative offset of -10 still gives tab 1.
TEST_F(YROiPhoneRootVCTest, TheSelectedTabFollowsThePagedOffset)
{
    struct Case
    {
        const char* screen;
        double x;
        int tab;
    } cases[] = {
        {"667x375", 0, 1},
        {"667x375", 0.99 * 667, 1},   // dragged forward 99 %: still the first page's tab
        {"667x375", 667, 2},
        {"667x375", 2 * 667 - 1, 2},  // a point back from page 3
        {"667x375", 2 * 667, 3},
        {"667x375", -10, 1},
        {"667x375", 5 * 667, 6},
        {"667x375", 6 * 667, 7},
        {"667x375", 6.9 * 667, 7},
        {"568x320", 1135, 2},
        {"568x320", 1136, 3},
        {"736x414", 3 * 736, 4},
        {"480x320", 4 * 480 - 0.5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(c.x));
        // The screen size is set before each reopen, so the page width used for the division is
        // that case's width.
        setSetting("ScreenSize", c.screen);
        openHome();
        // The offset is set directly, without animation, so the tab must follow the offset alone.
        home()->homeScrollView()->setContentOffset(QPointF(c.x, 0));
        EXPECT_EQ(selectedTabs(), QList<int>{c.tab});
    }
}

// The series grid scrolls vertically, and its scroll callback is passed the grid, not the page
// scroll view. A y of 300 must therefore leave tab 2 selected.
TEST_F(YROiPhoneRootVCTest, AScrollOfAPosterGridLeavesTheTab)
{
    openHome();
    showTab(2);
    home()->zhuijuCollectionView()->setContentOffset(QPointF(0, 300));
    home()->scrollViewDidScroll(home()->zhuijuCollectionView());
    EXPECT_EQ(selectedTabs(), QList<int>{2});
}

TEST_F(YROiPhoneRootVCTest, TheWheelScrollsAListAndNeverTurnsTheTabs)
{
    openHome();
    // Forty series give the series grid enough rows to have an end to scroll to.
    loadFirstPages("/series", listReply(tvRecords(40, "s"), 40));
    ScrollView* pages = home()->homeScrollView();
    // Over the live entrance, with nothing to scroll, no notch in any direction turns the tab,
    // then or later.
    wheelEveryWay(home(), QPoint(300, 200));
    // Time is advanced after the notches so that any late page turn would have shown before the
    // offset is checked.
    advance(2000);
    EXPECT_EQ(pages->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(selectedTabs(), QList<int>{1});

    // Over the series list the wheel scrolls the list, and past its end the tab stays.
    showTab(2);
    expectTheWheelScrollsToTheEndOf(home()->zhuijuCollectionView(), home());
    advance(2000);
    // Page 2 sits at 667, so the page scroll view has not moved after the list reached its end.
    EXPECT_EQ(pages->contentOffset(), QPointF(667, 0));
    EXPECT_EQ(selectedTabs(), QList<int>{2});
}

// On the 480 width the tab strip is 320 wide over 345 of content, so its own scroll range ends at
// 345 − 320 = 25. Tapping tab 6 still animates it to 80 over about a second.
TEST_F(YROiPhoneRootVCTest, OnTheNarrowestScreenTheStripShowsTheLastTabs)
{
    setSetting("ScreenSize", "480x320");
    openHome();
    EXPECT_EQ(home()->navScrollV()->contentOffset(), QPointF(10, 0));
    showTab(6);
    advance(500);
    // Half a second in, the strip is between its start at 10 and its target at 80.
    EXPECT_GT(home()->navScrollV()->contentOffset().x(), 10) << "moving within the second";
    EXPECT_LT(home()->navScrollV()->contentOffset().x(), 80);
    advance(500);
    EXPECT_EQ(home()->navScrollV()->contentOffset(), QPointF(80, 0)) << "beyond the strip's range, as set";
    showTab(2);
    advance(1000);
    // Tab 2 brings the strip back to its starting offset of 10.
    EXPECT_EQ(home()->navScrollV()->contentOffset(), QPointF(10, 0));

    setSetting("ScreenSize", "568x320");
    openHome();
    showTab(7);
    advance(1000);
    EXPECT_EQ(home()->navScrollV()->contentOffset(), QPointF(10, 0)) << "other widths never move it";
}

// With no placeholder, the magnifier is centred in the box: (70 − 30) / 2 = 20 on 480 and (83 −
// 30) / 2 = 26.5 on 568. With one, it sits 7.5 after the divider: 105.84 + 7.5 = 113.34 on 667.
TEST_F(YROiPhoneRootVCTest, TopBarGeometryByWidth)
{
    struct Case
    {
        const char* screen;
        double stripWidth;
        QRect box;
        bool placeholderShown;
        double dividerX;
        QRectF magnifier;
    } cases[] = {
        {"480x320", 320, QRect(365, 9, 70, 30), false, 0, QRectF(20, 0, 30, 30)},
        {"568x320", 360, QRect(440, 9, 83, 30), false, 0, QRectF(26.5, 0, 30, 30)},
        {"667x375", 370, QRect(475, 9, 147, 30), true, 105.84, QRectF(113.34, 0, 30, 30)},
        {"736x414", 370, QRect(500, 9, 191, 30), true, 147.07, QRectF(154.57, 0, 30, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        setSetting("ScreenSize", c.screen);
        openHome();
        // The strip always starts 74 points in and shares the top bar's 48-point height; only its
        // width changes with the screen.
        EXPECT_EQ(home()->navScrollV()->frame(), QRectF(74, 0, c.stripWidth, 48));
        EXPECT_EQ(home()->navScrollV()->contentSize(), QSizeF(345, 48));
        auto* box = findByName<Button>(home(), "searchBox");
        ASSERT_TRUE(box);
        EXPECT_EQ(box->geometry(), c.box);
        auto* placeholder = findByName<Label>(box, "placeholder");
        auto* divider = findByName<View>(box, "divider");
        auto* magnifier = findByName<View>(box, "magnifier");
        EXPECT_EQ(placeholder->isVisibleTo(box), c.placeholderShown);
        EXPECT_EQ(divider->isVisibleTo(box), c.placeholderShown);
        EXPECT_EQ(placeholder->text(), "精确搜索..");
        // The divider's x is only checked where it is shown, and within 1e-4 because it is
        // fractional.
        if (c.placeholderShown) {
            EXPECT_NEAR(divider->frame().x(), c.dividerX, 1e-4);
        }
        EXPECT_NEAR(magnifier->frame().x(), c.magnifier.x(), 1e-4);
        EXPECT_EQ(magnifier->frame().size(), c.magnifier.size());
    }
}

// On 568 × 320, the top bar takes 48 points and the pages fill the remaining 320 − 48 = 272.
TEST_F(YROiPhoneRootVCTest, AnOldSystemStillLaysOutInLandscape)
{
    setSetting("ScreenSize", "568x320");
    setSetting("SystemVersion", "7.1");
    openHome();
    EXPECT_EQ(home()->topNaviV()->frame(), QRectF(0, 0, 568, 48));
    EXPECT_EQ(home()->homeScrollView()->frame(), QRectF(0, 48, 568, 272));
}

// Tiles 0 and 1 fill their columns. Tiles 2 and 3 stack in column 2, and tiles 4 and 5 in column
// 3. Columns are separated by one point: on 667, 0 + 150 + 1 = 151, 151 + 192 + 1 = 344, and 344 +
// 192 + 1 = 537. The last column ends at 537 + 130 = 667, and each lower tile starts one point
// below its upper tile (163 + 1 = 164).
TEST_F(YROiPhoneRootVCTest, LiveTilesFillTheEntrancePage)
{
    struct Case
    {
        const char* screen;
        double columns[4]; // x of the four columns
        double widths[4];
        double lowerY, halfHeight;
    } cases[] = {
        {"568x320", {0, 131, 294.5, 458}, {130, 162.5, 162.5, 110}, 136.5, 135.5},
        {"667x375", {0, 151, 344, 537}, {150, 192, 192, 130}, 164, 163},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        setSetting("ScreenSize", c.screen);
        openHome();
        // Maps tile index to column: the last four tiles pair up in columns 2 and 3.
        const int column[6] = {0, 1, 2, 2, 3, 3};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            auto* tile = findByTag<Button>(home()->page(1), 1000 + i);
            ASSERT_TRUE(tile);
            const QRectF exact(c.columns[column[i]], i == 3 || i == 5 ? c.lowerY : 0, c.widths[column[i]],
                               i < 2 ? home()->VIEW_HEIGHT() : c.halfHeight);
            // Buttons stand on whole points.
            EXPECT_EQ(tile->geometry(), exact.toRect());
            // The tile's background keeps the exact, possibly fractional, size at the tile's
            // origin, while the button itself is rounded.
            EXPECT_EQ(home()->liveBgArr()[i]->frame(), QRectF(QPointF(0, 0), exact.size()));
        }
        // QRect::right() is left + width − 1, so adding one gives the right edge, which must reach
        // the page width.
        EXPECT_EQ(findByTag<Button>(home()->page(1), 1005)->geometry().right() + 1, home()->page(1)->width());
    }
}

TEST_F(YROiPhoneRootVCTest, LiveTilesOpenTheChannelScreensAndTheTodayTileItsMovie)
{
    openHome();
    const char* categories[4] = {"全国", "央视", "卫视", "地方台"};
    // Tiles 1000 to 1003 open the channel screens in this order, each labelled with its category.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(categories[i]);
        tap(findByTag<Button>(home()->page(1), 1000 + i));
        auto* live = presented<YROiPhoneTVSecondVC>();
        ASSERT_TRUE(live);
        EXPECT_EQ(live->backTpye(), QString::fromUtf8(categories[i]));
        EXPECT_TRUE(presentedAnimated());
        // Letting the slide finish before dismissing keeps the next presentation from overlapping
        // this one.
        advance(300);
        dismissPresented();
    }
    // No notice yet: the event and today tiles open nothing.
    tap(findByTag<Button>(home()->page(1), 1004));
    tap(findByTag<Button>(home()->page(1), 1005));
    EXPECT_EQ(home()->presentedViewController(), nullptr);
}

TEST_F(YROiPhoneRootVCTest, TodaysNoticesReplaceTheTilePicturesAndGiveTheTodayTileItsMovie)
{
    // Six one-colour pictures with hues 0, 40, …, 200 let each tile's picture be matched to its
    // index.
    for (int i = 0; i < 6; ++i)
        peer.on(QString("/pic%1.png").arg(i), Reply::text(pngOfColour(QColor::fromHsv(40 * i, 255, 255)), "image/png"));
    // The channel-three address is empty and the event-picture value is a number, so tiles 2 and 4
    // must keep their bundled pictures.
    peer.on(apiPath("/initIndex"),
            Reply::json(QJsonObject{{"allNavImgUrl", peer.url("/pic0.png")},
                                    {"cctvNavImgUrl", peer.url("/pic1.png")},
                                    {"wsNavImgUrl", ""},
                                    {"localNavImgUrl", peer.url("/pic3.png")},
                                    {"eventNoticeImgUrl", 42},
                                    {"todayNoticeImgUrl", peer.url("/pic5.png")},
                                    {"contentId", "m77"}}));
    openHome();
    ASSERT_TRUE(waitForRequests(apiPath("/initIndex")));
    // The notice request is expected as a GET.
    EXPECT_TRUE(peer.requestsTo(apiPath("/initIndex")).first().method == "GET");
    const auto shows = [&](int tile, int picture) {
        return colourOf(home()->liveBgArr()[tile]->image()).rgb() == QColor::fromHsv(40 * picture, 255, 255).rgb();
    };
    // Pictures load asynchronously after the reply, so the check polls until all four tiles show
    // their colours.
    ASSERT_TRUE(waitUntil([&] { return shows(0, 0) && shows(1, 1) && shows(3, 3) && shows(5, 5); }));
    // An empty address and a value that is not a text leave the bundled picture.
    EXPECT_EQ(home()->liveBgArr()[2]->image().cacheKey(), Resources::image("bg_weishi.jpg").cacheKey());
    EXPECT_EQ(home()->liveBgArr()[4]->image().cacheKey(), Resources::image("bg_euro.jpg").cacheKey());

    // With a notice carrying contentId m77, the today tile presents the movie page without
    // animation.
    tap(findByTag<Button>(home()->page(1), 1005));
    auto* movie = presented<MovieSecondClassVC>();
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->contentId(), "m77");
    EXPECT_EQ(movie->backTpye(), "今日看啥");
    EXPECT_FALSE(presentedAnimated());
}

TEST_F(YROiPhoneRootVCTest, AfterAnOfflineStartTheTilesTakeTheirPicturesOnceTheBackEndAnswers)
{
    const QColor colour = QColor::fromHsv(200, 255, 255);
    peer.on("/pic0.png", Reply::text(pngOfColour(colour), "image/png"));
    // The notice request is dropped to mimic starting offline; the tiles keep their bundled
    // pictures meanwhile.
    peer.on(apiPath("/initIndex"), Reply::dropped());
    openHome();
    ASSERT_TRUE(waitForRequests(apiPath("/initIndex")));
    settle();
    EXPECT_EQ(home()->liveBgArr()[0]->image().cacheKey(), Resources::image("bg_all_live.jpg").cacheKey());

    // The back end is back: the next attempt brings the pictures and the today tile's movie.
    peer.on(apiPath("/initIndex"), Reply::json(QJsonObject{{"allNavImgUrl", peer.url("/pic0.png")}, {"contentId", "m1"}}));
    // Advancing by the first retry pause triggers the next attempt, which now gets an answer.
    advance(OutageRetry::firstPauseMs);
    ASSERT_TRUE(waitUntil([&] { return colourOf(home()->liveBgArr()[0]->image()).rgb() == colour.rgb(); }));
    EXPECT_EQ(home()->liveLastdDic().value("contentId"), "m1");
    // Nothing more is asked once they came.
    const qsizetype asked = peer.requestsTo(apiPath("/initIndex")).size();
    advance(OutageRetry::longestPauseMs);
    settle();
    EXPECT_EQ(peer.requestsTo(apiPath("/initIndex")).size(), asked);
}

TEST_F(YROiPhoneRootVCTest, TheEventTileOpensItsLinkOnlyAsAWebAddress)
{
    peer.on("/event", Reply::html("<html><body>event</body></html>"));
    const struct
    {
        QString link;
        QString opened; // empty: nothing opens
    } cases[] = {
        {" \t" + peer.url("/event") + "\t ", peer.url("/event")},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // Each case sets its own reply and clears the recorded requests, so waitForRequests waits
        // for this opening's request and not an earlier one.
        peer.on(apiPath("/initIndex"), Reply::json(QJsonObject{{"eventNoticeLinkUrl", c.link}}));
        peer.clearRequests();
        openHome();
        ASSERT_TRUE(waitForRequests(apiPath("/initIndex")));
        settle();
        tap(findByTag<Button>(home()->page(1), 1004));
        auto* page = presented<HTMLWebVC>();
        // For a scheme other than a web address, tapping the event tile presents nothing at all.
        if (c.opened.isEmpty()) {
            EXPECT_EQ(home()->presentedViewController(), nullptr);
            continue;
        }
        ASSERT_TRUE(page);
        EXPECT_EQ(page->urlString(), c.opened);
        EXPECT_FALSE(presentedAnimated());
        dismissPresented();
    }
}

// Tile 5000 opens the portal base with ProductTopic.action appended, and tile 5001 opens the
// regional address as set. Both are presented without animation.
TEST_F(YROiPhoneRootVCTest, SpecialOfferTilesOpenTheirPortalPages)
{
    setSetting("PortalBaseUrl", peer.url("/portal"));
    setSetting("RegionalPortalUrl", peer.url("/regional/index.html"));
    peer.on("/portal/ProductTopic.action", Reply::html("<html><body>offers</body></html>"));
    peer.on("/regional/index.html", Reply::html("<html><body>regional</body></html>"));
    openHome();
    showTab(7);
    const struct
    {
        int tag;
        QString address;
    } cases[] = {{5000, peer.url("/portal/ProductTopic.action")}, {5001, peer.url("/regional/index.html")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        tap(findByTag<Button>(home()->page(7), c.tag));
        auto* offers = presented<TehuiWebViewVC>();
        ASSERT_TRUE(offers);
        EXPECT_EQ(offers->urlString(), c.address);
        EXPECT_FALSE(presentedAnimated());
        dismissPresented();
    }
}

TEST_F(YROiPhoneRootVCTest, AnEmptyOrFailedNoticeReplyChangesNothing)
{
    // An empty object, a 500, HTML, a JSON array, and an empty contentId each leave the bundled
    // picture, and the today tile opens nothing.
    for (const Reply& reply : {Reply::json(QJsonObject{}), Reply::ofStatus(500), Reply::html("<html></html>"),
                               Reply::json(QByteArray("[1, 2]")), Reply::json(QJsonObject{{"contentId", ""}})}) {
        peer.on(apiPath("/initIndex"), reply);
        // Requests are cleared so that each reply's own request is the one awaited.
        peer.clearRequests();
        openHome();
        ASSERT_TRUE(waitForRequests(apiPath("/initIndex")));
        settle();
        EXPECT_EQ(home()->liveBgArr()[0]->image().cacheKey(), Resources::image("bg_all_live.jpg").cacheKey());
        tap(findByTag<Button>(home()->page(1), 1005));
        EXPECT_EQ(home()->presentedViewController(), nullptr) << "the today tile has no movie";
    }
}

// Both tiles are (width − 90) / 2 wide, with 30 points of margin on each side and 30 between. On
// 667 that is (667 − 90) / 2 = 288.5, with a height of 288.5 × 216 / 332 ≈ 187.70.
TEST_F(YROiPhoneRootVCTest, SpecialOfferTilesByWidth)
{
    struct Case
    {
        const char* screen;
        double w, th;
    } cases[] = {
        {"480x320", 195, 126.87},
        {"568x320", 239, 155.49},
        {"667x375", 288.5, 187.70},
        {"736x414", 323, 210.14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        setSetting("ScreenSize", c.screen);
        openHome();
        View* page = home()->page(7);
        auto* first = findByTag<Button>(page, 5000);
        auto* second = findByTag<Button>(page, 5001);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->geometry(), QRectF(30, 40, c.w, c.w * 216 / 332).toRect());
        // The second tile starts after the first tile and both 30-point gaps: w + 60.
        EXPECT_EQ(second->geometry(), QRectF(c.w + 60, 40, c.w, c.w * 216 / 332).toRect());
        EXPECT_NEAR(c.w * 216 / 332, c.th, 0.01);
        auto* base = findByName<View>(page, "specialOfferBase1");
        // The second tile's base view sits 22 points below the tile height.
        EXPECT_NEAR(base->frame().y(), c.th + 22, 0.01);
        EXPECT_EQ(base->frame().x(), c.w + 60);
    }
}

TEST_F(YROiPhoneRootVCTest, TheUserButtonOpensThePersonalCentre)
{
    // The check itself lives in the fixture, and is given the home screen that openHome returns.
    expectUserButtonOpensThePersonalCentre(openHome());
}

TEST_F(YROiPhoneRootVCTest, TheSearchBoxOpensTheSearchScreen)
{
    openHome();
    tap(findByName<Button>(home(), "searchBox"));
    EXPECT_TRUE(presented<YROiPhoneSearchVC>());
    // The search screen slides in; advancing 300 ms lets the animation end before teardown.
    EXPECT_TRUE(presentedAnimated());
    advance(300);
}

TEST_F(YROiPhoneRootVCTest, LeftColumnsByWidth)
{
    struct Case
    {
        const char* screen;
        double LW;
        double recommendInset, movieInset;
    } cases[] = {
        {"480x320", 72, 49, 49},
        {"568x320", 79.6375, 53, 52},
        {"667x375", 81.0125, 53, 53},
        {"736x414", 80.7875, 53, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        setSetting("ScreenSize", c.screen);
        openHome();
        // The recommendation grid starts exactly where the left column ends.
        EXPECT_NEAR(home()->leftColumnWidth(), c.LW, 1e-9);
        EXPECT_NEAR(home()->tuijianCollectionView()->frame().x(), c.LW, 1e-9);
        auto* recommend = findByTag<Button>(home(), 6001);
        auto* movie = findByTag<Button>(home(), 3004);
        ASSERT_TRUE(recommend && movie);
        // Rows are 62 high: recommendation row 6001, the second, starts at 62, and movie row 3004,
        // the fifth, starts at 4 × 62 = 248.
        EXPECT_EQ(recommend->geometry().top(), 62);
        EXPECT_EQ(movie->geometry().top(), 4 * 62);
        EXPECT_EQ(movie->title(), "惊悚");
    }
}

// Every row of the recommendation and movie columns shows its icon over its whole name, inside
// the row, on each screen width (the column's width and the icon's insets change with it).
TEST_F(YROiPhoneRootVCTest, LeftColumnRowsShowTheirIconOverTheirWholeName)
{
    for (const char* screen : {"480x320", "568x320", "667x375", "736x414"}) {
        SCOPED_TRACE(screen);
        setScreenSize(screen);
        openHome();
        // Tags 6000 to 6002 are the recommendation rows, and 3000 to 3004 the movie genre rows.
        for (int tag : {6000, 6001, 6002, 3000, 3001, 3002, 3003, 3004}) {
            SCOPED_TRACE(tag);
            auto* row = findByTag<Button>(home(), tag);
            ASSERT_TRUE(row);
            // The row's bottom pixel line is left out, as it holds the separator.
            const QRectF above(0, 0, row->width(), row->height() - 1); // above the separator line
            const QRectF image = row->imageRect();
            const QRectF title = row->titleRect();
            EXPECT_GE(image.width(), 20);
            EXPECT_TRUE(above.contains(image));
            EXPECT_TRUE(above.contains(title));
            // The title's area must be at least as wide as the name's advance, so the name is not
            // cut short.
            EXPECT_GE(title.width(), QFontMetricsF(row->titleFont()).horizontalAdvance(row->title()));
            EXPECT_LE(image.bottom(), title.top());
            // Icon and name are both centred across the row within one point.
            EXPECT_NEAR(image.center().x(), row->width() / 2.0, 1);
            EXPECT_NEAR(title.center().x(), row->width() / 2.0, 1);
        }

        // In a picture of a row, the icon stays in its square and the name is drawn whole.
        auto* row = findByTag<Button>(home(), 6001);
        const QImage shot = drawnAlone(row);
        const QRectF image = row->imageRect();
        const QRectF title = row->titleRect();
        // Finds the bounds of non-transparent pixels in a horizontal band of the picture, shifted
        // back into row coordinates.
        const auto inkIn = [&shot](int top, int bottom) {
            return inkBounds(shot.copy(0, top, shot.width(), bottom - top),
                             [](const QColor& pixel) { return pixel.alpha() > 0; })
                .translated(0, top);
        };
        // The icon band runs from the top to where the title starts; the title band runs from
        // there to just above the separator.
        const QRect iconInk = inkIn(0, int(title.top()));
        const QRect titleInk = inkIn(int(title.top()), row->height() - 1);
        EXPECT_FALSE(iconInk.isEmpty());
        // The icon's area is widened by one pixel because edge pixels may fall just outside it.
        EXPECT_TRUE(image.adjusted(-1, -1, 1, 1).contains(QRectF(iconInk))) << "icon ink at " << iconInk.x() << ","
                                                                          << iconInk.y();
        EXPECT_GE(titleInk.left(), 0);
        EXPECT_LT(titleInk.right(), row->width());
        // One pixel of slack is allowed against the font's tight bounds of the name.
        EXPECT_GE(titleInk.width(), QFontMetrics(row->titleFont()).tightBoundingRect(row->title()).width() - 1);
    }
}

// On the live entrance each titled tile's icon ends above its title, on each screen width.
TEST_F(YROiPhoneRootVCTest, LiveTileIconsEndAboveTheirTitles)
{
    // Renders one view alone and offsets its ink by the view's position within the tile, as given
    // by frameIn, so the icon and title compare in the tile's coordinates.
    const auto ink = [](QWidget* view, QWidget* tile) {
        return inkBounds(drawnAlone(view), [](const QColor& pixel) { return pixel.alpha() > 0; })
            .translated(frameIn(view, tile).topLeft());
    };
    for (const char* screen : {"480x320", "568x320", "667x375", "736x414"}) {
        SCOPED_TRACE(screen);
        setScreenSize(screen);
        openHome();
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            auto* tile = findByTag<Button>(home(), 1000 + i);
            ASSERT_TRUE(tile);
            // Each tile's first direct image child is its background; the icon and title are
            // direct children of that background.
            auto* background = tile->findChild<ImageView*>(QString(), Qt::FindDirectChildrenOnly);
            auto* icon = background->findChild<ImageView*>(QString(), Qt::FindDirectChildrenOnly);
            auto* title = background->findChild<Label*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_TRUE(icon && title);
            EXPECT_TRUE(showsWholeText(title));
            const QRect iconInk = ink(icon, tile);
            const QRect titleInk = ink(title, tile);
            ASSERT_FALSE(iconInk.isEmpty());
            ASSERT_FALSE(titleInk.isEmpty());
            // Strictly less: the icon's lowest ink row must lie above the title's first ink row.
            EXPECT_LT(iconInk.bottom(), titleInk.top());
        }
    }
}

TEST_F(YROiPhoneRootVCTest, ChoosingARecommendationKindReloadsItOnceAndLocksIt)
{
    openHome();
    advance(2000); // the first loads
    settle();
    // Requests are cleared after the first loads so that only the loads caused by the taps are
    // counted.
    peer.clearRequests();
    showTab(6);
    auto* everyone = findByTag<Button>(home(), 6000);
    auto* watching = findByTag<Button>(home(), 6001);
    auto* liking = findByTag<Button>(home(), 6002);
    EXPECT_TRUE(everyone->isSelected());
    // Although the first kind shows as selected, no recommendation button is recorded until one is
    // tapped.
    EXPECT_EQ(home()->commendButton(), nullptr);

    tap(watching);
    EXPECT_EQ(home()->recommendType(), "meWatching");
    EXPECT_TRUE(watching->isSelected());
    EXPECT_FALSE(everyone->isSelected());
    tap(watching); // locked: no second load
    advance(2000);
    ASSERT_TRUE(waitForRequests(apiPath("/meWatching")));
    settle();
    // Exactly one request shows that the second tap on the selected kind was ignored.
    EXPECT_EQ(peer.requestsTo(apiPath("/meWatching")).size(), 1);
    // The watching kind sends the fixture's user id, while the liking kind sends the mobile
    // number.
    EXPECT_EQ(paramsTo(apiPath("/meWatching")).first(), (QMap<QString, QString>{{"userId", "u1"}}));

    tap(liking);
    EXPECT_EQ(home()->recommendType(), "likeWatch");
    EXPECT_FALSE(watching->isSelected());
    advance(2000);
    ASSERT_TRUE(waitForRequests(apiPath("/likeWatch")));
    EXPECT_EQ(paramsTo(apiPath("/likeWatch")).first(), (QMap<QString, QString>{{"mobile", "13800000000"}}));
    // The lock holds only for the current kind: once another is chosen, the first can be selected
    // again.
    tap(watching); // unlocked again
    EXPECT_TRUE(watching->isSelected());
    EXPECT_EQ(home()->recommendType(), "meWatching");
}

TEST_F(YROiPhoneRootVCTest, RowZeroTappedFirstReloadsOnceThenLocks)
{
    openHome();
    advance(2000);
    settle();
    showTab(3);
    peer.clearRequests();
    auto* drama = findByTag<Button>(home(), 3000);
    // The double tap on genre row 3000 must give kind movie1 and a single request.
    tap(drama);
    tap(drama);
    EXPECT_EQ(home()->movieButton(), drama);
    EXPECT_EQ(home()->movieType(), "movie1");
    advance(2000);
    ASSERT_TRUE(waitForRequests(apiPath("/movie")));
    settle();
    EXPECT_EQ(peer.requestsTo(apiPath("/movie")).size(), 1);
}

TEST_F(YROiPhoneRootVCTest, EachMovieGenreAsksForItsColumn)
{
    openHome();
    advance(2000);
    settle();
    showTab(3);
    const char* columns[5] = {"20160308145620", "20160308150922", "20160308145801", "20160308150957", "20160514172838"};
    // Each genre's kind is movie(genre + 1), e.g. tag 3002 gives movie3. Its expected column id is
    // read from the table at the genre index.
    for (int genre : {1, 2, 3, 4, 0}) {
        SCOPED_TRACE(genre);
        peer.clearRequests();
        tap(findByTag<Button>(home(), 3000 + genre));
        EXPECT_EQ(home()->movieType(), QString("movie%1").arg(genre + 1));
        advance(2000);
        ASSERT_TRUE(waitForRequests(apiPath("/movie")));
        EXPECT_EQ(paramsTo(apiPath("/movie")).first().value("twoColumnid"), columns[genre]);
    }
}

// --- routing ---

class YROiPhoneRootVCRoutingTest : public YROiPhoneRootVCTest
{
protected:
    void SetUp() override
    {
        YROiPhoneRootVCTest::SetUp();
        // The recommendations are one each of series, movie, clip and an unknown kind, in that
        // order, so indices 0 to 3 cover each route.
        QJsonArray recommendations = tuijianRecords(1, "series", "01");
        recommendations.append(tuijianRecords(1, "movie", "02")[0]);
        recommendations.append(tuijianRecords(1, "clip", "03")[0]);
        recommendations.append(tuijianRecords(1, "odd", "04")[0]);
        peer.on(apiPath("/everyoneWatching"), Reply::json(QJsonObject{{"datas", recommendations}}));
        peer.on(apiPath("/series"), Reply::json(listReply(tvRecords(2, "s"), 2)));
        peer.on(apiPath("/varietyVideoServlet"), Reply::json(listReply(tvRecords(2, "v"), 2)));
        // VR requests are told apart from plain movie requests by their column id.
        peer.on(apiPath("/movie"), [](const RecordedRequest& request) {
            const bool vr = paramsOf(request).value("twoColumnid") == "20160507164039";
            if (!vr)
                return Reply::json(listReply(QJsonArray{QJsonObject{{"cid", "m0"},
                                                                    {"contentName", "m0"},
                                                                    {"superPlayUrl", ""},
                                                                    {"hplayUrl", QJsonValue::Null},
                                                                    {"sdPlayUrl", "http://streams.example/sd.m3u8"},
                                                                    {"playUrl", "http://streams.example/play.m3u8"}}},
                                                  1));
            QJsonArray vrRecords = movieRecords(8, "vr");
            return Reply::json(listReply(vrRecords, 8));
        });
        openHome();
        advance(2000);
        // The arrays are padded with fillers: 4 recommendations show as 7, 2 series or variety
        // records as 9, 1 movie as 7, and 8 VR records as 12.
        EXPECT_TRUE(waitUntil([&] {
            return home()->recommendDataArr().size() == 7 && home()->tvDataArr().size() == 9
                   && home()->zongyiDataArr().size() == 9 && home()->movieDataArr().size() == 7
                   && home()->vrDataArr().size() == 12;
        }));
    }
    void tapItem(CollectionView* view, int index)
    {
        CollectionViewCell* cell = cellAt(view, index);
        // A failing ASSERT here returns only from this helper, and the message names the missing
        // index.
        ASSERT_TRUE(cell) << "item " << index;
        tap(cell);
        flushEvents();
    }
};

TEST_F(YROiPhoneRootVCRoutingTest, EachKindOfPosterOpensItsPage)
{
    struct Case
    {
        const char* name;
        int tab;
        std::function<CollectionView*()> view;
        int index;
        const char* screen; // class name, or null for nothing
        const char* contentId;
        const char* backTpye;
    } cases[] = {
        {"recommended series", 6, [&] { return home()->tuijianCollectionView(); }, 0, "TVSecondClassVC", "series0", "追剧"},
        {"recommended movie", 6, [&] { return home()->tuijianCollectionView(); }, 1, "MovieSecondClassVC", "movie0", "大片"},
        {"recommended clip", 6, [&] { return home()->tuijianCollectionView(); }, 2, "HotSecondClassVC", "clip0", ""},
        {"recommendation of another kind", 6, [&] { return home()->tuijianCollectionView(); }, 3, nullptr, "", ""},
        {"recommendation filler", 6, [&] { return home()->tuijianCollectionView(); }, 6, nullptr, "", ""},
        {"series", 2, [&] { return home()->zhuijuCollectionView(); }, 1, "TVSecondClassVC", "s1", "追剧"},
        {"series filler", 2, [&] { return home()->zhuijuCollectionView(); }, 8, nullptr, "", ""},
        {"variety", 4, [&] { return home()->zongyiCollectionView(); }, 0, "TVSecondClassVC", "v0", "综艺"},
        {"movie", 3, [&] { return home()->yuanxianCollectionView(); }, 0, "MovieSecondClassVC", "m0", "大片"},
        {"movie filler", 3, [&] { return home()->yuanxianCollectionView(); }, 3, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switching tabs first makes the grid under test visible before its item is tapped.
        showTab(c.tab);
        tapItem(c.view(), c.index);
        ViewController* screen = home()->presentedViewController();
        if (!c.screen) {
            EXPECT_EQ(screen, nullptr);
            continue;
        }
        ASSERT_TRUE(screen);
        // The screen's kind is checked by its object name, which the table gives as text.
        EXPECT_EQ(screen->objectName(), c.screen);
        EXPECT_FALSE(presentedAnimated());
        // Routes are then told apart by casting, checking the content id and back label that each
        // screen received.
        if (auto* series = qobject_cast<TVSecondClassVC*>(screen)) {
            EXPECT_EQ(series->contentId(), c.contentId);
            EXPECT_EQ(series->backTpye(), c.backTpye);
        } else if (auto* movie = qobject_cast<MovieSecondClassVC*>(screen)) {
            EXPECT_EQ(movie->contentId(), c.contentId);
            EXPECT_EQ(movie->backTpye(), c.backTpye);
            // The movie grid hands over the stream addresses there are, best first.
            if (c.tab == 3)
                EXPECT_EQ(movie->urlArr(), QStringList({"http://streams.example/sd.m3u8",
                                                        "http://streams.example/play.m3u8"}));
            else
                EXPECT_TRUE(movie->urlArr().isEmpty());
        } else if (auto* clip = qobject_cast<HotSecondClassVC*>(screen)) {
            EXPECT_EQ(clip->contentId(), c.contentId);
        }
        // Dismissed so the next case starts with nothing presented.
        dismissPresented();
    }
}

TEST_F(YROiPhoneRootVCRoutingTest, TheBannerOpensTheMoviePageOfTheRecommendationOnShow)
{
    // Never shown and without pictures, it stays on its first index.
    ASSERT_TRUE(home()->bannerView());
    // The banner is not shown and has no pictures, so its tap handler acts on index 0.
    EXPECT_FALSE(home()->bannerView()->isVisibleTo(home()));
    home()->bannerView()->handlTapEvent();
    auto* movie = presented<MovieSecondClassVC>();
    ASSERT_TRUE(movie);
    // The first recommendation is the series record, yet the banner opens the movie page for it,
    // labelled 大片.
    EXPECT_EQ(movie->contentId(), "series0");
    EXPECT_EQ(movie->backTpye(), "大片");
    EXPECT_FALSE(presentedAnimated());
}

TEST_F(YROiPhoneRootVCRoutingTest, AVrPosterAsksFirstThenPlaysItsStream)
{
    showTab(5);
    // VR posters do not open at once: a prompt with two buttons comes first.
    tapItem(home()->vrCollectionView(), 7);
    QList<AlertView*> alerts = AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    AlertView* prompt = alerts.first();
    EXPECT_EQ(prompt->tag(), 7007);
    EXPECT_EQ(prompt->title(), "温馨提示");
    EXPECT_EQ(prompt->message(), "视频搭配VR眼镜观看效果更加喔");
    EXPECT_EQ(prompt->buttonTitleAtIndex(0), "直接观看");
    EXPECT_EQ(prompt->buttonTitleAtIndex(1), "去装置眼镜");
    // The second button closes the prompt and presents nothing.
    prompt->clickButtonAtIndex(1); // only closes
    flushEvents();
    EXPECT_EQ(home()->presentedViewController(), nullptr);

    tapItem(home()->vrCollectionView(), 7);
    // The first button presents the player for the item's stream, animated.
    AlertView::visibleAlerts().first()->clickButtonAtIndex(0);
    flushEvents();
    auto* player = presented<PlayerViewController>();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->url(), QUrl("http://streams.example/vr7.m3u8"));
    EXPECT_TRUE(presentedAnimated());
    advance(300);
}

TEST_F(YROiPhoneRootVCRoutingTest, AVrPromptOpensNothingForAFillerOrAListThatShrank)
{
    showTab(5);
    // Index 10 lies past the eight records, so it is a filler: the prompt still appears, but
    // confirming opens nothing.
    tapItem(home()->vrCollectionView(), 10); // a filler: no stream address
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1) << "the prompt shows all the same";
    AlertView::visibleAlerts().first()->clickButtonAtIndex(0);
    flushEvents();
    EXPECT_EQ(home()->presentedViewController(), nullptr);

    tapItem(home()->vrCollectionView(), 7);
    AlertView* prompt = AlertView::visibleAlerts().first();
    // The list comes back shorter while the prompt is up.
    peer.on(apiPath("/movie"), Reply::json(listReply(movieRecords(2, "short"), 2)));
    home()->vrFeed()->loadFirstPage();
    ASSERT_TRUE(waitUntil([&] { return home()->vrDataArr().size() == 6; }));
    prompt->clickButtonAtIndex(0);
    flushEvents();
    EXPECT_EQ(home()->presentedViewController(), nullptr);
}

TEST_F(YROiPhoneRootVCRoutingTest, WithoutNetworkAPosterTapOnlyToasts)
{
    // With no network, a poster tap on the series, VR and recommendation grids only adds a toast.
    // No screen is presented and no VR prompt appears.
    setSetting("NetworkType", "none");
    for (int tab : {2, 5, 6}) {
        SCOPED_TRACE(tab);
        showTab(tab);
        CollectionView* view = tab == 2 ? home()->zhuijuCollectionView()
                               : tab == 5 ? home()->vrCollectionView()
                                          : home()->tuijianCollectionView();
        const qsizetype before = toasts().size();
        tapItem(view, 0);
        EXPECT_EQ(home()->presentedViewController(), nullptr);
        EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
        ASSERT_EQ(toasts().size(), before + 1);
        EXPECT_EQ(toasts().last()->text(), "请检查网络情况");
    }
}

TEST_F(YROiPhoneRootVCRoutingTest, CellsShowTitlesOverTheirPlaceholders)
{
    showTab(5);
    for (int index : {0, 1, 2, 5, 6, 7, 8, 11}) {
        SCOPED_TRACE(index);
        auto* cell = qobject_cast<TuijianCollectionViewCell*>(cellAt(home()->vrCollectionView(), index));
        ASSERT_TRUE(cell);
        // The placeholder depends on index % 6: 0 and 1 take VR1, the rest VR3. For example, index
        // 7 gives 1 and VR1, while 8 gives 2 and VR3.
        const char* placeholder = index % 6 < 2 ? "default_Big_VR1.jpg" : "default_Big_VR3.jpg";
        // Stream addresses are not posters: the cells keep their placeholders.
        EXPECT_EQ(cell->movieImg()->image().cacheKey(), Resources::image(placeholder).cacheKey());
        // Records give names vr0 to vr7; filler items from index 8 on show 敬请期待.
        EXPECT_EQ(cell->movieName()->text(), index < 8 ? QString("vr%1").arg(index) : QString("敬请期待"));
    }
}

TEST_F(YROiPhoneRootVCRoutingTest, ASeriesPosterFallsBackToItsScreenshot)
{
    peer.on("/shot.png", Reply::text(pngOfColour(Qt::red), "image/png"));
    // The first record has a null poster and a screenshot address, and the second has both empty.
    peer.on(apiPath("/series"),
            Reply::json(listReply(QJsonArray{QJsonObject{{"cid", "a"}, {"imgUrl", QJsonValue::Null},
                                                          {"screenShotUrl", peer.url("/shot.png")}},
                                             QJsonObject{{"cid", "b"}, {"imgUrl", ""}, {"screenShotUrl", ""}}},
                                  2)));
    // The series list is reloaded directly; the wait checks that the new first record arrived and
    // the list is padded to 9.
    home()->seriesFeed()->loadFirstPage();
    ASSERT_TRUE(waitUntil([&] { return home()->tvDataArr().size() == 9 && home()->tvDataArr()[0].TVcid == "a"; }));
    showTab(2);
    auto* first = qobject_cast<TuijianCollectionViewCell*>(cellAt(home()->zhuijuCollectionView(), 0));
    // The first cell ends up showing the red screenshot in place of its poster.
    ASSERT_TRUE(waitUntil([&] { return colourOf(first->movieImg()->image()).rgb() == QColor(Qt::red).rgb(); }));
    auto* second = qobject_cast<TuijianCollectionViewCell*>(cellAt(home()->zhuijuCollectionView(), 1));
    // With neither address given, the second cell keeps the default movie picture.
    EXPECT_EQ(second->movieImg()->image().cacheKey(), Resources::image("default_movie").cacheKey());
}

} // namespace
