/*
 * Drives one home poster list: pulling the header asks for the first page, pulling the footer asks
 * for the next one, and replies fill the list through the subclass's record overrides. A
 * generation count drops replies to superseded requests, and the shown kind drops replies for a
 * kind no longer chosen. A failed first page goes to OutageRetry, which calls retryFirstPage until
 * a page arrives. The cached kind's first page is written to HomeListCache, and loadCache reads it
 * back unless a reload has happened meanwhile.
 */
#include "HomeListFeed.h"

#include "HomeListCache.h"
#include "Json.h"
#include "NetWorkRequest.h"
#include "NetWorkTest.h"
#include "OutageRetry.h"
#include "RecordLimit.h"
#include "RequestEnvelope.h"
#include "TuijianCollectionViewCell.h"
#include "YRORootVC.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "lists/CollectionView.h"
#include "lists/RefreshFooterView.h"
#include "lists/RefreshHeaderView.h"
#include "network/RemoteImageLoader.h"
#include "time/Timer.h"
#include "views/ImageView.h"
#include "views/Label.h"

#include <QJsonObject>
#include <QUrl>

HomeListFeed::HomeListFeed(YRORootVC* screen, Rules rules, QueryMaker maker)
    : m_screen(screen)
    , m_rules(std::move(rules))
    , m_maker(std::move(maker))
    , m_retry(std::make_unique<OutageRetry>(screen, [this] { retryFirstPage(); }))
{
}

HomeListFeed::~HomeListFeed() = default;

void HomeListFeed::attach(CollectionView* collectionView, RefreshHeaderView* header,
                          RefreshFooterView* footer, ImageView* noDataImage)
{
    m_collectionView = collectionView;
    m_header = header;
    m_footer = footer;
    m_noDataImage = noDataImage;
}

CollectionView* HomeListFeed::collectionView() const
{
    return m_collectionView;
}

RefreshHeaderView* HomeListFeed::header() const
{
    return m_header;
}

RefreshFooterView* HomeListFeed::footer() const
{
    return m_footer;
}

ImageView* HomeListFeed::noDataImage() const
{
    return m_noDataImage;
}

// A null view is refused first, so a feed without a header or footer never claims a null view.
bool HomeListFeed::owns(const RefreshView* view) const
{
    return view && (view == m_header || view == m_footer);
}

// Returns the first feed in the list that shows this collection view, or null; a null collection
// view matches no feed, not even one never attached.
HomeListFeed* HomeListFeed::shownIn(std::initializer_list<HomeListFeed*> feeds, const CollectionView* collectionView)
{
    for (HomeListFeed* feed : feeds)
        if (collectionView && feed && feed->collectionView() == collectionView)
            return feed;
    return nullptr;
}

// Hands the pull to the first feed that owns the view; a view that no feed owns is ignored.
void HomeListFeed::refreshViewBeganRefreshing(std::initializer_list<HomeListFeed*> feeds, RefreshView* view)
{
    for (HomeListFeed* feed : feeds) {
        if (feed && feed->owns(view)) {
            feed->refreshViewBeganRefreshing(view);
            return;
        }
    }
}

// The maker is asked afresh on each call, so the kind and URL follow whatever it reads at that
// moment.
QString HomeListFeed::currentKind() const
{
    return m_maker(1, m_rules.firstPageSize).kind;
}

QString HomeListFeed::firstPageUrl() const
{
    return m_maker(1, m_rules.firstPageSize).url;
}

bool HomeListFeed::isLastPage() const
{
    // A list already holding RecordLimit::perList items is last, whatever the total says.
    if (room() <= 0)
        return true;
    // Count includes fillers. With m_total 20 and 20 items, only the default rule calls the list
    // last; CountAboveTotal needs 21.
    return m_rules.lastPage == LastPageRule::CountAboveTotal ? count() > m_total : count() >= m_total;
}

qsizetype HomeListFeed::room() const
{
    return RecordLimit::perList - count();
}

bool HomeListFeed::isRetrying() const
{
    return m_retry->isWaiting();
}

void HomeListFeed::refreshViewBeganRefreshing(RefreshView* view)
{
    if (!view || !m_screen)
        return;
    if (view == m_header) {
        after(refreshDelayMs, m_screen, [this] { headerAction(); });
    } else if (view == m_footer) {
        if (m_rules.nextPageSize <= 0) {
            m_footer->endRefreshing(); // a list of one page asks nothing
            return;
        }
        after(refreshDelayMs, m_screen, [this] { footerAction(); });
    }
}

void HomeListFeed::headerAction()
{
    // With no network nothing is sent: the user is told, and OutageRetry fetches the first page
    // once it can.
    if (m_rules.checksNetwork && NetWorkTest::GetNetWorkType() == QLatin1String("not")) {
        tellNetworkFailure();
        // Once there is a network, the list comes by itself.
        m_retry->failed(firstPageUrl());
    } else {
        loadFirstPage();
    }
    // The header ends at once, whether a request went out or not; the reply arrives later on its
    // own.
    if (m_header)
        m_header->endRefreshing();
}

