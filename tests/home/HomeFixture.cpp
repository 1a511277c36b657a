/*
 * Builds phone and tablet home screens against the fake peer and gives the home tests their shared
 * helpers. These open a screen, decipher the parameters of recorded requests, pull a list's header
 * or footer on the test clock, build list replies and records, read grid titles and send wheel
 * notches. SetUp points the service address at the peer, marks the network up and a user logged
 * in, and scripts every list path plus a sentinel path. settle() treats the sentinel's answer as
 * its sign that earlier answers have been handled, and TearDown calls it before the base class
 * tears down.
 */
#include "HomeFixture.h"

#include "AccountKeys.h"
#include "AccountScreens.h"
#include "FormCode.h"
#include "HomeListFeed.h"
#include "MovieListModel.h"
#include "NetWorkRequest.h"
#include "TVListModel.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "TuijianListModel.h"
#include "YROiPadRootVC.h"
#include "YROiPhoneRootVC.h"
#include "lists/CollectionView.h"
#include "lists/RefreshFooterView.h"
#include "lists/RefreshHeaderView.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "window/Window.h"

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>

void HomeFixture::SetUp()
{
    YarroTest::SetUp();
    // The prefix here is the one apiPath() adds, so scripts set with apiPath() match the paths the
    // screen asks for.
    setSetting("ApiBaseUrl", peer.url("/yarrovideo/1.1.2"));
    setSetting("NetworkType", "wifi");
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(AccountKeys::YarroisLogin, true);
    defaults.setString(AccountKeys::userId, "u1");
    defaults.setString(AccountKeys::phoneNo, "13800000000");
    peer.on("/sentinel", Reply::json(QJsonObject{{"ok", 1}}));
    for (const char* path : {"/series", "/movie", "/varietyVideoServlet", "/everyoneWatching", "/meWatching",
                             "/likeWatch", "/initIndex", "/hotPointServlet", "/hotVideoContentServlet"})
        peer.on(apiPath(path), Reply::json(QJsonObject{}));
}

void HomeFixture::TearDown()
{
    // Requests still in flight keep timeouts on this test's clock: let them finish first.
    settle();
    YarroTest::TearDown();
}

YROiPhoneRootVC* HomeFixture::openHome()
{
    // A new screen on each call; m_home is a QPointer, so it reads null once the screen it points
    // at is destroyed.
    m_home = new YROiPhoneRootVC;
    window()->setRootViewController(m_home);
    m_home->loadViewIfNeeded();
    flushEvents();
    return m_home;
}

YROiPhoneRootVC* HomeFixture::openHomeFromCaches()
{
    YROiPhoneRootVC* home = openHome();
    // Only the four feeds that read cache files are checked; the recommendations read none. A
    // timeout is reported by the expectation, but the screen is still returned.
    EXPECT_TRUE(waitUntil([&] {
        for (HomeListFeed* feed : {home->seriesFeed(), home->movieFeed(), home->varietyFeed(), home->vrFeed()})
            if (feed->isReadingCache())
                return false;
        return true;
    })) << "the caches are read";
    return home;
}

YROiPhoneRootVC* HomeFixture::home() const
{
    return m_home;
}

YROiPadRootVC* HomeFixture::openPad()
{
    m_pad = new YROiPadRootVC;
    window()->setRootViewController(m_pad);
    m_pad->loadViewIfNeeded();
    flushEvents();
    return m_pad;
}

QMap<QString, QString> HomeFixture::paramsOf(const RecordedRequest& request)
{
    QMap<QString, QString> params;
    // decipher() gives no value when the body cannot be read, and the map then stays empty.
    const auto text = FormCode::decipher(request.body);
    if (!text)
        return params;
    // Pairs are split on ';' with empty pieces skipped, and each pair at its first '=', so "a=b=c"
    // gives a -> "b=c". A piece without '=' becomes a name with a null value, since left(-1)
    // returns the whole string. A repeated name keeps its last value, because QMap::insert
    // replaces.
    for (const QString& pair : text->split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        params.insert(pair.left(equals), equals < 0 ? QString() : pair.mid(equals + 1));
    }
    return params;
}

QList<QMap<QString, QString>> HomeFixture::paramsTo(const QString& path) const
{
    QList<QMap<QString, QString>> all;
    for (const RecordedRequest& request : peer.requestsTo(path))
        all.append(paramsOf(request));
    return all;
}

void HomeFixture::pullHeader(HomeListFeed* feed)
{
    feed->header()->beginRefreshing();
    // Moving the clock past the wait sends the request, but its answer may not be handled yet, so
    // callers wait or settle afterwards.
    advance(2000);
}

void HomeFixture::pullFooter(HomeListFeed* feed)
{
    feed->footer()->beginRefreshing();
    advance(2000);
}

int HomeFixture::pullFooterWhileAFirstPageIsOnItsWay(HomeListFeed* feed, const QString& path)
{
    // Holding before the header pull keeps the first page unanswered, so the footer is pulled
    // while that page is still in flight.
    peer.hold(path);
    pullHeader(feed);
    // A single held request means the first page, and nothing else, has been asked.
    EXPECT_TRUE(waitUntil([&] { return peer.heldCount(path) == 1; })) << "the first page is asked";
    pullFooter(feed);
    settle();
    // The count is read before anything is released, so it includes any footer request that
    // reached the peer during settle().
    const int held = peer.heldCount(path);
    // Stop holding first so nothing new is held, then release one at a time until none is left,
    // whatever the count was.
    peer.stopHolding(path);
    while (peer.heldCount(path) > 0)
        peer.releaseHeld(path);
    return held;
}

