/*
 * Drives HotClipsTab against the fixture's fake back end. Each test builds the tab on a fresh page
 * and waits for its startup requests. It then checks which category is selected, the thumbnails on
 * each category page, the retry button and the signals the tab emits. Replies are set with peer.on
 * before the requests they answer, and peer.clearRequests empties what the later waits and
 * paramsTo look at.
 */
#include "FailedReplies.h"
#include "HomeFixture.h"
#include "HotClipsTab.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "lists/ScrollView.h"
#include "views/Button.h"
#include "views/View.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

namespace {

// The tab alone on a page of 667 by 327 (a 667 by 375 screen less the top bar): a category
// column of 120 points, category pages of 547 by 327; its requests go to the fake back end.
class HotClipsTabTest : public HomeFixture
{
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        // The category test takes its step of 375 / 50 = 7.5 points from the 375 here.
        setSetting("ScreenSize", "667x375");
        page = new View(QRectF(0, 0, 667, 327)); // goes with the test's other windows
    }
    void TearDown() override
    {
        // The tab is destroyed before the fixture tears down, so nothing it owns outlives the fake
        // back end.
        tab.reset();
        HomeFixture::TearDown();
    }
    HotClipsTab* build()
    {
        // Each call replaces any earlier tab. The lambda gives the value the tab sends as "mobile"
        // to /hotPointServlet.
        tab = std::make_unique<HotClipsTab>(page, 120, [] { return QStringLiteral("tab-user"); });
        return tab.get();
    }
    QList<int> selectedCategories() const
    {
        QList<int> categories;
        // Category buttons carry tags hotButtonTagBase + 0 to 5. The result lists the 1-based
        // categories whose button is selected, so a single selection gives a one-element list.
        for (int i = 0; i < 6; ++i)
            if (findByTag<Button>(tab->hotBtnScrollV(), HotClipsTab::hotButtonTagBase + i)->isSelected())
                categories.append(i + 1);
        return categories;
    }
    int shownOn(int category) const
    {
        int shown = 0;
        // Only direct children count, and a button counts as a thumbnail when its tag is at least
        // thumbnailTagBase; the bool adds 0 or 1.
        for (Button* button : tab->hotPage(category)->findChildren<Button*>(Qt::FindDirectChildrenOnly))
            shown += tag(button) >= HotClipsTab::thumbnailTagBase;
        return shown;
    }

    QPointer<View> page;
    std::unique_ptr<HotClipsTab> tab;
};

TEST_F(HotClipsTabTest, TheCategoryFollowsThePageOnlyWithinTheSixPages)
{
    // On a 375-point screen a point of offset is 50/375 of a step; 40 steps make a category.
    build();
    const double step = 375.0 / 50;
    // The cases match a category of trunc(steps / 40) + 1, used only when it lies in 1 to 6. 119
    // gives 2 + 1 = 3 and -39 gives 0 + 1 = 1. -40 gives 0 and 240 gives 7, so the selection stays
    // on 3.
    struct Case
    {
        double steps;
        int category; // 0: nothing changes
    } cases[] = {
        {-40, 0}, {-39, 1}, {39.5, 1}, {40, 2}, {119, 3}, {200, 6}, {239.5, 6}, {240, 0}, {1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // 37.5 points is 5 steps, category 1. The third button then selects category 3, which a
        // case that changes nothing must leave.
        tab->changeHotLeftView(float(5 * step)); // back to HOT first: "hot1", category 1
        tab->hotLeftAction(findByTag<Button>(tab->hotBtnScrollV(), HotClipsTab::hotButtonTagBase + 2));
        ASSERT_EQ(tab->hotRefreshTitle(), "hot3");
        tab->changeHotLeftView(float(c.steps * step));
        const int expected = c.category ? c.category : 3;
        EXPECT_EQ(selectedCategories(), QList<int>{expected});
        EXPECT_EQ(tab->hotRefreshTitle(), QStringLiteral("hot%1").arg(expected));
    }
}

TEST_F(HotClipsTabTest, TheRetryButtonStaysUntilACategoryDeliversClipsAndATapReportsItsClip)
{
    // Every category answers without clips: the pages stay empty and the retry button shows.
    build();
    ASSERT_TRUE(waitForRequests(apiPath("/hotVideoContentServlet"), 5));
    ASSERT_TRUE(waitForRequests(apiPath("/hotPointServlet")));
    EXPECT_EQ(paramsTo(apiPath("/hotPointServlet")).first(), (QMap<QString, QString>{{"mobile", "tab-user"}}));
    settle();
    EXPECT_TRUE(tab->networkTestBtn()->isVisibleTo(page));
    for (int category = 1; category <= 6; ++category)
        EXPECT_EQ(shownOn(category), 0) << category;

    // The retry asks for all six again; the 搞笑 clips come and the button goes.
    peer.on(apiPath("/hotVideoContentServlet"), [](const RecordedRequest& request) {
        if (paramsOf(request).value("columnid") == "1042")
            return Reply::json(QJsonObject{{"datas", hotRecords(4, "funny")}});
        return Reply::json(QJsonObject{});
    });
    peer.clearRequests();
    tap(tab->networkTestBtn());
    ASSERT_TRUE(waitForRequests(apiPath("/hotVideoContentServlet"), 5));
    ASSERT_TRUE(waitForRequests(apiPath("/hotPointServlet")));
    ASSERT_TRUE(waitUntil([&] { return shownOn(4) == 4; }));
    EXPECT_FALSE(tab->networkTestBtn()->isVisibleTo(page));

    // The outer optional records whether clipChosen fired at all and the inner one the id it
    // carried, so an emission without an id still counts.
    std::optional<std::optional<QString>> chosen;
    QObject::connect(tab.get(), &HotClipsTab::clipChosen, [&chosen](const std::optional<QString>& id) { chosen = id; });
    tap(findByTag<Button>(tab->hotPage(4), HotClipsTab::thumbnailTagBase + 2));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->value_or(""), "funny2");
}

