#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The keychain stand-in: generic-password items, each a value (bytes) under a service and an
// account, kept in one property list at Storage::keychainPath() (a dict of services, each a dict
// of accounts). The file is the owner's only (0600, in a 0700 folder) and replaced in one step
// on every change; it is read afresh on every call. A missing file, or one that holds no property
// list of items, holds no items; the next successful change starts it again. A file that is there
// but cannot be opened holds items that cannot be seen now: none is found, and every change is
// refused, so that none of them is written over.
class Keychain
{
public:
    // The item's value; nullopt when there is no such item.
    static std::optional<QByteArray> value(const QString& service, const QString& account);
    // Adds the item or replaces its value. False when the file could not be read or written (the
    // old file stays as it was) or a name holds a NUL character.
    static bool setValue(const QString& service, const QString& account, const QByteArray& value);
    // Deletes the item. False when there was no such item or the file could not be read or written.
    static bool remove(const QString& service, const QString& account);
};
