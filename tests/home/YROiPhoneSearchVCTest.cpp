/*
 * Drives the search screen against a scripted peer server and checks both what it sends and what
 * it shows. SetUp points the app's API base at the peer and marks the network as wifi. Each test
 * registers replies for the search path, then taps a popular keyword or types and presses Return,
 * and waits for requests or for the visible state to change. The helpers result and resultsReply
 * build reply bodies, shown reduces the screen's three views to one label, and toasts collects the
 * text of every Toast child. Tests that loop over cases dismiss each screen and flush events
 * before starting the next.
 */
#include "YROiPhoneSearchVC.h"

#include "FailedReplies.h"
#include "HotSecondClassVC.h"
#include "MovieSecondClassVC.h"
#include "NonRecords.h"
#include "RecordLimit.h"
#include "TVSecondClassVC.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "WebScreenFixture.h"
#include "YROMinePlayRecordCollectionViewCell.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewFlowLayout.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/TextField.h"
#include "views/View.h"
#include "window/Toast.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {
const QString searchPath = QStringLiteral("/yarrovideo/1.1.2/searchVideo");

// A null cid leaves the "cid" key out entirely, while an empty one keeps the key with an empty
// value; the detail-page test relies on both forms.
QJsonObject result(const QString& cid, const QString& name, const QString& type)
{
    QJsonObject record{{"name", name}, {"videoType", type}, {"imgUrl", ""}, {"description", "d"}};
    if (!cid.isNull())
        record["cid"] = cid;
    return record;
}

// Wraps the records as videoData with status "0"; an empty list still gives a well-formed reply,
// just with no results.
Reply resultsReply(const QList<QJsonObject>& results)
{
    QJsonArray list;
    for (const QJsonObject& r : results)
        list.append(r);
    return Reply::json(QJsonObject{{"status", "0"}, {"videoData", list}});
}
}

class YROiPhoneSearchVCTest : public WebScreenTest
{
protected:
    void SetUp() override
    {
        WebScreenTest::SetUp();
        // The base URL already ends in the version path, so the screen's request lands on
        // searchPath; wifi lets searches go out unless a test overrides it.
        setSetting("ApiBaseUrl", peer.url("/yarrovideo/1.1.2"));
        setSetting("NetworkType", "wifi");
    }

    YROiPhoneSearchVC* open() { return present(new YROiPhoneSearchVC); }

    Button* keyword(YROiPhoneSearchVC* vc, int index)
    {
        // Popular keyword buttons carry the tag keywordTagBase plus their index, so index 4 is the
        // fifth entry of peopleSearchArr.
        return findByTag<Button>(vc->searchView(), YROiPhoneSearchVC::keywordTagBase + index);
    }

    // What the screen shows: "keywords", "results", "nothing" (or a mix when it is broken).
    static QString shown(YROiPhoneSearchVC* vc)
    {
        QStringList parts;
        if (vc->searchView()->isVisible())
            parts << "keywords";
        if (vc->searchRecordCollectionView()->isVisible())
            parts << "results";
        if (vc->searchRecordImg()->isVisible())
            parts << "nothing";
        // A single label means one view is visible; an empty string means none is.
        return parts.join("+");
    }

    static QStringList toasts(QWidget* vc)
    {
        QStringList texts;
        for (Toast* toast : vc->findChildren<Toast*>())
            texts << toast->text();
        return texts;
    }

    bool waitForSearches(int count)
    {
        // Counts every request recorded on the search path so far, so a fresh count needs
        // clearRequests first.
        return waitFor([&] { return peer.requestsTo(searchPath).size() >= count; });
    }

    // Sends the Search key in the field.
    static void pressSearch(YROiPhoneSearchVC* vc)
    {
        QTest::keyClick(vc->searchTF(), Qt::Key_Return);
    }
};

