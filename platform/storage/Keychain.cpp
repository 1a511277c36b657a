/*
 * Keeps byte values under a service and then an account in one property-list dict file, and reads
 * the whole file afresh on each call. readItems tells a missing or unparsable file (no items)
 * apart from one that is there but will not open (nullopt). setValue and remove edit the map they
 * read and pass all of it to writeItems, which rewrites the whole file.
 */
#include "storage/Keychain.h"

#include "storage/PropertyList.h"
#include "storage/Storage.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace {

// The items in the file: none when it is missing or unreadable, nullopt when it is there but
// cannot be opened (so that a change does not write over items it could not see).
std::optional<QVariantMap> readItems()
{
    QFile file(Storage::keychainPath());
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? std::nullopt : std::optional<QVariantMap>(QVariantMap());
    const std::optional<QVariant> stored = PropertyList::fromData(file.readAll());
    // A file that does not parse, or holds something other than a dict, counts as empty, so the
    // next change replaces it.
    if (stored && stored->typeId() == QMetaType::QVariantMap)
        return stored->toMap();
    return QVariantMap();
}

bool writeItems(const QVariantMap& items)
{
    const QString folder = QFileInfo(Storage::keychainPath()).path();
    if (!Storage::ensureFolder(folder))
        return false;
    // The folder is ours alone even when something else made it first.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return PropertyList::writeFile(Storage::keychainPath(), items);
}

} // namespace

std::optional<QByteArray> Keychain::value(const QString& service, const QString& account)
{
    // A file that cannot be opened reads as empty here, so every lookup misses.
    const QVariant accounts = readItems().value_or(QVariantMap()).value(service);
    if (accounts.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant item = accounts.toMap().value(account);
    if (item.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return item.toByteArray();
}

bool Keychain::setValue(const QString& service, const QString& account, const QByteArray& value)
{
    std::optional<QVariantMap> read = readItems();
    if (!read)
        return false;
    QVariantMap& items = *read;
    const QVariant accounts = items.value(service);
    // A service entry that is not a dict is replaced by a new dict holding only this account.
    QVariantMap forService = accounts.typeId() == QMetaType::QVariantMap ? accounts.toMap() : QVariantMap();
    forService.insert(account, value);
    items.insert(service, forService);
    // A service or account holding NUL leaves toXml nothing to write, so writeFile returns false
    // and the old file stays.
    return writeItems(items);
}

bool Keychain::remove(const QString& service, const QString& account)
{
    std::optional<QVariantMap> read = readItems();
    if (!read)
        return false;
    QVariantMap& items = *read;
    const QVariant accounts = items.value(service);
    if (accounts.typeId() != QMetaType::QVariantMap)
        return false;
    QVariantMap forService = accounts.toMap();
    if (forService.remove(account) == 0)
        return false;
    // Removing the last account also removes its service, so no empty dict is left behind.
    if (forService.isEmpty())
        items.remove(service);
    else
        items.insert(service, forService);
    return writeItems(items);
}
