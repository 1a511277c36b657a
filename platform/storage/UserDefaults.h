#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The user defaults: a dict of property-list values kept in memory and in one XML property list,
// Storage::preferencesPath() + "/defaults.plist". Reads come from memory, so a value reads back
// as soon as it is set. The changes of one turn of the event loop are written together, once,
// when the turn ends, by the background writer (BackgroundFileWriter): the main thread waits
// neither for the file nor for its sync, and the file is replaced in one step, whole after a kill
// at any moment, never by an older state. When a write fails the file keeps its previous contents
// and the change stays in memory (the next change or synchronize writes it again). A normal
// quit writes what is left and waits for it. A missing or unreadable file reads as empty
// defaults and is left alone until the next change. Main thread only.
class UserDefaults
{
public:
    static UserDefaults& standard();
    // Reads the defaults again from the file under the current Storage root (after the root was
    // pointed elsewhere, or to simulate a restart), once the changes made so far are written to
    // the file they were made for.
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

    // Stores value under key (the file follows at the end of the turn); an invalid QVariant
    // removes the key. The value is kept as it reads back from the file (integers as qint64,
    // dates to the second). A value that is not a property list (see PropertyList; a null among
    // them) is refused: false, and nothing changes.
    bool setValue(const QString& key, const QVariant& value);
    // Stores every value of values, so that they reach the file together or not at all. Refused
    // whole, with nothing changed, when one of them is not a property list.
    bool setValues(const QVariantMap& values);
    // value as it reads back once stored (texts without the characters the file cannot hold,
    // integers as qint64, dates to the second); an invalid QVariant when it cannot be stored.
    // Compare a value from elsewhere with a stored one in this form.
    static QVariant asStored(const QVariant& value);
    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setInteger(const QString& key, qint64 value);
    void remove(const QString& key);
    // Hands the current values to the background writer now rather than at the end of the turn
    // (they are written even when unchanged since a failed write); does not wait for the disk.
    void synchronize();
    // Hands the changes not yet handed over to the writer and waits until the file is written:
    // true when the last write of it succeeded, false when it failed (the file then keeps what
    // it had).
    bool flush();

private:
    UserDefaults();
    void load();
    // A change: the values go to the file at the end of this turn of the event loop.
    void changed();
    void writeChanges();

    QString m_path;
    QVariantMap m_values;
    // Changes not yet handed to the writer.
    bool m_changed = false;
    // A write at the end of the turn is asked for.
    bool m_writeAsked = false;
};
