#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class CollectionView;
class OutageRetry;
class ImageView;
class RefreshFooterView;
class RefreshHeaderView;
class RefreshView;
class TuijianCollectionViewCell;
class YRORootVC;

// The loading of one poster list of a home screen: its first page (on a pull of the header,
// 2 seconds later), its next pages (on a pull of the footer), the filler records that complete
// every page to whole blocks, the last-page flag of the footer, the no-data picture and the
// property-list cache of its first page. What differs between lists and screens is in Rules;
// the records themselves are held by HomeList.
//
// Each request carries the kind of list it asked for (genre or recommendation kind) and the
// number of the first page it belongs to: a reply for a kind no longer chosen, for an older
// first page, or a next page of an older first page, is dropped, and a next page is asked only
// for the kind on show. At most one next page is asked at a time, and none while a first page is
// on its way (it would be appended to the list the first page is about to replace).
//
// A page counts the records actually read from it: a list holding none (numbers, texts, blank
// objects) is a page without records. A list keeps at most RecordLimit::perList records: a page
// is read only up to that many, and a list that holds them has no further page. A request that
// failed (no reply, or no JSON) is no page at all: the list keeps what it shows, without the
// no-data picture, and the screen shows the network message; the first page is then asked again
// by itself (OutageRetry) until one comes. The cache keeps what the first screens show: the first
// page's first records (as many as a first page asks for; the keys the list reads) and its total,
// and is written only for a page with records. It is read on a worker thread (the screen shows
// at once, the cached posters a moment later), and not shown once a reply has changed the list.
class HomeListFeed
{
public:
    // What one request asks: the address, the parameter text enciphered into the form body, the
    // key of the reply's list and the kind of list (empty for lists of one kind).
    struct Query
    {
        QString url;
        QString paramText;
        QString replyKey = QStringLiteral("datas");
        QString kind;
    };
    // The query for a page of the chosen kind (page 1 is the first page).
    using QueryMaker = std::function<Query(qint64 pageIndex, int size)>;

    enum class LastPageRule {
        CountAboveTotal,   // the footer stops when the list holds more entries than the total
        CountReachesTotal, // ... when it holds at least the total
    };

    struct Rules
    {
        int block = 9;                 // a page is padded to whole blocks of this many
        int firstPageSize = 27;
        int nextPageSize = 27;         // 0: the list has no next pages
        qint64 firstNextPageIndex = 2; // the page asked first after a first page
        bool readsTotal = true;        // the first page's "total" is the list's total
        bool clearsBeforeCheck = false; // a reply without records empties the list too
        bool scrollsToTop = false;     // a new first page shows from its top
        bool padsEmptyNextPage = false; // an accepted next page without records gets a block of fillers
        bool checksNetwork = true;     // the header asks nothing without a network (a toast instead)
        LastPageRule lastPage = LastPageRule::CountAboveTotal;
        QString cacheFile;             // file name in Documents; empty: no cache
        QString cacheKind;             // only first pages of this kind are cached (empty: any)
        QString emptyFirstPageLog;     // debug line for a first page without records ("%1": the reply)
        QString nextPageLog;           // debug line for each next-page reply
    };

    virtual ~HomeListFeed();

    // The views the list is shown in (any may be null).
    void attach(CollectionView* collectionView, RefreshHeaderView* header, RefreshFooterView* footer,
                ImageView* noDataImage);
    CollectionView* collectionView() const;
    RefreshHeaderView* header() const;
    RefreshFooterView* footer() const;
    ImageView* noDataImage() const;

    // Whether view is this list's header or footer.
    bool owns(const RefreshView* view) const;
    // The header or footer entered its loading state: its action follows 2 seconds later.
    void refreshViewBeganRefreshing(RefreshView* view);

    // Of a screen's lists: the one shown in collectionView (null when none), and the one whose
    // header or footer view is, which then takes its loading state.
    static HomeListFeed* shownIn(std::initializer_list<HomeListFeed*> feeds, const CollectionView* collectionView);
    static void refreshViewBeganRefreshing(std::initializer_list<HomeListFeed*> feeds, RefreshView* view);

