/*
 * Keeps one item's playlist reads within fixed limits, using two budgets refilled by elapsed
 * steady-clock time (reads and bytes) and running totals of streams, entries and bytes kept per
 * playlist address. beginPlaylist spends one read as a playlist begins, and playlistBytes spends
 * bytes as they arrive. playlistGiven swaps an address's earlier share of the totals for its new
 * one, and forget withdraws it. Each check returns an empty string within the limits, else the
 * message of the limit broken.
 */
#include "media/proxy/EngineReadLimits.h"

#include <algorithm>

namespace {

QString nestsTooDeep()
{
    // Depth counts from 0, so mostDepth 2 allows three levels and the message says deeper than 3.
    return QStringLiteral("The stream's playlists nest deeper than %1 levels").arg(EngineReadLimits::mostDepth + 1);
}

// With sign -1 then +1, an address's old share leaves m_total before its new one enters, so
// m_total stays the sum of m_given.
void add(EngineReadLimits::Given& total, const EngineReadLimits::Given& given, int sign)
{
    total.streams += sign * given.streams;
    total.entries += sign * given.entries;
    total.bytes += sign * given.bytes;
}

}  // namespace

QString EngineReadLimits::beginPlaylist(int depth, qint64 nowMs)
{
    if (depth > mostDepth)
        return nestsTooDeep();
    refill(nowMs);
    // A fraction of a read left after refilling cannot be spent.
    if (m_reads < 1)
        return QStringLiteral("The stream's playlists are read more often than %1 times a second").arg(readsPerSecond);
    m_reads -= 1;
    return {};
}

int EngineReadLimits::streamsAllowed(int depth, int address) const
{
    if (depth >= mostDepth)
        return 0;
    // This address's own earlier streams are left out so a re-read is not charged twice: total 70
    // with 10 from it gives 64 - 60 = 4.
    return std::max(0, mostStreams - (m_total.streams - m_given.value(address).streams));
}

QString EngineReadLimits::playlistBytes(qint64 size, qint64 sizeSoFar, qint64 nowMs)
{
    if (sizeSoFar > mostPlaylistBytes)
        return playlistTooLarge();
    refill(nowMs);
    // The debt stays when the budget goes negative, so later playlists wait until refill has paid
    // it off.
    m_bytes -= double(size);
    if (m_bytes < 0)
        return QStringLiteral("The stream's playlists bring more than %1 MiB a second").arg(bytesPerSecond >> 20);
    return {};
}

QString EngineReadLimits::playlistGiven(int address, Given given)
{
    given.streams = std::max(0, given.streams);
    add(m_total, m_given.value(address), -1);
    add(m_total, given, 1);
    // Totals are recorded before the checks, so a breach still leaves them counted.
    m_given.insert(address, given);
    if (given.bytes > mostPlaylistBytes)
        return playlistTooLarge();
    if (given.entries > mostPlaylistEntries || m_total.entries > mostItemEntries)
        return tooManyEntries();
    if (m_total.bytes > mostItemBytes)
        return QStringLiteral("The stream's playlists come to more than %1 MiB").arg(mostItemBytes >> 20);
    return {};
}

void EngineReadLimits::forget(int address)
{
    // An unknown address takes a zeroed Given, so forgetting it twice changes nothing.
    add(m_total, m_given.take(address), -1);
}

QString EngineReadLimits::streamsRefused(int depth)
{
    // At the deepest level a listed stream would be a playlist one level deeper still.
    return depth >= mostDepth ? nestsTooDeep() : QStringLiteral("The stream lists more streams than a player plays");
}

QString EngineReadLimits::playlistTooLarge()
{
    return QStringLiteral("A playlist of the stream is larger than %1 MiB").arg(mostPlaylistBytes >> 20);
}

QString EngineReadLimits::tooManyEntries()
{
    return QStringLiteral("The stream's playlists list more than %1 addresses each or %2 together")
        .arg(mostPlaylistEntries)
        .arg(mostItemEntries);
}

QString EngineReadLimits::addressesTooLong()
{
    return QStringLiteral("The stream's playlists list more than %1 MiB of addresses").arg(mostAddressBytes >> 20);
}

QString EngineReadLimits::manifestRefused()
{
    return QStringLiteral("The stream lists its media in a form other than an HLS playlist");
}

void EngineReadLimits::refill(qint64 nowMs)
{
    // The first call only records the time, and a clock going back adds nothing: 250 ms gives 0.25
    // × 8 = 2 reads, capped at readsAtOnce.
    if (m_lastMs >= 0 && nowMs > m_lastMs) {
        const double seconds = double(nowMs - m_lastMs) / 1000.0;
        m_reads = std::min(double(readsAtOnce), m_reads + seconds * readsPerSecond);
        m_bytes = std::min(double(bytesAtOnce), m_bytes + seconds * double(bytesPerSecond));
    }
    m_lastMs = std::max(m_lastMs, nowMs);
}
