/*
 * Exercises the personal-centre screen YROiPhoneMineVC end to end, through a fixture that logs a
 * user in, serves canned replies per endpoint path and records the requests sent with their
 * parameters. Each test opens a fresh centre as the window root with open(), which waits for its
 * profile request. It then drives the centre with taps, key clicks and clock advances. Checks
 * cover labels, geometry, stored user defaults, toasts, the clipboard and the requests sent.
 * Tables of cases run in loops under SCOPED_TRACE, most of them reopening the centre for each
 * case. The groups run in order: header and menu, play records, the invitation code and sharing,
 * feedback, settings, about, and logout.
 */
#include "AccountFixture.h"

#include "AccountKeys.h"
#include "FailedReplies.h"
#include "HotSecondClassVC.h"
#include "JYMaskView.h"
#include "MinePanelMetrics.h"
#include "MovieSecondClassVC.h"
#include "NonRecords.h"
#include "RecordLimit.h"
#include "ShareTargets.h"
#include "TVSecondClassVC.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "UICopyLabel.h"
#include "YROMineLeftCell.h"
#include "YROMinePlayRecordCollectionViewCell.h"
#include "YROiPhoneEditUserIfoVC.h"
#include "YROiPhoneMineVC.h"
#include "YROiPhoneNewLoginVC.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewFlowLayout.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "network/RemoteImageLoader.h"
#include "network/SocialShare.h"
#include "network/UrlOpener.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/TextView.h"
#include "views/ViewTag.h"
#include "window/AlertView.h"
#include "window/Window.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTest>

#include <cstring>
#include <filesystem>

namespace {

// Builds one play-record object with a fixed image address. Passing QJsonValue::Undefined as type
// leaves the videoType key out altogether, which the "no code" case relies on. Any other value,
// null included, is stored under videoType.
QJsonObject record(const QString& cid, const QString& name, const QJsonValue& type)
{
    QJsonObject r{{"cid", cid}, {"name", name}, {"imgUrl", "http://127.0.0.1:1/p.jpg"}};
    if (!type.isUndefined())
        r.insert("videoType", type);
    return r;
}

class YROiPhoneMineVCTest : public AccountFixture
{
protected:
    // Every test starts logged in. Both requests the centre sends on opening get an empty JSON
    // object by default, so tests that do not care about them still get an answer.
    void SetUp() override
    {
        AccountFixture::SetUp();
        logIn();
        reply("/gainUserPlayRecords", Reply::json(QJsonObject()));
        reply("/gainUserInfo", Reply::json(QJsonObject()));
    }

    // A new personal centre as the window's root, its first two answers handled.
    YROiPhoneMineVC* open()
    {
        // Requests are cleared first, so waitForRequests, requestsTo and lastParams see only what
        // this centre sends.
        peer.clearRequests();
        centre = showRoot(new YROiPhoneMineVC);
        EXPECT_TRUE(waitForRequests("/gainUserInfo"));
        return centre;
    }

    UserDefaults& defaults() { return UserDefaults::standard(); }
    // Keeps the panels that are not hidden, in the order panels() gives them. The menu test
    // compares this with a one-element list to prove exactly one panel shows.
    QList<QWidget*> visiblePanels() const
    {
        QList<QWidget*> shown;
        for (QWidget* panel : centre->panels())
            if (!panel->isHidden())
                shown.append(panel);
        return shown;
    }

