#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>

// The program's data folder: Documents/, Library/Caches/, Library/Preferences/ (user defaults)
// and the keychain stand-in. The root is YARRO_HOME, else the user's data folder for Yarro.
// Folders are created 0700 and files written 0600, always atomically.
class Storage
{
public:
    static QString root();
    // Points the data folder elsewhere (tests); an empty path returns to the default.
    static void setRoot(const QString& path);

    static QString documentsPath();
    static QString cachesPath();
    static QString preferencesPath();
    static QString keychainPath();

    // Makes the data folder ready at start: creates it (owner-only) when missing, tightens it and
    // the folders kept in it to owner-only access, and checks that a file can be written in it.
    // On failure error says which folder and why.
    static bool prepareRoot(QString* error);

    // Creates the folder and its parents with owner-only access; true when it exists after.
    static bool ensureFolder(const QString& path);
    // Replaces the file at path with data in one step: on any failure the old file stays as it
    // was. The new file is readable and writable by its owner only.
    static bool writeFileAtomically(const QString& path, const QByteArray& data);
    // The file's contents once the writes of it handed to the background writer have ended, so
    // that a read after a write gives what was written; nullopt when the file cannot be read or
    // holds more than maxBytes (then it is not read at all).
    static std::optional<QByteArray> readFile(const QString& path,
                                              qint64 maxBytes = std::numeric_limits<qint64>::max());
};