TEST_F(HotClipsTabTest, AFailedRequestKeepsThePageAndTellsTheFailure)
{
    peer.on(apiPath("/hotVideoContentServlet"), [](const RecordedRequest& request) {
        if (paramsOf(request).value("columnid") == "1042")
            return Reply::json(QJsonObject{{"datas", hotRecords(4, "funny")}});
        return Reply::json(QJsonObject{});
    });
    build();
    QStringList told;
    QObject::connect(tab.get(), &HotClipsTab::message, [&told](const QString& text) { told.append(text); });
    ASSERT_TRUE(waitUntil([&] { return shownOn(4) == 4; }));
    settle();
    ASSERT_TRUE(told.isEmpty()) << "replies without clips are no failure";
    tab->hotLeftAction(findByTag<Button>(tab->hotBtnScrollV(), HotClipsTab::hotButtonTagBase + 3)); // 搞笑

    // Each kind of failure is tried while category 4 already holds four clips. The refresh tap
    // must ask for column 1042, bring exactly one message, and leave the clips, the button and
    // hotDataArr(4) as they were.
    for (const FailedReply& c : failedReplies()) {
        SCOPED_TRACE(c.name);
        told.clear();
        peer.on(apiPath("/hotVideoContentServlet"), c.reply);
        peer.clearRequests();
        tap(findByName<Button>(tab->hotPage(4), "hotRefresh"));
        ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
        EXPECT_EQ(told, QStringList{"请检查网络情况"});
        EXPECT_EQ(paramsTo(apiPath("/hotVideoContentServlet")).last().value("columnid"), "1042");
        EXPECT_EQ(shownOn(4), 4) << "the clips stay";
        EXPECT_TRUE(findByName<Button>(tab->hotPage(4), "hotRefresh")) << "and so does the refresh button";
        EXPECT_EQ(tab->hotDataArr(4).size(), 4);
    }

    // Before any clips came, a failure leaves the retry button where it is.
    peer.on(apiPath("/hotPointServlet"), Reply::dropped());
    peer.on(apiPath("/hotVideoContentServlet"), Reply::ofStatus(503));
    // The tab is rebuilt on a new page so it starts with no clips while every request fails. The
    // handler is connected after build and the wait expects six messages.
    tab.reset();
    page = new View(QRectF(0, 0, 667, 327));
    told.clear();
    build();
    QObject::connect(tab.get(), &HotClipsTab::message, [&told](const QString& text) { told.append(text); });
    ASSERT_TRUE(waitUntil([&] { return told.size() == 6; }));
    EXPECT_TRUE(tab->networkTestBtn()->isVisibleTo(page));
}

} // namespace