TEST_F(YROiPhoneSearchVCTest, KeywordsAreEscapedTwiceOnTheWay)
{
    struct Case
    {
        QString typed;
        QByteArray body;
    };
    // Each body is the typed value percent-encoded and then encoded again: "100%" becomes "100%25"
    // and then "100%2525", and a space becomes %20 and then %2520. "&" and "=" are escaped instead
    // of splitting the form.
    const QList<Case> cases{
        {"papi酱", "keywords=papi%25E9%2585%25B1"},
        {"a&b=c d", "keywords=a%2526b%253Dc%2520d"},
        {"100%", "keywords=100%2525"},
        {"  ", "keywords=%2520%2520"},
    };
    peer.on(searchPath, resultsReply({}));
    auto* vc = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Clearing first makes first() this case's request rather than the previous one's.
        peer.clearRequests();
        vc->searchTF()->setFocus();
        // Emptying the field before typing keeps the previous case's text out of this one.
        vc->searchTF()->setText(QString());
        typeText(vc->searchTF(), c.typed);
        EXPECT_EQ(vc->searchText(), c.typed);
        pressSearch(vc);
        ASSERT_TRUE(waitForSearches(1));
        const RecordedRequest request = peer.requestsTo(searchPath).first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, c.body);
    }
}

TEST_F(YROiPhoneSearchVCTest, APopularKeywordGoesIntoTheFieldAndIsSearched)
{
    peer.on(searchPath, resultsReply({result("m1", "美人鱼", "02")}));
    auto* vc = open();
    // The five popular keywords are fixed, and index 4 is the last of them.
    EXPECT_EQ(vc->peopleSearchArr(), QStringList({"美人鱼", "西游记", "欢乐颂", "我是歌手", "papi酱"}));
    EXPECT_EQ(shown(vc), "keywords");
    tap(keyword(vc, 4));
    EXPECT_EQ(vc->searchTF()->text(), "papi酱");
    EXPECT_EQ(vc->searchText(), "papi酱");
    ASSERT_TRUE(waitForSearches(1));
    EXPECT_EQ(peer.requestsTo(searchPath).first().body, "keywords=papi%25E9%2585%25B1");
    ASSERT_TRUE(waitFor([&] { return shown(vc) == "results"; }));
}

TEST_F(YROiPhoneSearchVCTest, WithoutNetworkNothingIsSent)
{
    setSetting("NetworkType", "none");
    auto* vc = open();
    // Without network, the tap shows the toast and does not even fill the field.
    tap(keyword(vc, 0));
    EXPECT_EQ(vc->searchTF()->text(), "");
    EXPECT_EQ(toasts(vc), QStringList{"请检查网络情况"});

    typeText(vc->searchTF(), "西游记");
    pressSearch(vc);
    // The typed search adds a second toast rather than replacing the first.
    EXPECT_EQ(toasts(vc).count("请检查网络情况"), 2);
    // Events are flushed so that any queued request would be recorded before the emptiness check.
    flushEvents();
    EXPECT_TRUE(peer.requestsTo(searchPath).isEmpty());
}

