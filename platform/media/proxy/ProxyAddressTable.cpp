#include "media/proxy/ProxyAddressTable.h"

#include <algorithm>

ProxyAddressTable::ProxyAddressTable(const QUrl& item)
{
    Listing held;
    add(item, AddressScope::Loopback, held, -1);
}

std::optional<int> ProxyAddressTable::add(const QUrl& address, AddressScope::Kind floor, Listing& listing,
                                          qint64 mostBytes)
{
    const QByteArray encoded = address.toEncoded();
    auto found = m_indexes.constFind(encoded);
    if (found == m_indexes.cend()) {
        if (mostBytes >= 0 && m_bytes + encoded.size() > mostBytes)
            return std::nullopt;
        found = m_indexes.insert(encoded, m_next);
        m_entries.insert(m_next, Kept{Entry{encoded, floor}, 0, {}});
        m_bytes += encoded.size();
        ++m_next;
    }
    Kept& kept = m_entries[*found];
    // Listed from nearer and from farther, it is read no nearer than the farther allows.
    kept.entry.floor = std::max(kept.entry.floor, floor);
    ++kept.holders;
    listing.append(*found);
    return *found;
}

void ProxyAddressTable::release(const Listing& listing)
{
    QList<int> gone;
    drop(listing, gone);
}

QList<int> ProxyAddressTable::list(int index, Listing listing)
{
    QList<int> gone;
    const auto kept = m_entries.find(index);
    if (kept == m_entries.end()) {
        // Gone meanwhile: nothing lists the playlist, so nothing keeps what it lists.
        drop(listing, gone);
        return gone;
    }
    drop(std::exchange(kept->listing, std::move(listing)), gone);
    return gone;
}

void ProxyAddressTable::drop(const Listing& listing, QList<int>& gone)
{
    // What goes lets go of what it listed in turn, without recursion (a chain may be long).
    QList<int> pending(listing);
    while (!pending.isEmpty()) {
        const int index = pending.takeLast();
        const auto kept = m_entries.find(index);
        if (kept == m_entries.end() || --kept->holders > 0)
            continue;
        pending.append(kept->listing);
        m_bytes -= kept->entry.address.size();
        m_indexes.remove(kept->entry.address);
        m_entries.erase(kept);
        gone.append(index);
    }
}

const ProxyAddressTable::Entry* ProxyAddressTable::at(int index) const
{
    const auto kept = m_entries.constFind(index);
    return kept == m_entries.cend() ? nullptr : &kept->entry;
}