void HomeListFeed::footerAction()
{
    if (isLastPage()) {
        // Setting the flag returns the footer to idle.
        if (m_footer)
            m_footer->setNoMoreData(true);
        return;
    }
    // Only the list on show gets its next page, and only once its first page is in.
    if (!m_nextPageInFlight && !m_firstPageInFlight && m_shownKind == currentKind())
        loadNextPage();
    if (m_footer)
        m_footer->endRefreshing();
}

void HomeListFeed::loadFirstPage()
{
    requestFirstPage(Asker::User);
}

void HomeListFeed::retryFirstPage()
{
    if (m_firstPageInFlight)
        return; // its reply decides
    if (m_rules.checksNetwork && NetWorkTest::GetNetWorkType() == QLatin1String("not")) {
        m_retry->failed(firstPageUrl());
        return;
    }
    requestFirstPage(Asker::Retry);
}

void HomeListFeed::requestFirstPage(Asker asker)
{
    // A new first page resets paging and raises the generation, so any first or next page still in
    // flight is dropped when its reply comes.
    m_pageIndex = m_rules.firstNextPageIndex;
    m_firstPageInFlight = true;
    const quint64 generation = ++m_generation;
    const Query query = m_maker(1, m_rules.firstPageSize);
    RequestEnvelope::post(query.url, query.paramText, m_screen,
                          [this, query, generation, asker](const QJsonValue& reply, const auto& error) {
                              firstPageArrived(query, generation, asker, reply,
                                               NetWorkRequest::isFailedReply(reply, error));
                          },
                          {}, NetWorkRequest::ListCut{query.replyKey, RecordLimit::perList});
}

void HomeListFeed::loadNextPage()
{
    m_nextPageInFlight = true;
    // A next page keeps the current generation without raising it, so only a newer first page
    // makes its reply stale.
    const quint64 generation = m_generation;
    const Query query = m_maker(m_pageIndex, m_rules.nextPageSize);
    RequestEnvelope::post(query.url, query.paramText, m_screen,
                          [this, query, generation](const QJsonValue& reply, const auto& error) {
                              nextPageArrived(query, generation, reply,
                                              NetWorkRequest::isFailedReply(reply, error));
                          },
                          {}, NetWorkRequest::ListCut{query.replyKey, RecordLimit::perList});
}

void HomeListFeed::loadCache()
{
    if (m_rules.cacheFile.isEmpty() || !m_screen)
        return;
    m_readingCache = true;
    // reload raises m_changes, so a cache read that finishes after any reload is discarded.
    const quint64 changes = m_changes;
    HomeListCache::readInBackground(
        m_rules.cacheFile, m_rules.firstPageSize, m_screen, [this, changes](std::optional<QJsonObject> stored) {
            m_readingCache = false;
            // A reply that changed the list meanwhile is newer than the cache; the cache is of its
            // own kind, and another may have been chosen meanwhile.
            if (!stored || m_changes != changes || (!m_rules.cacheKind.isEmpty() && currentKind() != m_rules.cacheKind))
                return;
            clearRecords();
            readPage(*stored, HomeListCache::listKey(), m_rules.firstPageSize);
            appendPage();
            // The list now counts as showing the cache's kind, so a failed reply of another kind
            // still empties it.
            m_shownKind = m_rules.cacheKind;
            reload();
        });
}

void HomeListFeed::firstPageFailed(const Query& query, Asker asker)
{
    // A failure says nothing of what the list holds: the records on show stay, without the
    // no-data picture, and the screen tells the failure. Another kind's records would stand under
    // this kind's name: the list shows empty.
    if (query.kind != m_shownKind) {
        clearRecords();
        m_total = 0;
        m_shownKind = query.kind;
        reload();
        if (m_rules.scrollsToTop)
            scrollToTop();
    }
    showNoData(false);
    // The list itself asks again until a page comes; the user hears of the failure of what they
    // asked for, not of each attempt after it.
    m_retry->failed(query.url);
    if (asker == Asker::User)
        tellNetworkFailure();
}

void HomeListFeed::tellNetworkFailure()
{
    if (m_screen)
        m_screen->displayMessageWithText(networkMessage());
}