TEST_F(YROiPhoneSearchVCTest, TheSearchKeyNeedsTheKeywordAndTheField)
{
    auto* vc = open();
    peer.on(searchPath, resultsReply({}));

    // The key does nothing while the field is empty.
    vc->searchTF()->setFocus();
    pressSearch(vc);
    EXPECT_TRUE(toasts(vc).isEmpty());

    // Text put there by the program is not a keyword yet.
    vc->searchTF()->setText("欢乐颂");
    pressSearch(vc);
    // The text is in the field but was never typed, so the screen's keyword is still empty and
    // Return is refused.
    EXPECT_EQ(toasts(vc), QStringList{"输入不能为空..."});
    EXPECT_FALSE(vc->searchTF()->isFirstResponder()) << "the key ends the editing";

    // Cancel empties the field but keeps the keyword; typing records it anew.
    QTest::keyClicks(vc->searchTF(), "1");
    // Typing appends to the field, and the keyword becomes the whole field text.
    EXPECT_EQ(vc->searchText(), "欢乐颂1");
    tap(findByName<Button>(vc, "cancelButton"));
    EXPECT_EQ(vc->searchTF()->text(), "");
    EXPECT_EQ(vc->searchText(), "欢乐颂1");
    // The empty field holds the kept keyword back from a Return.
    vc->textFieldShouldReturn(vc->searchTF());
    // Calling the delegate directly counts as a second refusal, even though a keyword is kept.
    EXPECT_EQ(toasts(vc).count("输入不能为空..."), 2);
    QTest::keyClicks(vc->searchTF(), "x");
    pressSearch(vc);
    ASSERT_TRUE(waitForSearches(1));
    EXPECT_EQ(peer.requestsTo(searchPath).first().body, "keywords=x");
    // Only the typed x was sent; none of the earlier presses reached the server.
    EXPECT_EQ(peer.requestsTo(searchPath).size(), 1);
}

TEST_F(YROiPhoneSearchVCTest, RepliesSetWhatTheScreenShows)
{
    struct Case
    {
        const char* name;
        Reply reply;
        QString after;
        QString afterCancel;
    };
    const Reply two = resultsReply({result("s1", "西游记", "01"), result("m1", "大话西游", "02")});
    // Each reply without a usable list ends in the empty-state image, and cancelling from it
    // returns to the keywords. Real results survive a cancel.
    const QList<Case> cases{
        {"results", two, "results", "results"},
        {"an empty list", Reply::json(QJsonObject{{"videoData", QJsonArray()}}), "nothing", "keywords"},
        {"no list", Reply::json(QJsonObject{}), "nothing", "keywords"},
        {"a list that is not one", Reply::json(QJsonObject{{"videoData", "x"}}), "nothing", "keywords"},
        {"a list of no records", Reply::json(QJsonObject{{"status", 0}, {"videoData", nonRecords()}}), "nothing",
         "keywords"},
        {"a null list", Reply::json(QByteArray(R"({"videoData": null})")), "nothing", "keywords"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.on(searchPath, c.reply);
        // A fresh screen per case keeps one case's results from deciding the next.
        auto* vc = open();
        tap(keyword(vc, 1));
        // Waiting for the keywords to leave covers either outcome without assuming which one
        // comes.
        ASSERT_TRUE(waitFor([&] { return shown(vc) != "keywords"; }));
        EXPECT_EQ(shown(vc), c.after);
        EXPECT_TRUE(toasts(vc).isEmpty());
        tap(findByName<Button>(vc, "cancelButton"));
        EXPECT_EQ(shown(vc), c.afterCancel);
        vc->dismissViewController(false);
        flushEvents();
    }
}

TEST_F(YROiPhoneSearchVCTest, AFailedSearchTellsTheFailureInsteadOfNoResults)
{
    // Each failed reply is run on a fresh screen in two rounds: once before any results and once
    // after them.
    for (const FailedReply& c : failedReplies(R"({"videoData": []})")) {
        SCOPED_TRACE(c.name);
        // Before any results the keywords stay.
        peer.on(searchPath, c.reply);
        auto* vc = open();
        tap(keyword(vc, 1));
        ASSERT_TRUE(waitFor([&] { return !toasts(vc).isEmpty(); }));
        EXPECT_EQ(toasts(vc), QStringList{"请检查网络情况"});
        EXPECT_EQ(shown(vc), "keywords");
        EXPECT_EQ(vc->searchTF()->text(), "西游记") << "the keyword stays for another try";

        // After results, a failed search keeps them.
        peer.on(searchPath, resultsReply({result("s1", "西游记", "01")}));
        tap(keyword(vc, 1));
        ASSERT_TRUE(waitFor([&] { return shown(vc) == "results"; }));
        peer.on(searchPath, c.reply);
        // Calling the request method directly searches without touching the field, so the earlier
        // keyword stays where it is.
        vc->searchVideoNetworkRequestWithKeywords("欢乐颂");
        // Toasts from both failures are counted, so reaching two means the second failure has been
        // handled.
        ASSERT_TRUE(waitFor([&] { return toasts(vc).size() == 2; }));
        EXPECT_EQ(shown(vc), "results");
        // The grid still holds the single earlier result.
        EXPECT_EQ(vc->searchRecordCollectionView()->numberOfItemsInSection(0), 1);
        vc->dismissViewController(false);
        flushEvents();
    }
}

TEST_F(YROiPhoneSearchVCTest, ResultsFillTheGridAndALaterEmptyReplyClearsThem)
{
    // The first search gets three results and the second gets an empty list.
    peer.onSequence(searchPath, {resultsReply({result("s1", "西游记", "01"), result("m1", "大话西游", "02"),
                                               result("h1", "花絮", "03")}),
                                 resultsReply({})});
    auto* vc = open();
    tap(keyword(vc, 1));
    ASSERT_TRUE(waitFor([&] { return shown(vc) == "results"; }));
    CollectionView* grid = vc->searchRecordCollectionView();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 3);
    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        // A cell is fetched for each of the three indexes; the captions must follow reply order.
        auto* cell = qobject_cast<YROMinePlayRecordCollectionViewCell*>(grid->cellForItemAtIndexPath(IndexPath(i, 0)));
        ASSERT_TRUE(cell);
        captions << cell->movieName()->text();
    }
    EXPECT_EQ(captions, QStringList({"西游记", "大话西游", "花絮"}));

    tap(keyword(vc, 2));
    ASSERT_TRUE(waitFor([&] { return shown(vc) == "nothing"; }));
    // The empty reply clears the stored results, not just the visible grid.
    EXPECT_TRUE(vc->searchResultArr().isEmpty());
    tap(findByName<Button>(vc, "cancelButton"));
    EXPECT_EQ(shown(vc), "keywords");
}

