// A logged-in start of the program into the real phone home screen, against the fake back end:
// what the series list's first page does to the list cache the start showed.
#include "HomeListCache.h"
#include "HomeListFeed.h"
#include "LaunchFixture.h"
#include "NonRecords.h"
#include "RootScreens.h"
#include "TVListModel.h"
#include "TestWait.h"
#include "YROiPhoneRootVC.h"
#include "storage/Storage.h"
#include "views/ImageView.h"
#include "window/Window.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

class HomeLaunchTest : public LaunchFixture
{
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        setSetting("NetworkType", "wifi");
        setLoggedIn(true);
        RootScreens::homeScreenMaker() = [] { return new YROiPhoneRootVC; };
    }
    // Starts the program and lets its home screen ask for its first pages and take the answers.
    YROiPhoneRootVC* start()
    {
        launchToRoot();
        auto* home = qobject_cast<YROiPhoneRootVC*>(delegate().window()->rootViewController());
        EXPECT_TRUE(home);
        if (!home)
            return nullptr;
        EXPECT_TRUE(waitUntil([&] { return !home->seriesFeed()->isReadingCache(); })) << "the cache is read";
        const int asked = int(requestsTo(seriesPath).size());
        advance(2000);
        EXPECT_TRUE(waitForRequests(seriesPath, asked + 1));
        return home;
    }
    static QJsonArray series(int count, const QString& prefix)
    {
        QJsonArray records;
        for (int i = 0; i < count; ++i)
            records.append(QJsonObject{{"cid", prefix + QString::number(i)},
                                       {"serieName", prefix + QString::number(i)},
                                       {"imgUrl", "http://img.example/" + prefix + QString::number(i) + ".jpg"}});
        return records;
    }
    static QStringList titles(const QList<TVListModel>& list)
    {
        QStringList result;
        for (const TVListModel& record : list)
            result.append(record.TVserieName.value_or(QString()));
        return result;
    }
    static QStringList titles(const QJsonArray& records)
    {
        QStringList result;
        for (const QJsonValue& record : records)
            result.append(record["serieName"].toString());
        return result;
    }
    // The series cache file's bytes once its writes have ended.
    static QByteArray cacheBytes()
    {
        return Storage::readFile(HomeListCache::path("zhuiju.plist")).value_or(QByteArray());
    }

    const QString seriesPath = apiPath("/series");
};

TEST_F(HomeLaunchTest, ASeriesPageWithoutRecordsLeavesTheCacheAndABigOneStoresOnlyItsRecords)
{
    // A first start stores a good first page.
    peer.on(seriesPath, Reply::json(QJsonObject{{"status", 0}, {"datas", series(27, "good")}, {"total", 27}}));
    YROiPhoneRootVC* home = start();
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] { return titles(home->tvDataArr()).value(0) == "good0"; }));
    const QByteArray good = cacheBytes();
    ASSERT_FALSE(good.isEmpty());

    Reply serverError = Reply::html("<html><body>500 Internal Server Error</body></html>");
    serverError.status = 500;
    // A list of no records is shown as none; a server error says nothing of the records, and
    // the cached ones stay without the no-data picture.
    struct Failure
    {
        const char* name;
        Reply reply;
        bool noData;
    };
    const QList<Failure> failures{
        {"a list of no records", Reply::json(QJsonObject{{"status", 0}, {"datas", nonRecords()}, {"total", 27}}),
         true},
        {"a server error page", serverError, false},
    };
    for (const auto& [name, reply, noData] : failures) {
        SCOPED_TRACE(name);
        peer.on(seriesPath, reply);
        home = start();
        ASSERT_TRUE(home);
        settle();
        EXPECT_EQ(home->zhuijuHaveNotDataImg()->isVisibleTo(home), noData);
        EXPECT_EQ(titles(home->tvDataArr()), titles(series(27, "good"))) << "the cached list stays on show";
        EXPECT_TRUE(cacheBytes() == good) << "byte for byte";
    }

    // Good records beside a 4 MB key nobody reads: the cache keeps the records, not the key.
    const QString unread(4 * 1024 * 1024, u'x');
    peer.on(seriesPath,
            Reply::json(QJsonObject{{"status", 0}, {"datas", series(27, "new")}, {"total", 27}, {"notice", unread}}));
    home = start();
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] { return titles(home->tvDataArr()).value(0) == "new0"; }));
    settle();
    EXPECT_LT(cacheBytes().size(), 100 * 1024);

    // The next start shows those records from it.
    peer.on(seriesPath, Reply::json(QJsonObject{}));
    home = start();
    ASSERT_TRUE(home);
    EXPECT_EQ(titles(home->tvDataArr()), titles(series(27, "new")));
}

} // namespace
