#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>

// Property lists (XML or binary, read and written with libplist) as QVariant values:
//   boolean <-> bool                    integer <-> qint64 (any integer type on the way in)
//   real    <-> double (float too)      string  <-> QString
//   data    <-> QByteArray              date    <-> QDateTime (UTC on the way out)
//   dict    <-> QVariantMap (QVariantHash too)
//   array   <-> QVariantList (QStringList too)
// Anything else (an invalid or null QVariant, an unsigned integer above the signed 64-bit range,
// a date more than 68 years from 2001, a nesting deeper than maxDepth) cannot be written: the
// conversion fails as a whole and nothing is written. Texts and keys are written without the
// characters XML cannot hold (controls other than tab, line feed and carriage return, NUL
// among them; U+FFFE, U+FFFF; unpaired surrogates), in both forms, so that every file is
// well-formed XML and a value reads the same from either form.
// XML keeps dates to the second; binary keeps microseconds.
class PropertyList
{
public:
    // Deepest nesting of arrays and dicts written or read (the root counts as one level).
    static constexpr int maxDepth = 1024;

    // True when value can be written as a property list (see the table above).
    static bool isPropertyList(const QVariant& value);

    // The XML form of value; empty when value cannot be written.
    static QByteArray toXml(const QVariant& value);
    // The binary form ("bplist00") of value; empty when value cannot be written.
    static QByteArray toBinary(const QVariant& value);

    // Reads an XML or a binary property list. Anything unreadable (garbage, truncated data,
    // XML that is not well-formed, an unknown node type such as an archiver UID, a nesting
    // deeper than maxDepth, a binary object graph with a cycle or one that would expand far
    // beyond its own size, a date that cannot be written) gives nullopt. Characters XML cannot
    // hold are read as they stand (files of earlier versions may hold them).
    static std::optional<QVariant> fromData(const QByteArray& data);

    // Writes value as XML to path in one step (owner-only file). On any failure, a value that
    // cannot be written included, the file that was there stays as it was.
    static bool writeFile(const QString& path, const QVariant& value);
    // The same on the background writer's thread (BackgroundFileWriter), in the order of the
    // writes asked for: the caller waits neither for the conversion nor for the disk. A value
    // that cannot be written leaves the file as it was, with a warning.
    static void writeFileInBackground(const QString& path, const QVariant& value);
    // Reads the property list at path (as the writes of it asked so far leave it); nullopt when
    // the file is missing or unreadable, or longer than maxBytes (which is then not read).
    static std::optional<QVariant> readFile(const QString& path,
                                            qint64 maxBytes = std::numeric_limits<qint64>::max());
    // The same for a file that holds a dictionary: nullopt for anything else.
    static std::optional<QVariantMap> readDictionary(const QString& path,
                                                     qint64 maxBytes = std::numeric_limits<qint64>::max());
};