TEST_F(YROiPhoneSearchVCTest, AReplyOf200000ResultsShowsTheFirstOnesAUserPagesThrough)
{
    QJsonArray many;
    // Records carry only an integer name, which is enough to check which ones are kept and in what
    // order.
    for (int i = 0; i < 200000; ++i)
        many.append(QJsonObject{{"name", i}});
    peer.on(searchPath, Reply::json(QJsonObject{{"videoData", many}}));
    auto* vc = open();
    tap(keyword(vc, 1));
    ASSERT_TRUE(waitFor([&] { return shown(vc) == "results"; }));
    EXPECT_EQ(vc->searchResultArr().size(), RecordLimit::perList);
    EXPECT_EQ(vc->searchRecordCollectionView()->numberOfItemsInSection(0), RecordLimit::perList);
    // The last kept record is number perList − 1, so the screen keeps the first perList records in
    // reply order and turns the integer name into text.
    EXPECT_EQ(vc->searchResultArr().last().TuijianName, QString::number(RecordLimit::perList - 1));
}

// Two searches in quick succession, the first one answered last: only the second one's results
// show, before and after the first reply arrives.
TEST_F(YROiPhoneSearchVCTest, OnlyTheNewestSearchIsShown)
{
    // Only the first keyword's escaped body matches, so only its reply is delayed by 1500 ms and
    // arrives after the second search has been answered.
    peer.on(searchPath, [](const RecordedRequest& request) {
        if (request.body.contains("%25E7%25BE%258E")) // 美人鱼, answered late
            return resultsReply({result("old", "美人鱼", "02")}).withDelay(1500);
        return resultsReply({result("new1", "西游记", "01"), result("new2", "西游记2", "01")});
    });
    auto* vc = open();
    tap(keyword(vc, 0));
    tap(keyword(vc, 1));
    ASSERT_TRUE(waitForSearches(2));
    ASSERT_TRUE(waitFor([&] { return vc->searchResultArr().size() == 2; }));
    flushEvents();
    // The late reply has arrived by now; it changes nothing.
    waitUntil([] { return false; }, 2500);
    ASSERT_EQ(vc->searchResultArr().size(), 2);
    EXPECT_EQ(vc->searchResultArr().first().TuijianCId, "new1");
    EXPECT_EQ(shown(vc), "results");
}