void HomeListFeed::firstPageArrived(const Query& query, quint64 generation, Asker asker, const QJsonValue& reply,
                                    bool failed)
{
    if (generation != m_generation)
        return; // a newer first page was asked meanwhile
    // The flag is cleared only for the current request, so a stale reply cannot let footerAction
    // start a next page before the first page is in.
    m_firstPageInFlight = false;
    if (query.kind != currentKind())
        return; // another kind was chosen meanwhile
    if (failed) {
        firstPageFailed(query, asker);
        return;
    }
    m_retry->succeeded();
    // With clearsBeforeCheck the list empties before the reply is read, so an empty reply leaves
    // it blank; otherwise old records stay until a page with records arrives.
    if (m_rules.clearsBeforeCheck) {
        clearRecords();
        m_shownKind = query.kind;
        reload();
        if (m_rules.scrollsToTop)
            scrollToTop();
    }
    // The first page may fill the list up to RecordLimit::perList, not only firstPageSize; it
    // waits in the subclass until appendPage.
    const int records = readPage(reply, query.replyKey, RecordLimit::perList);
    if (records == 0) {
        if (query.kind != m_shownKind) {
            // Another kind's records would stand under this kind's name: the list shows empty.
            clearRecords();
            m_total = 0;
            m_shownKind = query.kind;
            reload();
        }
        showNoData(true);
        if (!m_rules.emptyFirstPageLog.isEmpty())
            yLog() << m_rules.emptyFirstPageLog.arg(Log::excerpt(reply));
        return;
    }
    if (!m_rules.clearsBeforeCheck) {
        clearRecords();
        if (m_rules.scrollsToTop)
            scrollToTop();
    }
    // total is read whatever readsTotal says, because the cache file stores it too.
    const qint64 total = Json::integerValue(reply, QStringLiteral("total"));
    // Only the cached kind is written, or every kind when cacheKind is empty, and only
    // firstPageSize records, the same count loadCache reads back.
    if (!m_rules.cacheFile.isEmpty() && (m_rules.cacheKind.isEmpty() || query.kind == m_rules.cacheKind))
        HomeListCache::write(m_rules.cacheFile,
                             QJsonObject{{HomeListCache::listKey(), storedPage(m_rules.firstPageSize)},
                                         {QStringLiteral("total"), total}});
    if (m_rules.readsTotal)
        m_total = total;
    appendPage();
    // Pads to whole blocks: with block 3 and 7 records, (3 - 1) % 3 = 2 fillers; with 6 records,
    // (3 - 0) % 3 = 0.
    appendFillers((m_rules.block - records % m_rules.block) % m_rules.block);
    m_shownKind = query.kind;
    if (m_footer)
        m_footer->setNoMoreData(isLastPage());
    showNoData(false);
    reload();
}

void HomeListFeed::nextPageArrived(const Query& query, quint64 generation, const QJsonValue& reply, bool failed)
{
    // Cleared before any check, so a stale or failed reply still lets the next pull ask again.
    m_nextPageInFlight = false;
    if (generation != m_generation || query.kind != m_shownKind)
        return; // the list was asked for anew meanwhile
    if (failed) {
        // The same page is asked again with the next pull.
        tellNetworkFailure();
        return;
    }
    if (!m_rules.nextPageLog.isEmpty())
        yLog() << m_rules.nextPageLog.arg(Log::excerpt(reply));
    // With total 25 and block 6, 25 / 6 + 1 = 5, so pages up to index 5 pass the check below; a
    // reply with currentTotal 0 is dropped, and the page index stays the same.
    const qint64 total = Json::integerValue(reply, QStringLiteral("total"));
    const qint64 currentTotal = Json::integerValue(reply, QStringLiteral("currentTotal"));
    // The page must lie within the total (counted in blocks) and hold something.
    if (!(total / m_rules.block + 1 >= m_pageIndex && currentTotal > 0))
        return;
    // Asks for no more than room() records, so the records read stay within RecordLimit::perList.
    const int records = readPage(reply, query.replyKey, room());
    appendPage();
    // An empty page still advances the page index, and with padsEmptyNextPage it adds a whole
    // block of fillers.
    if (records == 0)
        appendFillers(m_rules.padsEmptyNextPage ? m_rules.block : 0);
    else
        appendFillers((m_rules.block - records % m_rules.block) % m_rules.block);
    ++m_pageIndex;
    reload();
}

void HomeListFeed::reload()
{
    ++m_changes;
    if (m_collectionView)
        m_collectionView->reloadData();
}

void HomeListFeed::scrollToTop()
{
    if (m_collectionView)
        m_collectionView->setContentOffset(m_collectionView->minimumContentOffset());
}

void HomeListFeed::showNoData(bool shown)
{
    if (m_noDataImage)
        m_noDataImage->setVisible(shown);
}

void HomeListFeed::fillPosterCell(TuijianCollectionViewCell* cell, const QString& title, const QString& posterUrl,
                                  const QString& placeholder)
{
    if (!cell)
        return;
    cell->movieName()->setText(title);
    RemoteImageLoader::setImageWithUrl(cell->movieImg(), QUrl(posterUrl), Resources::image(placeholder));
}
