#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The first pages of the home lists kept in the Documents folder, one property list per list,
// holding the reply object as it came (less its null values, which a property list cannot hold
// and the parser reads as absent anyway). A write replaces the file in one step or leaves the
// old one; a file that is missing, damaged or not a dictionary with entries reads as none.
class HomeListCache
{
public:
    static QString path(const QString& fileName);
    static std::optional<QJsonObject> read(const QString& fileName);
    // False when the reply could not be stored (the old file then stays).
    static bool write(const QString& fileName, const QJsonObject& reply);
};