TEST_F(YROiPhoneSearchVCTest, AResultOpensItsDetailPageByContentType)
{
    // Six results cover the three known types, the unknown type 04, a record with no cid key and
    // one with an empty cid.
    peer.on(searchPath, resultsReply({result("s1", "a", "01"), result("m1", "b", "02"), result("h1", "c", "03"),
                                      result("x1", "d", "04"), result(QString(), "e", "02"),
                                      result("", "f", "01")}));
    struct Case
    {
        int index;
        const char* screen; // null: nothing opens
        const char* contentId;
        const char* backTpye;
    };
    // Series pages get backTpye 追剧 and movie pages get 大片, while the third type has no backTpye to
    // check. An unknown type, or a missing or empty cid, opens nothing.
    const QList<Case> cases{
        {0, "TVSecondClassVC", "s1", "追剧"}, {1, "MovieSecondClassVC", "m1", "大片"},
        {2, "HotSecondClassVC", "h1", ""},     {3, nullptr, "", ""},
        {4, nullptr, "", ""},                  {5, nullptr, "", ""},
    };
    auto* vc = open();
    tap(keyword(vc, 3));
    ASSERT_TRUE(waitFor([&] { return vc->searchResultArr().size() == 6; }));
    CollectionView* grid = vc->searchRecordCollectionView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Scrolling first makes sure the cell exists before it is fetched and tapped.
        grid->scrollToItem(IndexPath(c.index, 0), CollectionView::ScrollPosition::Top, false);
        CollectionViewCell* cell = grid->cellForItemAtIndexPath(IndexPath(c.index, 0));
        ASSERT_TRUE(cell);
        tap(cell);
        flushEvents();
        ViewController* page = vc->presentedViewController();
        if (!c.screen) {
            EXPECT_EQ(page, nullptr);
            continue;
        }
        ASSERT_TRUE(page);
        EXPECT_EQ(page->objectName(), c.screen);
        if (auto* series = qobject_cast<TVSecondClassVC*>(page)) {
            EXPECT_EQ(series->contentId(), c.contentId);
            EXPECT_EQ(series->backTpye(), c.backTpye);
        } else if (auto* movie = qobject_cast<MovieSecondClassVC*>(page)) {
            EXPECT_EQ(movie->contentId(), c.contentId);
            EXPECT_EQ(movie->backTpye(), c.backTpye);
        } else if (auto* clip = qobject_cast<HotSecondClassVC*>(page)) {
            EXPECT_EQ(clip->contentId(), c.contentId);
        }
        // Each page is closed so that the next tap is checked against an empty
        // presentedViewController.
        page->dismissViewController(false);
        flushEvents();
    }
}

