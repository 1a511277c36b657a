/*
 * Builds the query makers of the home lists. Each maker returns a function that takes a page
 * number and size and gives an address under AppConfig::apiBaseUrl() and the parameter text from
 * RequestEnvelope. The fixed lists share pagedList. Movies reads the chosen genre on every call
 * and keeps it as the query's kind. Recommendations ignore page and size and build the path from
 * the kind itself.
 */
#include "HomeQueries.h"

#include "AccountKeys.h"
#include "AppConfig.h"
#include "RequestEnvelope.h"

namespace {

using Query = HomeListFeed::Query;
using Fields = RequestEnvelope::Fields;

// A paged list at path: its own fields, then the page and its size.
HomeListFeed::QueryMaker pagedList(const QString& path, const Fields& fields)
{
    // The lambda holds path and fields by value, so the maker outlives its arguments. Each call
    // adds pageIndex and size to the list's own fields: page 2 of size 27 gives pageIndex 2 and
    // size 27.
    return [path, fields](qint64 page, int size) {
        Query query;
        query.url = AppConfig::apiBaseUrl() + path;
        query.paramText = RequestEnvelope::paramText(
            fields + Fields{{QStringLiteral("pageIndex"), QString::number(page)}, {QStringLiteral("size"), QString::number(size)}});
        return query;
    };
}

} // namespace

HomeListFeed::QueryMaker HomeQueries::series()
{
    return pagedList(QStringLiteral("/series"), {{QStringLiteral("columnid"), QStringLiteral("20160308145534")}});
}

HomeListFeed::QueryMaker HomeQueries::variety()
{
    return pagedList(QStringLiteral("/varietyVideoServlet"),
                     {{QStringLiteral("oneColumnid"), QStringLiteral("20160308145349")},
                      {QStringLiteral("twoColumnid"), QStringLiteral("20160308145505")}});
}

HomeListFeed::QueryMaker HomeQueries::vr()
{
    return pagedList(QStringLiteral("/movie"), {{QStringLiteral("columnid"), QStringLiteral("20160308145552")},
                                                {QStringLiteral("twoColumnid"), QStringLiteral("20160507164039")}});
}

HomeListFeed::QueryMaker HomeQueries::movies(std::function<QString()> genre,
                                             std::function<QString(const QString&)> columnId)
{
    return [genre = std::move(genre), columnId = std::move(columnId)](qint64 page, int size) {
        // genre() is called on every request, so each page asks for the genre chosen at that
        // moment. The query carries that genre as its kind, so a reply for a genre no longer
        // chosen can be told apart.
        const QString kind = genre();
        Query query = pagedList(QStringLiteral("/movie"), {{QStringLiteral("columnid"), QStringLiteral("20160308145552")},
                                                          {QStringLiteral("twoColumnid"), columnId(kind)}})(page, size);
        query.kind = kind;
        return query;
    };
}

HomeListFeed::QueryMaker HomeQueries::recommendations(std::function<QString()> kind, UserValue userValue)
{
    return [kind = std::move(kind), userValue = std::move(userValue)](qint64, int) {
        Query query;
        query.kind = kind();
        // The kind is also the path: kind meWatching gives apiBaseUrl() followed by /meWatching.
        query.url = AppConfig::apiBaseUrl() + u'/' + query.kind;
        if (query.kind == QLatin1String("likeWatch")) {
            query.paramText = RequestEnvelope::paramText({{QStringLiteral("mobile"), userValue(AccountKeys::phoneNo)}});
            return query;
        }
        query.paramText = RequestEnvelope::paramText({{QStringLiteral("userId"), userValue(AccountKeys::userId)}});
        if (query.kind == QLatin1String("meWatching"))
            query.replyKey = QStringLiteral("videoDatas");
        return query;
    };
}
