// Feedback typed in the personal centre, sent by the program and read by the stand-in of the video
// back end the way the real one reads a form: decoded once.
#include "AccountKeys.h"
#include "StandinCatalogue.h"
#include "StandinServer.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "VideoBackEnd.h"
#include "YROiPhoneMineVC.h"
#include "YarroTest.h"
#include "lists/IndexPath.h"
#include "lists/TableView.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/TextView.h"
#include "window/Window.h"

#include <QPointer>

namespace {

class FeedbackRoundTripTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        // listenOn(0) takes any free port and returns it; a zero result means the server could not
        // listen, and error() says why.
        ASSERT_NE(api.listenOn(0), 0) << api.error().toStdString();
        ASSERT_NE(web.listenOn(0), 0) << web.error().toStdString();
        // The catalogue is made only after web listens, because it is given web's origin.
        catalogue = std::make_unique<StandinCatalogue>(web.origin());
        backEnd = std::make_unique<VideoBackEnd>(api, web, *catalogue);
        // The program's base and root addresses both lead to the api server, under the back end's
        // context and root paths.
        setSetting("ApiBaseUrl", api.origin() + QLatin1String(VideoBackEnd::contextPath));
        setSetting("ApiRootUrl", api.origin() + QLatin1String(VideoBackEnd::rootPath));
        setSetting("NetworkType", "wifi");
        UserDefaults& d = UserDefaults::standard();
        // The userId stored here is the one the back end must record with each suggestion.
        d.setBool(AccountKeys::YarroisLogin, true);
        d.setString(AccountKeys::userId, "10001");
        d.setString(AccountKeys::phoneNo, "13800138000");
    }

    StandinServer api;
    StandinServer web;
    std::unique_ptr<StandinCatalogue> catalogue;
    std::unique_ptr<VideoBackEnd> backEnd;
};

TEST_F(FeedbackRoundTripTest, TheBackEndReadsTheFeedbackExactlyAsTyped)
{
    // Separators of a form body, escapes that already look decoded, blanks at the ends, non-ASCII
    // text and an attempt to add fields: decoding twice, or escaping nothing, changes one of them.
    // The last is 6 characters times 50.
    const QString texts[] = {
        QStringLiteral("好;看=%"),
        QStringLiteral("画面 很 清晰，就是 有点卡"),
        QStringLiteral("a&userId=999&suggestContent=x"),
        QStringLiteral("1+1=2 + 3"),
        QStringLiteral("100% 满意 %%"),
        QStringLiteral("%E5%A5%BD and %25 and %2B and %zz and %"),
        QStringLiteral("  前后都有空格  "),
        QStringLiteral("#?/:@!$'()*,;[]~-._ \"\\"),
        QStringLiteral("emoji 😀, é, ß, ا"),
        QString(QStringLiteral("好&=+% ")).repeated(50),  // 300 characters, the whole limit
    };

    auto* centre = new YROiPhoneMineVC;
    window()->setRootViewController(centre);
    flushEvents();
    // The row at index 4 of the left table opens the feedback view.
    tap(centre->leftTableView()->cellForRowAtIndexPath(IndexPath::forRow(4, 0)));
    TextView* view = centre->userSuggestTV();
    ASSERT_TRUE(view->isVisible());

    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Counting first lets the wait see exactly one new suggestion per text.
        const qsizetype before = backEnd->suggestions().size();
        tap(view);
        typeText(view, text);
        // Checked before sending, so a later mismatch lies in the sending.
        ASSERT_EQ(view->text(), text);
        tap(centre->userSuggestButton());
        // Taken: the back end has it, and the program has cleared what it sent.
        ASSERT_TRUE(waitUntil([&] { return backEnd->suggestions().size() == before + 1 && view->text().isEmpty(); }));
        EXPECT_EQ(backEnd->suggestions().last().text.toStdString(), text.toStdString());
        EXPECT_EQ(backEnd->suggestions().last().userId, "10001");
        // Moves the clock on five seconds before the next text is typed and sent.
        advance(5000);  // the submit button rests
    }
}

} // namespace