    // A QPointer, so it reads as null once the centre is destroyed; the pop-up and logout tests
    // check that.
    QPointer<YROiPhoneMineVC> centre;
};

TEST_F(YROiPhoneMineVCTest, TheHeaderFollowsTheProfileReply)
{
    // Each case pairs a profile reply with the label text, the label width and the dictionary
    // expected under AccountKeys::userInfo afterwards.
    struct Case
    {
        const char* name;
        QJsonObject userInfo;
        QString label;
        std::optional<double> width;  // none: the measured width decides
        QVariantMap stored;
    };
    const QString phone = "13800000000";
    // A name that is absent, undecodable, empty or equal to the phone number falls back to the
    // phone, with the fixed width 110. The stored copy keeps the nickname as sent and turns a null
    // nickname into an empty string. It drops other nulls, whether at the top level or nested in
    // objects and arrays.
    const Case cases[] = {
        {"no nickname", {{"nickName", QJsonValue::Null}, {"phone", phone}, {"userHeadPhoto", QJsonValue::Null}},
         phone, 110, {{"nickName", ""}, {"phone", phone}}},
        {"nickname escaped twice", {{"nickName", "%25E5%25B0%258F%25E6%2598%258E"}, {"phone", phone}, {"sex", 1}},
         "小明", std::nullopt, {{"nickName", "%25E5%25B0%258F%25E6%2598%258E"}, {"phone", phone}, {"sex", 1}}},
        {"escapes that are not UTF-8", {{"nickName", "%25FF%25FE"}, {"phone", phone}}, phone, 110,
         {{"nickName", "%25FF%25FE"}, {"phone", phone}}},
        {"nickname decoding to nothing", {{"nickName", ""}, {"phone", phone}}, phone, 110,
         {{"nickName", ""}, {"phone", phone}}},
        {"nickname that is the number", {{"nickName", phone}, {"phone", phone}}, phone, 110,
         {{"nickName", phone}, {"phone", phone}}},
        {"nulls deep inside",
         {{"nickName", "Li"}, {"phone", phone}, {"extra", QJsonObject{{"a", QJsonValue::Null}, {"b", 2}}},
          {"list", QJsonArray{1, QJsonValue::Null}}},
         "Li", std::nullopt,
         {{"nickName", "Li"}, {"phone", phone}, {"extra", QVariantMap{{"b", 2}}}, {"list", QVariantList{1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the stored profile first makes the last check see only what this case's reply
        // wrote.
        defaults().remove(AccountKeys::userInfo);
        reply("/gainUserInfo", Reply::json(QJsonObject{{"status", 0}, {"userInfo", c.userInfo}}));
        open();
        EXPECT_EQ(centre->userNameLb()->text(), c.label);
        const double w = centre->userNameLb()->frame().width();
        // With a measured width only a range is pinned, since the font decides the exact value.
        if (c.width)
            EXPECT_EQ(w, *c.width);
        else
            EXPECT_TRUE(w > 5 && w <= 80) << w;
        // The head button sits left of the name and grows with it. For w = 110 it starts at 667 −
        // 110 − 40 = 517 and is 140 wide, ending at 657.
        EXPECT_EQ(centre->userHeadBtn()->geometry(), QRectF(667 - w - 40, 0, w + 30, 44).toRect());
        EXPECT_EQ(defaults().dictionary(AccountKeys::userInfo), c.stored);
    }
}

// The title stands over the back button on the screen, so the button's 80 points do not cut it;
// its part over the button still takes the button's taps.
TEST_F(YROiPhoneMineVCTest, TheTitleShowsWhole)
{
    // Four screen sizes; the title's frame and the back button's geometry must be the same on
    // each.
    for (const char* screen : {"480x320", "568x320", "667x375", "736x414"}) {
        SCOPED_TRACE(screen);
        setScreenSize(screen);
        open();
        auto* title = findByName<Label>(centre, "titleLabel");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), "个人中心");
        EXPECT_EQ(title->frame(), QRectF(50, 12, 100, 20));
        EXPECT_TRUE(showsWholeText(title));
        auto* back = findByName<Button>(centre, "backButton");
        EXPECT_EQ(back->geometry(), QRect(0, 0, 80, 44));
        // (60, 22) lies where the title's 50–150 span overlaps the button's 0–80, so the hit must
        // land on the button or one of its children.
        QWidget* hit = centre->childAt(60, 22);
        EXPECT_TRUE(hit == back || back->isAncestorOf(hit));
    }
}

TEST_F(YROiPhoneMineVCTest, TheNameWidthRule)
{
    // The four checks pin the rule. A measured width up to 80 gets 5 added: 40 gives 45 and 80
    // gives 85. Anything above 80 is capped at 80, so 80.5 gives 80. A name equal to the phone
    // number gets 110 whatever its measure.
    EXPECT_EQ(YROiPhoneMineVC::userNameWidth("abc", "138", 40), 45);
    EXPECT_EQ(YROiPhoneMineVC::userNameWidth("abc", "138", 80), 85);
    EXPECT_EQ(YROiPhoneMineVC::userNameWidth("abc", "138", 80.5), 80);
    EXPECT_EQ(YROiPhoneMineVC::userNameWidth("138", "138", 20), 110);
}

TEST_F(YROiPhoneMineVCTest, NoProfileLeavesTheHeaderAndTheRecord)
{
    // A stored profile and a keep code are set before opening. The keep code must appear in the
    // profile request's parameters, and the stored profile must survive every reply below.
    defaults().setValue(AccountKeys::userInfo, QVariantMap{{"phone", "old"}});
    defaults().setString(AccountKeys::keepCode, "INV-1");
    // An empty object, a dropped connection, a bare status, a null userInfo and an empty userInfo
    // each count as no profile.
    const Reply answers[] = {Reply::json(QJsonObject()), Reply::dropped(), status(0),
                             Reply::json(QJsonObject{{"status", 0}, {"userInfo", QJsonValue::Null}}),
                             Reply::json(QJsonObject{{"status", 0}, {"userInfo", QJsonObject()}})};
    for (const Reply& answer : answers) {
        reply("/gainUserInfo", answer);
        open();
        settle();
        EXPECT_EQ(lastParams("/gainUserInfo"), QString("userId=u1;mobile=13800000000;invitationCode=INV-1"));
        EXPECT_EQ(centre->userNameLb()->text(), "");
        // With no name the head button takes 40 points ending 10 from the right edge: 617 to 657.
        EXPECT_EQ(centre->userHeadBtn()->geometry(), QRect(667 - 50, 0, 40, 44));
        EXPECT_EQ(defaults().dictionary(AccountKeys::userInfo), (QVariantMap{{"phone", "old"}}));
    }
}

TEST_F(YROiPhoneMineVCTest, TheMenuShowsOnePanelAtATime)
{
    open();
    TableView* menu = centre->leftTableView();
    // Seven rows. On opening, row 0 is selected and the play-record panel alone is shown.
    ASSERT_EQ(menu->numberOfRowsInSection(0), 7);
    EXPECT_EQ(menu->indexPathForSelectedRow(), IndexPath::forRow(0, 0));
    EXPECT_EQ(visiblePanels(), QList<QWidget*>{centre->playRecordView()});
    auto* cell = qobject_cast<YROMineLeftCell*>(menu->cellForRowAtIndexPath(IndexPath::forRow(4, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLb()->text(), "用户反馈");
    // Repeating row 6 checks that tapping the current row keeps its panel. Ending on 0 then 2
    // checks a return to the first panel. Each row's index is also its panel's index in panels().
    for (int row : {4, 6, 6, 0, 2}) {
        TableViewCell* rowCell = menu->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
        ASSERT_TRUE(rowCell);
        tap(rowCell);
        EXPECT_EQ(visiblePanels(), QList<QWidget*>{centre->panels().at(row)}) << row;
    }
    // Showing the records again asks for nothing.
    EXPECT_EQ(requestsTo("/gainUserPlayRecords").size(), 1);
}

TEST_F(YROiPhoneMineVCTest, PlayRecordsFillTheGrid)
{
    struct Case
    {
        const char* name;
        Reply answer;
        int items;
        QStringList firstNames; // of the first cells, in the grid's order
    };
    // This reply carries status 1 while the others use 0; the grid is filled from videoDatas
    // either way.
    const QJsonArray three{record("c1", "甲", "01"), record("c2", "乙", "02"), record("c3", "丙", "03")};
    // As many records as a reply under the reply limit can list: the grid keeps the first ones.
    QJsonArray many;
    // Records with only a numeric name, which the cells show as the texts "0", "1" and so on.
    for (int i = 0; i < 200000; ++i)
        many.append(QJsonObject{{"name", i}});
    const Case cases[] = {
        {"three records, in the order sent", Reply::json(QJsonObject{{"status", 1}, {"videoDatas", three}}), 3,
         {"甲", "乙", "丙"}},
        {"empty list", status(0, {{"videoDatas", QJsonArray()}}), 0, {}},
        {"no list", status(0), 0, {}},
        {"null list", status(0, {{"videoDatas", QJsonValue::Null}}), 0, {}},
        {"list of no records", status(0, {{"videoDatas", nonRecords()}}), 0, {}},
        {"200,000 records", status(0, {{"videoDatas", many}}), int(RecordLimit::perList), {"0", "1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply("/gainUserPlayRecords", c.answer);
        open();
        waitForRequests("/gainUserPlayRecords");
        if (c.items > 0) {
            // The large reply can take long to handle, hence the 60-second wait. It runs only when
            // records are expected, since an empty list never becomes non-empty.
            ASSERT_TRUE(waitUntil([&] { return !centre->playRecordDataArr().isEmpty(); }, 60000)) << "the reply came";
        }
        settle();
        EXPECT_EQ(lastParams("/gainUserPlayRecords"), QString("userId=u1"));
        EXPECT_EQ(centre->playRecordDataArr().size(), c.items);
        EXPECT_EQ(centre->playRecordCollectionView()->numberOfItemsInSection(0), c.items);
        // The no-records image shows exactly when the list is empty.
        EXPECT_EQ(centre->haveNotplayRecordImg()->isHidden(), c.items > 0);
        if (c.items == 0) {
            // Centred in a 547 by 331 area: 273.5 − 75 = 198.5 and 165.5 − 75 = 90.5, for a
            // 150-point square.
            EXPECT_EQ(centre->haveNotplayRecordImg()->frame(), QRectF(547 / 2.0 - 75, 331 / 2.0 - 75, 150, 150));
            continue;
        }
        QStringList shown;
        centre->playRecordCollectionView()->layoutIfNeeded();
        for (int i = 0; i < c.firstNames.size(); ++i) {
            auto* cell = qobject_cast<YROMinePlayRecordCollectionViewCell*>(
                centre->playRecordCollectionView()->cellForItemAtIndexPath(IndexPath::forItem(i, 0)));
            ASSERT_TRUE(cell) << i;
            shown.append(cell->movieName()->text());
        }
        EXPECT_EQ(shown, c.firstNames);
    }
}

TEST_F(YROiPhoneMineVCTest, AFailedPlayRecordsRequestIsToldNotShownAsNoRecords)
{
    // Each named failing reply, built around the given well-formed body, must end in the network
    // toast. The empty-state image stays hidden, so a failure is never shown as an empty history.
    for (const FailedReply& c : failedReplies(R"({"status": 0, "videoDatas": []})")) {
        SCOPED_TRACE(c.name);
        reply("/gainUserPlayRecords", c.reply);
        open();
        ASSERT_TRUE(waitUntil([&] { return !toasts(centre).isEmpty(); }));
        EXPECT_EQ(toasts(centre), QStringList{"请检查网络情况"});
        EXPECT_TRUE(centre->haveNotplayRecordImg()->isHidden());
        EXPECT_EQ(centre->playRecordCollectionView()->numberOfItemsInSection(0), 0);
    }
}

TEST_F(YROiPhoneMineVCTest, TheGridFitsFourColumns)
{
    setSetting("ScreenSize", "568x320");
    const QJsonArray nine{record("1", "a", "01"), record("2", "b", "01"), record("3", "c", "01"),
                          record("4", "d", "01"), record("5", "e", "01"), record("6", "f", "01"),
                          record("7", "g", "01"), record("8", "h", "01"), record("9", "i", "01")};
    reply("/gainUserPlayRecords", status(0, {{"videoDatas", nine}}));
    open();
    waitForRequests("/gainUserPlayRecords");
    CollectionView* grid = centre->playRecordCollectionView();
    auto* layout = static_cast<CollectionViewFlowLayout*>(grid->collectionViewLayout());
    // Four items of 96.205 fit on a line at this width, with a left inset of 24.09.
    EXPECT_NEAR(layout->itemSize().width(), 96.205, 1e-9);
    EXPECT_EQ(layout->itemSize().height(), 135.5);
    EXPECT_NEAR(layout->sectionInset().left(), 24.09, 1e-9);
    // The fifth item starts the second line at the left inset. Its y is the first line's top at 5,
    // plus one item height, plus a 5-point gap: 145.5.
    const auto fifth = grid->layoutAttributesForItemAtIndexPath(IndexPath::forItem(4, 0));
    ASSERT_TRUE(fifth);
    EXPECT_NEAR(fifth->frame.x(), 24.09, 1e-6);
    EXPECT_NEAR(fifth->frame.y(), 5 + 135.5 + 5, 1e-6);
    // The third line lies below the panel.
    EXPECT_GT(grid->layoutAttributesForItemAtIndexPath(IndexPath::forItem(8, 0))->frame.y(), 276);
}

TEST_F(YROiPhoneMineVCTest, ARecordOpensItsPage)
{
    struct Case
    {
        const char* name;
        QJsonObject record;
        const char* page;  // class name, or null for nothing
        QString backTpye;
    };
    // Codes 01, 02 and 03 open the series, movie and clip pages with the record's cid. An unknown
    // code, a missing videoType or a missing cid opens nothing.
    const Case cases[] = {
        {"series", record("s1", "剧", "01"), "TVSecondClassVC", "追剧"},
        {"movie", record("m1", "片", "02"), "MovieSecondClassVC", "大片"},
        {"hot clip", record("h1", "段", "03"), "HotSecondClassVC", ""},
        {"other code", record("x1", "?", "99"), nullptr, ""},
        {"no code", record("x2", "?", QJsonValue::Undefined), nullptr, ""},
        {"no content id", QJsonObject{{"name", "?"}, {"videoType", "02"}}, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply("/gainUserPlayRecords", status(0, {{"videoDatas", QJsonArray{c.record}}}));
        open();
        waitForRequests("/gainUserPlayRecords");
        CollectionViewCell* cell = centre->playRecordCollectionView()->cellForItemAtIndexPath(IndexPath::forItem(0, 0));
        ASSERT_TRUE(cell);
        tap(cell);
        ViewController* page = centre->presentedViewController();
        if (!c.page) {
            EXPECT_FALSE(page);
            continue;
        }
        ASSERT_TRUE(page);
        EXPECT_STREQ(page->metaObject()->className(), c.page);
        const QString id = c.record.value("cid").toString();
        // Each page type is checked through its own cast; no back type is compared for the clip
        // page.
        if (auto* tv = qobject_cast<TVSecondClassVC*>(page)) {
            EXPECT_EQ(tv->contentId(), id);
            EXPECT_EQ(tv->backTpye(), c.backTpye);
        } else if (auto* movie = qobject_cast<MovieSecondClassVC*>(page)) {
            EXPECT_EQ(movie->contentId(), id);
            EXPECT_EQ(movie->backTpye(), c.backTpye);
        } else if (auto* hot = qobject_cast<HotSecondClassVC*>(page)) {
            EXPECT_EQ(hot->contentId(), id);
        }
    }
}

TEST_F(YROiPhoneMineVCTest, ATapOutsideTheMenuAndTheGridEndsFeedbackEditing)
{
    // A code outside 01–03, as with 99 in the test above, so tapping the cell leaves nothing
    // presented over the centre.
    reply("/gainUserPlayRecords", status(0, {{"videoDatas", QJsonArray{record("c", "n", "77")}}}));
    open();
    waitForRequests("/gainUserPlayRecords");
    // A scrolled offset and an active editor are set up first, so the test can see both undone.
    centre->setupView()->setContentOffset(QPointF(0, 30));
    centre->userSuggestTV()->becomeFirstResponder();
    tap(centre->playRecordCollectionView()->cellForItemAtIndexPath(IndexPath::forItem(0, 0)));
    tap(centre->leftTableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    advance(600);
    // Taps on a grid cell and a menu row leave editing and the offset as they were, even after 600
    // ms.
    EXPECT_TRUE(centre->userSuggestTV()->isFirstResponder());
    EXPECT_EQ(centre->setupView()->contentOffset(), QPointF(0, 30));
    // (60, 360) lies outside the menu and the grid. That tap ends editing and scrolls the settings
    // view back to 0.
    tap(centre, QPoint(60, 360));
    advance(600);
    EXPECT_FALSE(centre->userSuggestTV()->isFirstResponder());
    EXPECT_EQ(centre->setupView()->contentOffset(), QPointF(0, 0));
}

TEST_F(YROiPhoneMineVCTest, LeavingTheProfileEditorRefreshesTheHeader)
{
    open();
    tap(centre->userHeadBtn());
    auto* editor = qobject_cast<YROiPhoneEditUserIfoVC*>(centre->presentedViewController());
    ASSERT_TRUE(editor);
    reply("/gainUserInfo", Reply::json(QJsonObject{{"status", 0}, {"userInfo", QJsonObject{{"nickName", "Wu"}}}}));
    // Going back from the editor must make the centre ask for the profile again and show the new
    // name. That is a second /gainUserInfo request after the one from opening.
    editor->gobackAction();
    ASSERT_TRUE(waitForRequests("/gainUserInfo", 2));
    EXPECT_EQ(centre->userNameLb()->text(), "Wu");
}

// --- invitation code and sharing ---

TEST_F(YROiPhoneMineVCTest, AnInvitationCodeShownAndClosed)
{
    open();
    reply("/gainInvitationCode", status(0, {{"invitationCode", "AB12"}}));
    reply("/cancelInvitationCode", status(0));
    Button* get = centre->shareCodeButton();
    // The code is asked for on touch-down; the button rests until the answer.
    QTest::mousePress(get, Qt::LeftButton, {}, get->rect().center());
    EXPECT_FALSE(get->isEnabled());
    ASSERT_TRUE(waitForRequests("/gainInvitationCode"));
    QTest::mouseRelease(get, Qt::LeftButton, {}, get->rect().center());
    EXPECT_EQ(lastParams("/gainInvitationCode"), QString("userId=u1;mobile=13800000000"));
    EXPECT_TRUE(get->isEnabled());
    EXPECT_EQ(centre->shareCodeText(), "AB12");
    EXPECT_TRUE(centre->shareCode());

    // Held through a QPointer, so the test can see it become null once closing destroys it. The
    // mask lies on the window canvas and covers the whole 667 by 375 screen.
    QPointer<JYMaskView> mask = centre->blackView();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->parentWidget(), window()->canvas());
    EXPECT_EQ(mask->frame(), QRectF(0, 0, 667, 375));
    auto* code = mask->findChild<UICopyLabel*>("codeLabel");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), "AB12");
    // Five share buttons tagged 2000 to 2004, the same tags the sharing tests tap.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(findByTag<Button>(mask, 2000 + i)) << i;

    // Closing destroys the mask, sends a cancel carrying the code, and empties the held code text.
    tap(mask->findChild<Button*>("codeCloseButton"));
    flushEvents();
    EXPECT_TRUE(mask.isNull());
    ASSERT_TRUE(waitForRequests("/cancelInvitationCode"));
    EXPECT_EQ(lastParams("/cancelInvitationCode"), QString("userId=u1;mobile=13800000000;invitationCode=AB12"));
    EXPECT_EQ(centre->shareCodeText(), "");
}

// The code is what the user passes on: it shows whole in the pop-up, however long, with the hint
// behind it and every other text of the card whole too, on each screen width.
TEST_F(YROiPhoneMineVCTest, TheInvitationCodeShowsWhole)
{
    // Every round ends by closing its pop-up, and the cancel this sends gets a success reply.
    reply("/cancelInvitationCode", status(0));
    // Twelve combinations: four widths, each with codes of 4, 8 and 10 characters.
    for (const char* screen : {"480x320", "568x320", "667x375", "736x414"})
        for (const char* shown : {"AB12", "16051234", "1605123456"}) {
            SCOPED_TRACE(std::string(screen) + " " + shown);
            setScreenSize(screen);
            open();
            reply("/gainInvitationCode", status(0, {{"invitationCode", shown}}));
            // Counted before the press, so the wait below looks for one request more than there
            // were.
            const int before = int(requestsTo("/gainInvitationCode").size());
            QTest::mousePress(centre->shareCodeButton(), Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(waitForRequests("/gainInvitationCode", before + 1));
            QTest::mouseRelease(centre->shareCodeButton(), Qt::LeftButton, {}, QPoint(5, 5));
            QPointer<JYMaskView> mask = centre->blackView();
            ASSERT_TRUE(mask);
            auto* code = mask->findChild<UICopyLabel*>("codeLabel");
            auto* hint = mask->findChild<Label*>("codeHint");
            ASSERT_TRUE(code && hint);
            EXPECT_EQ(code->text(), shown);
            EXPECT_GE(code->frame().width(), 80);
            // Only codes of up to eight characters are held to the size-20 font; the ten-character
            // one is checked only for showing whole.
            if (std::strlen(shown) <= 8) {
                EXPECT_EQ(code->font(), Label::systemFont(20)) << "the codes handed out keep their size";
            }
            // The hint starts at or to the right of the code's right edge, so the two never
            // overlap.
            EXPECT_GE(hint->frame().left(), code->frame().right());
            // Every label on the card must show its whole text, not just the code.
            for (Label* label : code->parentWidget()->findChildren<Label*>())
                EXPECT_TRUE(showsWholeText(label)) << label->text().toStdString();
            tap(mask->findChild<Button*>("codeCloseButton"));
            flushEvents();
        }
}

TEST_F(YROiPhoneMineVCTest, NoCodeNoPopup)
{
    open();
    // A nonzero status with a code, an object without a code and a body that is not JSON all mean
    // no code. In each case there is no pop-up, nothing is held, and the button is enabled again.
    for (const Reply& answer : {status(4, {{"invitationCode", "X"}}), Reply::json(QJsonObject()), Reply::text("x")}) {
        reply("/gainInvitationCode", answer);
        tap(centre->shareCodeButton());
        settle();
        waitForRequests("/gainInvitationCode");
        EXPECT_FALSE(centre->blackView());
        EXPECT_EQ(centre->shareCodeText(), "");
        EXPECT_TRUE(centre->shareCodeButton()->isEnabled());
        // Cleared so the next round's waitForRequests sees a new request, not this one.
        peer.clearRequests();
    }
}

TEST_F(YROiPhoneMineVCTest, SharingACode)
{
    open();
    reply("/gainInvitationCode", status(0, {{"invitationCode", "C0DE"}}));
    reply("/cancelInvitationCode", status(0));
    // Taps for a code and waits until its pop-up exists.
    const auto showCode = [&] {
        tap(centre->shareCodeButton());
        EXPECT_TRUE(waitUntil([&] { return bool(centre->blackView()); }));
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known clipboard value, so the test can tell what each share writes and what a failed share
    // leaves.
    clipboard->setText("before");

    // A share puts the code's share on the clipboard, says so, and keeps the code.
    showCode();
    QPointer<JYMaskView> mask = centre->blackView();
    // Tag 2001 shares the code; the pop-up closes at once.
    tap(findByTag<Button>(mask, 2001));
    flushEvents();
    EXPECT_TRUE(mask.isNull());
    advance(1);  // the platform's answer
    settle();
    const QString shared = "邀请码：C0DE,输入您的手机号码和邀请码即可登录，Yarro不仅更快！\n"
                           "http://portal.example/shtml/index.jsp";
    EXPECT_EQ(clipboard->text(), shared);
    EXPECT_EQ(lastToast(centre), "分享内容已复制，粘贴发给好友即可");
    EXPECT_TRUE(opened.isEmpty()) << "no browser stands in for the friend";
    EXPECT_TRUE(centre->shareSuccessCode());
    EXPECT_EQ(centre->shareCodeText(), "C0DE");
    EXPECT_TRUE(requestsTo("/cancelInvitationCode").isEmpty());
    EXPECT_FALSE(log->text().contains("C0DE")) << "the code stays out of the log";

    // With a share link that is no web address every share fails, and says so. A failed share
    // of the application leaves the shared code alone.
    setSetting("ShareLinkUrl", "file:///etc/passwd");
    // 3002 is an app-share button, taken from shareAppView rather than the code pop-up.
    tap(findByTag<Button>(centre->shareAppView(), 3002));
    advance(1);
    settle();
    EXPECT_EQ(lastToast(centre), "分享失败");
    EXPECT_EQ(clipboard->text(), shared);
    EXPECT_TRUE(requestsTo("/cancelInvitationCode").isEmpty());
    EXPECT_EQ(centre->shareCodeText(), "C0DE");

    // The back end answers the code already shared again: neither a failed share of it nor
    // closing its pop-up takes it back from the friend who has it.
    showCode();
    // The link is still not a web address, so this share fails. C0DE was already shared
    // successfully, so no cancel follows this failure or the close after it.
    tap(findByTag<Button>(centre->blackView(), 2000));
    advance(1);
    settle();
    showCode();
    tap(centre->blackView()->findChild<Button*>("codeCloseButton"));
    flushEvents();
    settle();
    EXPECT_TRUE(requestsTo("/cancelInvitationCode").isEmpty());

    // A failed share of a new code takes that code back.
    reply("/gainInvitationCode", status(0, {{"invitationCode", "C0DE2"}}));
    showCode();
    tap(findByTag<Button>(centre->blackView(), 2000));
    advance(1);
    // Only now is a cancel sent, for C0DE2. The clipboard still holds the earlier successful
    // share.
    ASSERT_TRUE(waitForRequests("/cancelInvitationCode"));
    EXPECT_EQ(lastParams("/cancelInvitationCode"), QString("userId=u1;mobile=13800000000;invitationCode=C0DE2"));
    EXPECT_EQ(centre->shareCodeText(), "");
    EXPECT_EQ(clipboard->text(), shared);
}

TEST_F(YROiPhoneMineVCTest, EverySharePutsTitleTextAndLinkOnTheClipboard)
{
    open();
    reply("/gainInvitationCode", status(0, {{"invitationCode", "K9"}}));
    const QString link = "http://portal.example/shtml/index.jsp";
    const QString codeText = "输入您的手机号码和邀请码即可登录，Yarro不仅更快！";
    const QString appText = "(全免费看视频)安装KestalFerovaYarro，可以免流量，无广告看100套高清视频";
    // Tags below AppShareTagBase share the code from its pop-up; the rest share the app from its
    // panel. By position, 0, 3 and 4 join title, text and link with line breaks. Position 1 joins
    // title and text with a comma. Position 2 puts text, a fixed phrase and the link on one line.
    struct Case
    {
        int tag;
        QString clipboard;
    } cases[] = {
        {2000, "邀请码：K9\n" + codeText + "\n" + link},
        {2001, "邀请码：K9," + codeText + "\n" + link},
        {2002, "邀请码：K9," + codeText + " 点击这里,有惊喜 >> " + link},
        {2003, "邀请码：K9\n" + codeText + "\n" + link},
        {2004, "邀请码：K9\n" + codeText + "\n" + link},
        {3000, "Yarro 不仅更快\n" + appText + "\n" + link},
        {3001, "Yarro 不仅更快," + appText + "\n" + link},
        {3002, "Yarro 不仅更快," + appText + " 点击这里,有惊喜 >> " + link},
        {3003, "Yarro 不仅更快\n" + appText + "\n" + link},
        {3004, "Yarro 不仅更快\n" + appText + "\n" + link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QGuiApplication::clipboard()->setText("before");
        if (c.tag < YROiPhoneMineVC::AppShareTagBase) {
            tap(centre->shareCodeButton());
            ASSERT_TRUE(waitUntil([&] { return bool(centre->blackView()); }));
            tap(findByTag<Button>(centre->blackView(), c.tag));
        } else {
            tap(findByTag<Button>(centre->shareAppView(), c.tag));
        }
        advance(1);
        settle();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
        EXPECT_EQ(lastToast(centre), "分享内容已复制，粘贴发给好友即可");
    }
    // Every share here succeeds, so the code is never taken back.
    EXPECT_TRUE(requestsTo("/cancelInvitationCode").isEmpty());
}

TEST_F(YROiPhoneMineVCTest, ACancelAnswerDoesNotWipeANewerCode)
{
    open();
    reply("/gainInvitationCode", status(0, {{"invitationCode", "NEW"}}));
    // The cancel is answered only after the next code has arrived.
    reply("/cancelInvitationCode", status(0).withDelay(400));
    tap(centre->shareCodeButton());
    ASSERT_TRUE(waitUntil([&] { return bool(centre->blackView()); }));
    tap(centre->blackView()->findChild<Button*>("codeCloseButton"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/cancelInvitationCode").size() == 1; }));
    reply("/gainInvitationCode", status(0, {{"invitationCode", "NEWER"}}));
    tap(centre->shareCodeButton());
    ASSERT_TRUE(waitUntil([&] { return centre->shareCodeText() == "NEWER"; }));
    // Long enough for the delayed cancel answer to arrive after NEWER is held; that answer must
    // not clear the newer code.
    QTest::qWait(600);
    settle();
    EXPECT_EQ(centre->shareCodeText(), "NEWER");
}

TEST_F(YROiPhoneMineVCTest, ThePopupGoesWithTheScreen)
{
    open();
    reply("/gainInvitationCode", status(0, {{"invitationCode", "Z"}}));
    tap(centre->shareCodeButton());
    ASSERT_TRUE(waitUntil([&] { return bool(centre->blackView()); }));
    QPointer<JYMaskView> mask = centre->blackView();
    // Replacing the root destroys the centre. The mask, which lies on the window canvas and not in
    // the centre, must go with it.
    setRoot(new ViewController);
    flushEvents();
    EXPECT_TRUE(centre.isNull());
    EXPECT_TRUE(mask.isNull());
}

TEST_F(YROiPhoneMineVCTest, InvitationPanelOnTheNarrowestOldScreen)
{
    setSetting("ScreenSize", "480x320");
    setSetting("SystemVersion", "7.1");
    open();
    auto* first = centre->shareView()->findChild<Label*>("rule1Label");
    auto* second = centre->shareView()->findChild<Label*>("rule2Label");
    ASSERT_TRUE(first && second);
    // The rules sit at fixed offsets from the bottom of the 320-point height: 320 − 105 = 215 and
    // 320 − 85 = 235.
    EXPECT_EQ(first->frame(), QRectF(20, 320 - 105, 300, 15));
    EXPECT_EQ(second->frame().topLeft(), QPointF(20, 320 - 85));
    // Unlimited lines, and the second rule really wraps at this width.
    EXPECT_EQ(second->numberOfLines(), 0);
    EXPECT_GT(second->displayedLines().size(), 1);
    EXPECT_TRUE(second->displayedLines().join("").startsWith("2.每个邀请码"));
    reply("/gainInvitationCode", status(0, {{"invitationCode", "N"}}));
    tap(centre->shareCodeButton());
    ASSERT_TRUE(waitUntil([&] { return bool(centre->blackView()); }));
    // Older systems report their bounds in portrait.
    EXPECT_EQ(centre->blackView()->frame(), QRectF(0, 0, 320, 480));
}

TEST_F(YROiPhoneMineVCTest, ShareContentPerPlatform)
{
    const QString title = "邀请码：Q1";
    const QString text = "输入您的手机号码和邀请码即可登录，Yarro不仅更快！";
    const QUrl link("http://portal.example/shtml/index.jsp");
    struct Case
    {
        int index;
        SocialShare::Target target;
        QString title;
        QString text;
    };
    // Indices 0 to 4 are the five share targets. Index 1 folds the text into the title. Index 2
    // leaves the title empty and puts title, text, a fixed phrase and the link into the text. The
    // others keep title and text apart. Every target gets the link and the share logo image.
    const Case cases[] = {
        {0, SocialShare::Target::WeChatSession, title, text},
        {1, SocialShare::Target::WeChatTimeline, title + "," + text, text},
        {2, SocialShare::Target::Weibo, "", title + "," + text + " 点击这里,有惊喜 >> " + link.toString()},
        {3, SocialShare::Target::QQ, title, text},
        {4, SocialShare::Target::Qzone, title, text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ShareTargets::all().at(size_t(c.index)).target, c.target);
        const SocialShare::Content content = ShareTargets::content(c.index, title, text, link);
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.text, c.text);
        EXPECT_EQ(content.url, link);
        EXPECT_TRUE(content.imagePath.endsWith("shareLogo.svg"));
    }
}

TEST_F(YROiPhoneMineVCTest, PanelSizesByWidth)
{
    struct Case
    {
        const char* size;
        double s, r, k, b, g, f, popupK, popupF;
    };
    // The 812x375 row expects the same values as 568x320.
    const Case cases[] = {
        {"480x320", 104, 20, 1.0, 55, 15, 25, 0.8, 50},
        {"568x320", 104, 40, 1.0, 60, 20, 25, 0.8, 50},
        {"667x375", 130, 90, 1.1, 65, 25, 30, 1.0, 60},
        {"736x414", 156, 120, 1.2, 70, 30, 40, 1.1, 65},
        {"812x375", 104, 40, 1.0, 60, 20, 25, 0.8, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QStringList wh = QString(c.size).split('x');
        const ScreenMetrics m{wh[0].toDouble(), wh[1].toDouble()};
        EXPECT_EQ(MinePanelMetrics::invitationPanel(m).s, c.s);
        EXPECT_EQ(MinePanelMetrics::invitationPanel(m).r, c.r);
        const auto app = MinePanelMetrics::shareAppPanel(m);
        EXPECT_EQ(app.k, c.k);
        EXPECT_EQ(app.b, c.b);
        EXPECT_EQ(app.g, c.g);
        EXPECT_EQ(app.f, c.f);
        EXPECT_EQ(MinePanelMetrics::codePopup(m).k, c.popupK);
        EXPECT_EQ(MinePanelMetrics::codePopup(m).f, c.popupF);
    }
    // On the 480-point screen the grid's side inset comes out negative.
    const auto narrow = MinePanelMetrics::playRecordGrid({480, 320});
    EXPECT_NEAR(narrow.sideInset, -19.91, 1e-9);
    const auto wide = MinePanelMetrics::playRecordGrid({736, 414});
    EXPECT_NEAR(wide.itemSize.width(), 129.575, 1e-9);
    EXPECT_NEAR(wide.sideInset, 41.35, 1e-9);
}

// --- feedback, settings, about, logout ---

TEST_F(YROiPhoneMineVCTest, FeedbackStaysWithinItsLimit)
{
    open();
    TextView* view = centre->userSuggestTV();
    // 299 of the 300 allowed characters leave one, as the counter shows.
    type(view, QString(299, 'a'));
    EXPECT_EQ(centre->inputwordlb()->text(), "可输入1字");
    type(view, "b");
    EXPECT_EQ(centre->inputwordlb()->text(), "可输入0字");
    type(view, "c");
    // The 301st character is refused.
    EXPECT_EQ(view->text().size(), 300);
    // Deleting at the end is always possible; a paste that does not fit is refused whole.
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(view->text().size(), 299);
    type(view, "xyz");
    EXPECT_EQ(view->text().size(), 299);
    EXPECT_EQ(centre->inputwordlb()->text(), "可输入1字");
    // The return key ends editing and adds nothing.
    view->becomeFirstResponder();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_EQ(view->text().size(), 299);
    EXPECT_FALSE(view->text().contains('\n'));
}

TEST_F(YROiPhoneMineVCTest, FeedbackIsSentEscapedAndClearedOnlyWhenTaken)
{
    open();
    TextView* view = centre->userSuggestTV();
    Button* submit = centre->userSuggestButton();
    // Contains &, = and %, which would split or garble a form-encoded body if sent unescaped.
    const QString text = "好&userId=999&x=1 100%";

    // Blank text is refused.
    view->becomeFirstResponder();
    EXPECT_TRUE(centre->userSuggestlb()->isHidden());
    // Whitespace alone counts as blank.
    type(view, "   ");
    tap(submit);
    EXPECT_EQ(lastToast(centre), "请输入您的宝贵意见");
    // Moves the clock past the five-second rest that follows a submit tap.
    advance(5000);

    retype(view, text);
    // A nonzero status with a message: that message becomes the toast and the text is kept.
    reply("/userSuggest", status(1, {{"message", "服务繁忙"}}));
    tap(submit);
    EXPECT_FALSE(submit->isEnabled());
    ASSERT_TRUE(waitForRequests("/userSuggest"));
    EXPECT_EQ(lastParams("/userSuggest"), QString("userId=u1;"));
    // The text travels as one field, read by the back end's form decoding as typed.
    EXPECT_EQ(lastField("/userSuggest", "suggestContent"), text);
    EXPECT_EQ(lastField("/userSuggest", "userId"), std::nullopt);
    EXPECT_EQ(lastField("/userSuggest", "x"), std::nullopt);
    // Refused: the text stays for another try.
    EXPECT_EQ(lastToast(centre), "服务繁忙");
    EXPECT_EQ(view->text(), text);
    // A tap during the rest sends nothing.
    tap(submit);
    settle();
    EXPECT_EQ(requestsTo("/userSuggest").size(), 1);

    advance(5000);
    EXPECT_TRUE(submit->isEnabled());
    reply("/userSuggest", status(0));
    tap(submit);
    ASSERT_TRUE(waitForRequests("/userSuggest", 2));
    EXPECT_EQ(lastToast(centre), "提交成功，感谢您的反馈");
    EXPECT_EQ(view->text(), "");
    // Success empties both the view and the held text, and resets the counter to 300.
    EXPECT_EQ(centre->userSuggestText(), std::nullopt);
    EXPECT_EQ(centre->inputwordlb()->text(), "可输入300字");
    // Nothing is sent twice.
    advance(5000);
    tap(submit);
    EXPECT_EQ(lastToast(centre), "请输入您的宝贵意见");
}

TEST_F(YROiPhoneMineVCTest, FeedbackIsTypedInWhite)
{
    open();
    tap(centre->leftTableView()->cellForRowAtIndexPath(IndexPath::forRow(4, 0)));
    ASSERT_TRUE(centre->userSuggestView()->isVisible());
    TextView* view = centre->userSuggestTV();
    tap(view);
    ASSERT_TRUE(view->isFirstResponder());
    type(view, "WWW 好");
    // The typed text in white over the dark card, apart from the grey placeholder.
    const QImage image = view->grab().toImage();
    // The brightest pixel of the grabbed view must be near white, which the typed text gives
    // against the dark card.
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            brightest = std::max(brightest, qGray(image.pixel(x, y)));
    EXPECT_GT(brightest, 230);
    EXPECT_EQ(centre->userSuggestlb()->textColor(), QColor(140, 137, 159));
}

TEST_F(YROiPhoneMineVCTest, EnterSubmitsTheFeedback)
{
    open();
    TextView* view = centre->userSuggestTV();
    view->becomeFirstResponder();
    type(view, "WWW 好");
    reply("/userSuggest", status(0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isFirstResponder());
    ASSERT_TRUE(waitForRequests("/userSuggest"));
    EXPECT_EQ(lastField("/userSuggest", "suggestContent"), "WWW 好");
    // Enter is the submit button: it rests for five seconds after it.
    EXPECT_FALSE(centre->userSuggestButton()->isEnabled());
    view->becomeFirstResponder();
    type(view, "again");
    // This Return falls within the rest and sends nothing, yet the typed text stays for the next
    // try.
    QTest::keyClick(view, Qt::Key_Return);
    settle();
    EXPECT_EQ(requestsTo("/userSuggest").size(), 1);
    advance(5000);
    view->becomeFirstResponder();
    // After the rest, Return alone sends what is in the view.
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitForRequests("/userSuggest", 2));
    EXPECT_EQ(lastField("/userSuggest", "suggestContent"), "again");
    EXPECT_FALSE(view->text().contains('\n'));
}

TEST_F(YROiPhoneMineVCTest, SettingsSwitchesAndCacheCleaning)
{
    open();
    // Tag 1000 is a toggle that starts selected. Tag 1002 also starts selected, and becomes
    // unselected and disabled after one clean.
    Button* autoPlay = findByTag<Button>(centre->setupView(), 1000);
    Button* clean = findByTag<Button>(centre->setupView(), 1002);
    ASSERT_TRUE(autoPlay && clean);
    EXPECT_TRUE(autoPlay->isSelected());
    tap(autoPlay);
    EXPECT_FALSE(autoPlay->isSelected());
    tap(autoPlay);
    EXPECT_TRUE(autoPlay->isSelected());

    // The cache folder with a file, a folder and a link to something outside it.
    const QString caches = Storage::cachesPath();
    ASSERT_TRUE(Storage::ensureFolder(caches + "/images/deep"));
    ASSERT_TRUE(Storage::writeFileAtomically(caches + "/images/deep/a.jpg", "jpeg"));
    ASSERT_TRUE(Storage::writeFileAtomically(caches + "/b.plist", "plist"));
    const QString outside = dataRoot() + "/Documents/keep.txt";
    ASSERT_TRUE(Storage::ensureFolder(dataRoot() + "/Documents"));
    ASSERT_TRUE(Storage::writeFileAtomically(outside, "mine"));
    // A symbolic link inside the cache folder, pointing at a folder outside it.
    ASSERT_TRUE(QFile::link(dataRoot() + "/Documents", caches + "/docs"));

    EXPECT_TRUE(clean->isSelected());
    tap(clean);
    EXPECT_FALSE(clean->isSelected());
    EXPECT_FALSE(clean->isEnabled());
    EXPECT_EQ(lastToast(centre), "缓存清理中...");
    // With QDir::System the check also lists links whose target is gone, so the wait ends only
    // when the link itself is removed too.
    ASSERT_TRUE(waitUntil([&] { return QDir(caches).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }));
    EXPECT_TRUE(QDir(caches).exists());
    // The cache folder itself stays, and the file reachable through the link survives: cleaning
    // removed the link without following it.
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(YROiPhoneMineVCTest, AboutPanelOnASmallScreen)
{
    setSetting("ScreenSize", "568x320");
    open();
    ScrollView* about = centre->aboutYarroView();
    // On this 320-point-high screen the about panel scrolls over 275 points, with the agreement
    // button at y 220.
    EXPECT_EQ(about->contentSize().height(), 275);
    auto* card = about->findChild<View*>("aboutCard");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->center(), QPointF(224, 90.4));
    EXPECT_EQ(about->findChild<Button*>("userAgreementButton")->geometry().y(), 220);
    EXPECT_EQ(about->findChild<Label*>("versionLabel")->text(), "V1.1.2");
}

TEST_F(YROiPhoneMineVCTest, LogoutBringsBackTheLoginAndLeavesNothingBehind)
{
    // A head-image path is stored to check that logout keeps it while it clears the account keys.
    defaults().setString(AccountKeys::headImg, "/avatar");
    defaults().setString(AccountKeys::keepCode, "K");
    defaults().setValue(AccountKeys::userInfo, QVariantMap{{"phone", "1"}});
    reply("/gainUserPlayRecords", status(0, {{"videoDatas", QJsonArray{record("m", "片", "02")}}}));
    open();
    waitForRequests("/gainUserPlayRecords");

    tap(findByName<Button>(centre->exitLoginView(), "quitLoginButton"));
    // One alert, tag 12345. Index 0 confirms leaving and index 1 stays.
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView* alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->tag(), 12345);
    EXPECT_EQ(alert->message(), "您要离开小Quil😭？");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "你好烦");
    alert->clickButtonAtIndex(1);
    flushEvents();
    EXPECT_TRUE(defaults().boolValue(AccountKeys::YarroisLogin));
    EXPECT_EQ(root(), centre.data());

    // A page opened over the centre goes too.
    tap(centre->playRecordCollectionView()->cellForItemAtIndexPath(IndexPath::forItem(0, 0)));
    QPointer<ViewController> page = centre->presentedViewController();
    ASSERT_TRUE(page);
    centre->quitLoginAction();
    AlertView::visibleAlerts().first()->clickButtonAtIndex(0);
    flushEvents();
    // The login flag is written false rather than removed, while the id, phone, profile and keep
    // code are removed.
    EXPECT_FALSE(defaults().boolValue(AccountKeys::YarroisLogin));
    EXPECT_TRUE(defaults().contains(AccountKeys::YarroisLogin));
    for (const char* key : {AccountKeys::userId, AccountKeys::phoneNo, AccountKeys::userInfo, AccountKeys::keepCode})
        EXPECT_FALSE(defaults().contains(key)) << key;
    EXPECT_EQ(defaults().string(AccountKeys::headImg), QString("/avatar"));
    // The login screen is the root with nothing presented over it, and both the centre and the
    // page are destroyed.
    EXPECT_TRUE(qobject_cast<YROiPhoneNewLoginVC*>(root()));
    EXPECT_EQ(top(), root());
    EXPECT_TRUE(centre.isNull());
    EXPECT_TRUE(page.isNull());
}
}
