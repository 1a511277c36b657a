#include "media/proxy/EngineReadLimits.h"

#include <algorithm>

namespace {

QString nestsTooDeep()
{
    return QStringLiteral("The stream's playlists nest deeper than %1 levels").arg(EngineReadLimits::mostDepth + 1);
}

}  // namespace

QString EngineReadLimits::beginPlaylist(int depth, qint64 nowMs)
{
    if (depth > mostDepth)
        return nestsTooDeep();
    refill(nowMs);
    if (m_reads < 1)
        return QStringLiteral("The stream's playlists are read more often than %1 times a second").arg(readsPerSecond);
    m_reads -= 1;
    return {};
}

int EngineReadLimits::streamsAllowed(int depth) const
{
    return depth >= mostDepth ? 0 : std::max(0, mostStreams - m_streams);
}

QString EngineReadLimits::playlistBytes(qint64 size, qint64 sizeSoFar, qint64 nowMs)
{
    if (sizeSoFar > mostPlaylistBytes)
        return QStringLiteral("A playlist of the stream is larger than %1 MiB").arg(mostPlaylistBytes >> 20);
    refill(nowMs);
    m_bytes -= double(size);
    if (m_bytes < 0)
        return QStringLiteral("The stream's playlists bring more than %1 MiB a second").arg(bytesPerSecond >> 20);
    return {};
}

void EngineReadLimits::playlistRead(int streams)
{
    m_streams += std::max(0, streams);
}

QString EngineReadLimits::streamsRefused(int depth)
{
    // At the deepest level a listed stream would be a playlist one level deeper still.
    return depth >= mostDepth ? nestsTooDeep() : QStringLiteral("The stream lists more streams than a player plays");
}

void EngineReadLimits::refill(qint64 nowMs)
{
    if (m_lastMs >= 0 && nowMs > m_lastMs) {
        const double seconds = double(nowMs - m_lastMs) / 1000.0;
        m_reads = std::min(double(readsAtOnce), m_reads + seconds * readsPerSecond);
        m_bytes = std::min(double(bytesAtOnce), m_bytes + seconds * double(bytesPerSecond));
    }
    m_lastMs = std::max(m_lastMs, nowMs);
}
