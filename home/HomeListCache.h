#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The first pages of the home lists kept in the Documents folder, one property list per list:
// a dictionary holding the page's records under listKey() (each with the keys its list reads)
// and its "total", so that a file's size follows the records it keeps. Null values are left out
// (a property list cannot hold them, and the parser reads them as absent anyway). A write
// replaces the file in one step or leaves the old one; a file that is missing, damaged or not a
// dictionary with entries reads as none.
class HomeListCache
{
public:
    // The key of the records in a cache file ("datas", as in the reply they came with).
    static QString listKey() { return QStringLiteral("datas"); }
    static QString path(const QString& fileName);
    static std::optional<QJsonObject> read(const QString& fileName);
    // False when the dictionary could not be stored (the old file then stays).
    static bool write(const QString& fileName, const QJsonObject& contents);
};