    // The requests, at once.
    void loadFirstPage();
    void loadNextPage();
    // Reads the cached first page on a worker thread and shows it, when there is one (no fillers;
    // the total stays as it is) and no reply has changed the list meanwhile.
    void loadCache();
    // Whether the cache is being read.
    bool isReadingCache() const { return m_readingCache; }
    // Whether the first page is to be asked again by itself (its last request failed).
    bool isRetrying() const;

    virtual qsizetype count() const = 0;
    bool contains(qsizetype index) const { return index >= 0 && index < count(); }
    // Shows the record at index in a poster cell; nothing out of range.
    virtual void fillCell(TuijianCollectionViewCell* cell, qsizetype index, const QString& placeholder) const = 0;
    // The total the service reported with the latest first page; 0 before one.
    qint64 total() const { return m_total; }
    // The page the next next-page request asks for.
    qint64 pageIndex() const { return m_pageIndex; }
    // True while no next-page request is in flight.
    bool isLoading() const { return !m_nextPageInFlight; }
    // The kind of the records on show (empty before any).
    QString shownKind() const { return m_shownKind; }
    const Rules& rules() const { return m_rules; }

    static constexpr qint64 refreshDelayMs = 2000;
    // What the screen shows when a list cannot be asked for or its request failed.
    static QString networkMessage() { return QStringLiteral("请检查网络情况"); }

    // A poster cell showing title over the picture at posterUrl (placeholder, a bundled image,
    // until it has come, and for good when there is none).
    static void fillPosterCell(TuijianCollectionViewCell* cell, const QString& title, const QString& posterUrl,
                               const QString& placeholder);

protected:
    HomeListFeed(YRORootVC* screen, Rules rules, QueryMaker maker);

    virtual void clearRecords() = 0;
    // Reads the records of the first `most` elements of the reply's list as the page to append
    // next and returns how many there are: none when not one element gave a record
    // (HomeRecords::read).
    virtual int readPage(const QJsonValue& reply, const QString& key, qsizetype most) = 0;
    // Appends the page read last.
    virtual void appendPage() = 0;
    // The first `most` records of the page read last as the list's cache keeps them.
    virtual QJsonArray storedPage(qsizetype most) const = 0;
    virtual void appendFillers(int count) = 0;

private:
    // Whether a first page asked for by the user (told of a failure) or by the list itself.
    enum class Asker { User, Retry };

    QString currentKind() const;
    QString firstPageUrl() const;
    bool isLastPage() const;
    // Records of room the list has left (RecordLimit::perList).
    qsizetype room() const;
    void headerAction();
    void footerAction();
    void requestFirstPage(Asker asker);
    // The first page again after a failure, unless one is on its way.
    void retryFirstPage();
    // A page's reply; failed when the request got no JSON reply (NetWorkRequest::isFailedReply).
    void firstPageArrived(const Query& query, quint64 generation, Asker asker, const QJsonValue& reply, bool failed);
    void firstPageFailed(const Query& query, Asker asker);
    void tellNetworkFailure();
    void nextPageArrived(const Query& query, quint64 generation, const QJsonValue& reply, bool failed);
    // Reloads the view after any change of the list.
    void reload();
    void scrollToTop();
    void showNoData(bool shown);

    QPointer<YRORootVC> m_screen;
    Rules m_rules;
    QueryMaker m_maker;
    QPointer<CollectionView> m_collectionView;
    QPointer<RefreshHeaderView> m_header;
    QPointer<RefreshFooterView> m_footer;
    QPointer<ImageView> m_noDataImage;

    qint64 m_total = 0;
    qint64 m_pageIndex = 0;
    bool m_nextPageInFlight = false;
    bool m_firstPageInFlight = false; // the latest first-page request has no reply yet
    quint64 m_generation = 0;         // number of the latest first-page request
    QString m_shownKind;
    quint64 m_changes = 0;            // changes of the list (reloads), which a cache read looks at
    bool m_readingCache = false;
    std::unique_ptr<OutageRetry> m_retry;
};
