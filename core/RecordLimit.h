#pragma once

#include <QJsonValue>
#include <QString>
#include <QtGlobal>

// How many records one list from a server keeps. A reply can list any number of records (400,000
// tiny ones fit well under the reply limit); a list keeps no more than a user pages through, so
// that parsing, holding, drawing and storing it costs what a list of that size costs, whatever
// the reply holds. The poster lists, the search results, the play records, the hot clips and the
// channel lists all keep at most perList records, the first ones the reply lists.
class RecordLimit
{
public:
    // 37 pulls of 27 posters: more than anyone pages through, and the size the poster lists'
    // scrolling is measured at.
    static constexpr qsizetype perList = 1000;
    // The longest file a list's cache may be to be read: a list kept as this program keeps it
    // (perList records at most, texts cut to what a view shows) comes to far less, and so does
    // a whole reply of the default reply limit that an earlier version kept. A longer file is
    // not read at all and counts as no cache.
    static constexpr qint64 maxStoredListBytes = 8 * 1024 * 1024;

    // The first `most` elements of list when it is an array longer than that (none for most <= 0);
    // list itself otherwise, whatever it is.
    static QJsonValue first(const QJsonValue& list, qsizetype most = perList);
    // reply with its list under key cut to the first `most` elements (first()); reply itself when
    // that list is not an array longer than that.
    static QJsonValue withListCut(const QJsonValue& reply, const QString& key, qsizetype most = perList);
};
