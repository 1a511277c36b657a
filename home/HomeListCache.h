#pragma once

#include "RecordLimit.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// The first pages of the home lists kept in the Documents folder, one property list per list:
// a dictionary holding the page's records under listKey() (each with the keys its list reads)
// and its "total", so that a file's size follows the records it keeps. Null values are left out
// (a property list cannot hold them, and the parser reads them as absent anyway). A write is
// made on the background writer's thread (the main thread waits neither for the file nor for its
// sync) and replaces the file in one step or leaves the old one; a read after a write gives what
// was written. A file that is missing, damaged, not a dictionary with entries, or longer than
// RecordLimit::maxStoredListBytes reads as none.
class HomeListCache
{
public:
    // The key of the records in a cache file ("datas", as in the reply they came with).
    static QString listKey() { return QStringLiteral("datas"); }
    static QString path(const QString& fileName);
    // The file's dictionary with its list cut to the first `most` records (RecordLimit::first),
    // read on the calling thread.
    static std::optional<QJsonObject> read(const QString& fileName, qsizetype most = RecordLimit::perList);
    // read() on a worker thread (BackgroundFileReader): the result comes to done on context's
    // thread, unless context has gone by then.
    static void readInBackground(const QString& fileName, qsizetype most, QObject* context,
                                 std::function<void(std::optional<QJsonObject>)> done);
    // Hands the dictionary to the background writer; when it cannot be stored the old file stays.
    static void write(const QString& fileName, const QJsonObject& contents);

private:
    static std::optional<QJsonObject> readFile(const QString& filePath, qsizetype most);
};