bool HomeFixture::waitForRequests(const QString& path, int count)
{
    return waitUntil([&] { return peer.requestsTo(path).size() >= count; });
}

void HomeFixture::settle()
{
    // The peer answers at once; by the time the answer to a request sent now has been handled,
    // the answers to earlier ones have come too.
    QObject context;
    bool done = false;
    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(
        peer.url("/sentinel"), std::nullopt, &context, [&](const QJsonValue&, const auto&) { done = true; });
    waitUntil([&] { return done; });
    // Answers on other connections may come a moment later.
    waitUntil([] { return false; }, 30);
    flushEvents();
}

QJsonObject HomeFixture::listReply(const QJsonArray& datas, qint64 total, std::optional<qint64> currentTotal)
{
    // A status of 0 sits beside the records; first pages leave currentTotal out, and next pages
    // pass it, e.g. listReply(records, 45, 18).
    QJsonObject reply{{"status", 0}, {"datas", datas}, {"total", total}};
    if (currentTotal)
        reply.insert("currentTotal", *currentTotal);
    return reply;
}

QJsonArray HomeFixture::tvRecords(int count, const QString& prefix)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(QJsonObject{{"cid", prefix + QString::number(i)}, {"serieName", prefix + QString::number(i)}});
    return records;
}

QJsonArray HomeFixture::movieRecords(int count, const QString& prefix)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QString::number(i);
        records.append(QJsonObject{{"cid", name},
                                   {"contentName", name},
                                   {"playUrl", "http://streams.example/" + name + ".m3u8"}});
    }
    return records;
}

QJsonArray HomeFixture::tuijianRecords(int count, const QString& prefix, const QString& videoType)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(QJsonObject{{"cid", prefix + QString::number(i)},
                                   {"name", prefix + QString::number(i)},
                                   {"videoType", videoType}});
    return records;
}

QJsonArray HomeFixture::hotRecords(int count, const QString& prefix)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(QJsonObject{{"contentId", prefix + QString::number(i)}, {"contentName", prefix + QString::number(i)}});
    return records;
}

QJsonArray HomeFixture::tinyRecords(int count)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(QJsonObject{{"cid", i}});
    return records;
}

QStringList HomeFixture::titles(const QList<TVListModel>& list)
{
    QStringList result;
    // A record without a name counts as an empty title, so fillers and blank records keep their
    // place in the list.
    for (const TVListModel& record : list)
        result.append(record.TVserieName.value_or(QString()));
    return result;
}

QStringList HomeFixture::titles(const QList<MovieListModel>& list)
{
    QStringList result;
    for (const MovieListModel& record : list)
        result.append(record.movieContentName.value_or(QString()));
    return result;
}

QStringList HomeFixture::titles(const QList<TuijianListModel>& list)
{
    QStringList result;
    for (const TuijianListModel& record : list)
        result.append(record.TuijianName.value_or(QString()));
    return result;
}

CollectionViewCell* HomeFixture::cellAt(CollectionView* view, int index)
{
    // Scrolls without animation so the item is at the top at once, then lays out so that its cell
    // exists before it is looked up.
    view->scrollToItem(IndexPath(index, 0), CollectionView::ScrollPosition::Top, false);
    view->layoutIfNeeded();
    return view->cellForItemAtIndexPath(IndexPath(index, 0));
}

void HomeFixture::expectUserButtonOpensThePersonalCentre(ViewController* home)
{
    // The maker is set only for this tap and cleared right after it, before any assertion can
    // return early, so later tests get the usual screen.
    AccountScreens::personalCentreMaker() = [] {
        auto* screen = new ViewController;
        screen->setObjectName("personal centre");
        return screen;
    };
    tap(findByName<Button>(home, "userButton"));
    ViewController* presented = home->presentedViewController();
    AccountScreens::personalCentreMaker() = nullptr;
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->objectName(), "personal centre");
    // A y other than 0 right after the tap means the screen is still sliding in; advance(300) lets
    // the slide end.
    EXPECT_NE(presented->y(), 0) << "slides in";
    advance(300);
}

void HomeFixture::wheelOver(QWidget* root, QPoint pos, QPoint angle)
{
    // The deepest child under the point takes the notch; where there is no child, root takes it.
    QWidget* target = root->childAt(pos);
    if (!target)
        target = root;
    const QPoint local = target->mapFrom(root, pos);
    // Only the angle delta is set, with no pixel delta; 120 is one wheel notch, and a negative y
    // scrolls the content down.
    QWheelEvent event(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Sent through the application's notify(), which passes a wheel event that the target ignores
    // on to its parents.
    QApplication::instance()->notify(target, &event);
}

void HomeFixture::wheelEveryWay(QWidget* root, QPoint pos)
{
    for (QPoint angle : {QPoint(0, -120), QPoint(0, 120), QPoint(-120, 0), QPoint(120, 0)})
        wheelOver(root, pos, angle);
}

void HomeFixture::expectTheWheelScrollsToTheEndOf(CollectionView* list, QWidget* root)
{
    const QPoint overList = frameIn(list, root).center();
    wheelOver(root, overList, QPoint(0, -120));
    EXPECT_GT(list->contentOffset().y(), 0);
    // A hundred further notches follow, after which the offset must equal the largest one.
    for (int i = 0; i < 100; ++i)
        wheelOver(root, overList, QPoint(0, -120));
    EXPECT_EQ(list->contentOffset(), list->maximumContentOffset());
}
