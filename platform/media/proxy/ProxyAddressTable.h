#pragma once

#include "media/proxy/AddressScope.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>

#include <optional>

// The addresses one session's playlists have listed, each given to the engine as its index in
// this table (see MediaProxy::addressOf), so that what the engine is given for an address, and
// holds, does not grow with the address a server wrote.
//
// The item's own address is entry 0, kept for the session's life. Every other entry is kept while
// the last version of a playlist still kept lists it: a playlist read again (a live one) lists
// anew, and what its last version no longer lists goes, with what that listed in turn. An
// address listed again keeps its index, so the engine's copy of a playlist read twice names the
// same addresses. Each entry also keeps the scope of the playlist that listed it, nearer than
// which it may not be read (see AddressScope).
class ProxyAddressTable
{
public:
    // The indexes of what one version of a playlist lists.
    using Listing = QList<int>;

    struct Entry
    {
        QByteArray address;  // encoded, http or https
        AddressScope::Kind floor = AddressScope::Loopback;
    };

    // A table whose entry 0 is item, to be read from anywhere.
    explicit ProxyAddressTable(const QUrl& item);

    // The index of address, listed by a playlist read from floor, added to listing; nothing when
    // that would take the table past mostBytes of addresses. Taken back with release unless given
    // to list.
    std::optional<int> add(const QUrl& address, AddressScope::Kind floor, Listing& listing, qint64 mostBytes);
    // What a listing took, given back (a playlist that was not given to the engine after all).
    void release(const Listing& listing);
    // The playlist at index lists listing from now on, in place of what it listed before (taken
    // back); returns the entries that went with it, each no longer listed by anything kept.
    QList<int> list(int index, Listing listing);

    // The entry at index; nullptr for none (never given, or gone).
    const Entry* at(int index) const;

private:
    struct Kept
    {
        Entry entry;
        int holders = 0;  // listings kept that list it (entry 0: one more, for good)
        Listing listing;  // what it lists, when a playlist
    };

    void drop(const Listing& listing, QList<int>& gone);

    QHash<int, Kept> m_entries;
    QHash<QByteArray, int> m_indexes;
    int m_next = 0;
    qint64 m_bytes = 0;
};
