#include "LiveBackEnd.h"

#include "MediaLibrary.h"
#include "NetWorkRequest.h"
#include "StandinCatalogue.h"
#include "StandinServer.h"
#include "TestWait.h"
#include "YarroTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using LiveBackEndTest = YarroTest;

// The regional source's programme page as the stand-in serves it: eight characters of its own,
// then the list of the day's programmes and nothing after it.
TEST_F(LiveBackEndTest, TheRegionalProgrammePageIsEightCharactersThenTheList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StandinServer api;
    // api and portal never listen: only web serves the page.
    StandinServer portal;
    StandinServer web;
    ASSERT_NE(web.listenOn(0), 0) << web.error().toStdString();
    StandinCatalogue catalogue(web.origin());
    MediaLibrary media(dir.path());
    LiveBackEnd live(api, portal, web, catalogue, media);

    // The reply callback fills this, and that is the only thing waitUntil polls for.
    std::optional<QString> page;
    QObject context;
    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(
        web.origin() + "/Plazo/ToFerova_LiveProgram.jsp?channelId=1&dateTime=2016-06-03", QStringLiteral("live"),
        &context, [&](const QJsonValue& reply, const auto&) { page = reply.toString(); });
    ASSERT_TRUE(waitUntil([&] { return page.has_value(); }));
    ASSERT_GT(page->size(), 8);
    QJsonParseError error{};
    // Skips the eight leading characters; on a parse error the message shows the page's last 20
    // characters, where anything after the list would appear.
    const QJsonDocument list = QJsonDocument::fromJson(page->mid(8).toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << ": "
                                                     << page->right(20).toStdString();
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.array().size(), 12);
    EXPECT_EQ(list.array().first().toObject().value("channelId"), QJsonValue("1"));
    EXPECT_TRUE(list.array().first().toObject().value("startTime").toString().endsWith(" 06:00:00"));
}
