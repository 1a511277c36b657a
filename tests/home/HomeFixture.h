#pragma once

#include "FakePeer.h"
#include "YarroTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QPointer>

#include <optional>

class Button;
class CollectionView;
class CollectionViewCell;
class HomeListFeed;
class QWidget;
class ViewController;
class YROiPadRootVC;
class YROiPhoneRootVC;

// A phone home screen against the fake back end: the service address points at the peer, the
// network is up (Wi-Fi), a user is logged in, and every list path answers from a script (an
// empty object until a test scripts it).
class HomeFixture : public YarroTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new home screen as the window's root (a previous one is replaced). Its lists read their
    // caches off the main thread: they show them a moment later.
    YROiPhoneRootVC* openHome();
    // openHome(), then waits until every list has read its cache.
    YROiPhoneRootVC* openHomeFromCaches();
    YROiPhoneRootVC* home() const;
    // A new tablet home screen as the window's root.
    YROiPadRootVC* openPad();

    // The back end's path of a service ("/series" -> "/yarrovideo/1.1.2/series").
    static QString apiPath(const QString& path) { return "/yarrovideo/1.1.2" + path; }
    // The deciphered parameters of a request, by name.
    static QMap<QString, QString> paramsOf(const RecordedRequest& request);
    // The parameters of every request to path, oldest first.
    QList<QMap<QString, QString>> paramsTo(const QString& path) const;
    // A pull of the list's header or footer: it enters its loading state, and its action follows
    // 2 seconds later.
    void pullHeader(HomeListFeed* feed);
    void pullFooter(HomeListFeed* feed);
    // Pulls the header while the peer holds the answers to path and the footer while that first
    // page is on its way; returns how many requests were then held, and lets them all be answered.
    int pullFooterWhileAFirstPageIsOnItsWay(HomeListFeed* feed, const QString& path);
    // A wheel notch over pos of root, as the window system delivers it: to the widget under the
    // pointer, going on to the views around it while none takes it.
    static void wheelOver(QWidget* root, QPoint pos, QPoint angle);
    // A notch in each of the four directions over pos of root.
    static void wheelEveryWay(QWidget* root, QPoint pos);
    // Notches down over list, shown in root: the first scrolls the list, a hundred more take it
    // to its end.
    static void expectTheWheelScrollsToTheEndOf(CollectionView* list, QWidget* root);
    // Runs the event loop until count requests to path have come (at least).
    bool waitForRequests(const QString& path, int count = 1);
    // Lets the answers sent so far reach the screen and be handled.
    void settle();

    // A list reply: "datas", "total" and, for next pages, "currentTotal".
    static QJsonObject listReply(const QJsonArray& datas, qint64 total,
                                 std::optional<qint64> currentTotal = std::nullopt);
    // count records named prefix0, prefix1, ... with ids prefix0, ... (series and variety,
    // movies and VR, recommendations of one content type).
    static QJsonArray tvRecords(int count, const QString& prefix);
    static QJsonArray movieRecords(int count, const QString& prefix);
    static QJsonArray tuijianRecords(int count, const QString& prefix, const QString& videoType);
    static QJsonArray hotRecords(int count, const QString& prefix);
    // count records of nothing but a numeric id (0, 1, ...), which every list reads: the most
    // records a reply of a given size can list.
    static QJsonArray tinyRecords(int count);

    // The titles a grid shows, from its list.
    static QStringList titles(const QList<class TVListModel>& list);
    static QStringList titles(const QList<class MovieListModel>& list);
    static QStringList titles(const QList<class TuijianListModel>& list);

    // Taps the user button of a home screen: the personal centre (a stand-in) slides in over it.
    void expectUserButtonOpensThePersonalCentre(ViewController* home);

    // The cell of item index, scrolled into view.
    static CollectionViewCell* cellAt(CollectionView* view, int index);

    FakePeer peer;

private:
    QPointer<YROiPhoneRootVC> m_home;
    QPointer<YROiPadRootVC> m_pad;
};