TEST_F(YROiPhoneSearchVCTest, TheGridHasFourCentredColumns)
{
    struct Case
    {
        QString size;
        QSizeF item;
        double side;
    };
    // The side inset is (width − 4 × item width − 15) / 2. At 568 wide that is 568 − 383.4 − 15 =
    // 169.6, halved to 84.8; at 480 it is 81.6, halved to 40.8.
    for (const Case& c : {Case{"568x320", QSizeF(95.85, 135), 84.8}, Case{"480x320", QSizeF(95.85, 135), 40.8},
                          Case{"667x375", QSizeF(115.375, 162.5), (667 - 4 * 115.375 - 15) / 2}}) {
        SCOPED_TRACE(c.size.toStdString());
        setSetting("ScreenSize", c.size);
        auto* vc = open();
        auto* layout = static_cast<CollectionViewFlowLayout*>(vc->searchRecordCollectionView()->collectionViewLayout());
        EXPECT_NEAR(layout->itemSize().width(), c.item.width(), 1e-9);
        EXPECT_NEAR(layout->itemSize().height(), c.item.height(), 1e-9);
        EXPECT_NEAR(layout->sectionInset().left(), c.side, 1e-9);
        EXPECT_NEAR(layout->sectionInset().right(), c.side, 1e-9);
        const double width = c.size.section('x', 0, 0).toDouble();
        // Keyword buttons are spaced by b = (width − 210) / 5, and the fifth one starts at 65 + 4
        // × (b + 20). At 568 wide, b is 71.6 and x rounds from 431.4 to 431.
        const double b = (width - 210) / 5;
        QWidget* last = keyword(vc, 4);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->geometry().x(), qRound(65 + 4 * (b + 20)));
        vc->dismissViewController(false);
        flushEvents();
    }
}

TEST_F(YROiPhoneSearchVCTest, TheClearButtonEndsTheEditing)
{
    auto* vc = open();
    vc->searchTF()->setFocus();
    QTest::keyClicks(vc->searchTF(), "abc");
    ASSERT_TRUE(vc->searchTF()->isFirstResponder());
    // The field's clear button is found as its QToolButton child and tapped the way a user would.
    auto* clear = vc->searchTF()->findChild<QToolButton*>();
    ASSERT_TRUE(clear);
    tap(clear);
    flushEvents();
    EXPECT_EQ(vc->searchTF()->text(), "");
    EXPECT_FALSE(vc->searchTF()->isFirstResponder());
}

// The field takes the keyboard as the screen opens: keys typed at once, while the screen still
// slides in, and an input method's commit land in it, as the window delivers them to whatever
// holds its focus; Search then searches them. Back from a result's page, the keyboard stays where
// the user left it.
TEST_F(YROiPhoneSearchVCTest, WhatIsTypedAsTheScreenOpensGoesIntoTheField)
{
    peer.on(searchPath, resultsReply({result("c1", "剧", "01")}));
    // The window is in use (active) when the user opens the search, as from the home screen.
    QWindow* keys = window()->windowHandle();
    ASSERT_TRUE(keys);
    keys->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keys));
    auto* vc = new YROiPhoneSearchVC;
    // The screen is presented with animation, so the keys below arrive while the transition is
    // still running.
    root->presentViewController(vc, true);  // as the home screen opens it
    flushEvents();
    QTest::keyClick(keys, Qt::Key_P);
    QTest::keyClick(keys, Qt::Key_A);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("好"));
    ASSERT_TRUE(keys->focusObject());
    // The commit goes to whatever holds the window's focus, so it reaches the field only if the
    // field already took the focus.
    QCoreApplication::sendEvent(keys->focusObject(), &commit);
    EXPECT_EQ(vc->searchTF()->text(), "pa好");
    EXPECT_TRUE(vc->searchTF()->isFirstResponder());

    // The transition is run to its end before Return is pressed.
    advance(ViewController::transitionMs);
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(waitForSearches(1));
    EXPECT_EQ(peer.requestsTo(searchPath).first().body, "keywords=pa%25E5%25A5%25BD");
    ASSERT_TRUE(waitFor([&] { return shown(vc) == "results"; }));
    EXPECT_FALSE(vc->searchTF()->isFirstResponder());

    // A result's page and back: the field is left as it was, without the keyboard.
    vc->didSelectItemAtIndexPath(vc->searchRecordCollectionView(), IndexPath(0, 0));
    ViewController* page = vc->presentedViewController();
    ASSERT_TRUE(page);
    page->dismissViewController(false);
    flushEvents();
    EXPECT_FALSE(vc->searchTF()->isFirstResponder());
}
