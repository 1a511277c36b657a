#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The user defaults: a dict of property-list values kept in memory and in one XML property list,
// Storage::preferencesPath() + "/defaults.plist". Every change is written to the file at once, in
// one step; when the write fails the file keeps its previous contents and the change stays in
// memory (the next change or synchronize writes it again). A missing or unreadable file reads as
// empty defaults and is left alone until the next change. Main thread only.
class UserDefaults
{
public:
    static UserDefaults& standard();
    // Reads the defaults again from the file under the current Storage root (after the root was
    // pointed elsewhere, or to simulate a restart).
    static void reload();

    QString filePath() const { return m_path; }

    // The stored value; an invalid QVariant when absent.
    QVariant object(const QString& key) const;
    bool contains(const QString& key) const;
    // Absent: false. A boolean as stored; a number: non-zero; a text: "YES" or "true" in any
    // case (surrounding spaces ignored), or a text whose leading whole number is not 0.
    // Anything else: false.
    bool boolValue(const QString& key) const;
    // A text as stored; a number (or boolean, as 1 or 0) as its text; anything else nullopt.
    std::optional<QString> string(const QString& key) const;
    // Absent: 0. An integer as stored; a real truncated; a boolean as 1 or 0; a text's leading
    // whole number (0 when it has none).
    qint64 integer(const QString& key) const;
    // A dict as stored; anything else an empty map.
    QVariantMap dictionary(const QString& key) const;
    // An array as stored; anything else an empty list.
    QVariantList array(const QString& key) const;

    // Stores value under key and writes the file; an invalid QVariant removes the key. The value
    // is kept as it reads back from the file (integers as qint64, dates to the second). A value
    // that is not a property list (see PropertyList; a null among them) is refused: false, and
    // nothing changes.
    bool setValue(const QString& key, const QVariant& value);
    // Stores every value of values with one write of the file, so that they reach it together or
    // not at all. Refused whole, with nothing changed, when one of them is not a property list.
    bool setValues(const QVariantMap& values);
    // value as it reads back once stored (texts without the characters the file cannot hold,
    // integers as qint64, dates to the second); an invalid QVariant when it cannot be stored.
    // Compare a value from elsewhere with a stored one in this form.
    static QVariant asStored(const QVariant& value);
    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setInteger(const QString& key, qint64 value);
    void remove(const QString& key);
    // Writes the current values to the file; false when the write failed.
    bool synchronize();

private:
    UserDefaults();
    void load();

    QString m_path;
    QVariantMap m_values;
};
