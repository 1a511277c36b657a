#include "media/proxy/MediaProxySession.h"

#include "base/Log.h"
#include "media/proxy/MediaProxyConnection.h"

MediaProxySession::MediaProxySession(MediaProxy* proxy, QByteArray token, const QUrl& upstream,
                                     QString trustedCertificates, MediaProxy::Breach breached)
    : m_proxy(proxy)
    , m_token(std::move(token))
    , m_onBreach(std::move(breached))
    , m_addresses(upstream)
    , m_trustedCertificates(std::move(trustedCertificates))
{
    m_clock.start();
}

MediaProxySession::~MediaProxySession()
{
    qDeleteAll(findChildren<MediaProxyConnection*>(Qt::FindDirectChildrenOnly));
}

QString MediaProxySession::playlistGiven(int index, ProxyAddressTable::Listing listing,
                                         const EngineReadLimits::Given& given)
{
    // What the playlist no longer lists goes, and what those listed is no longer the engine's.
    const bool kept = m_addresses.at(index) != nullptr;
    for (const int gone : m_addresses.list(index, std::move(listing)))
        m_limits.forget(gone);
    // A playlist nothing lists any more (read again meanwhile without it) counts for nothing.
    return kept ? m_limits.playlistGiven(index, given) : QString();
}

void MediaProxySession::refused(const QString& limit, const QUrl& address)
{
    if (m_refused.contains(limit))
        return;
    m_refused.insert(limit);
    const QString shown =
        address.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    yWarn() << QStringLiteral("media proxy: %1; %2 is not read").arg(limit, Log::excerpt(shown));
}

void MediaProxySession::breach(const QString& reason)
{
    if (m_breached)
        return;
    m_breached = true;
    yWarn() << QStringLiteral("media proxy: %1; the item fails").arg(reason);
    // Known, and reported, before the engine can see its reading end and fail the item for that.
    m_proxy->recordBreach(m_token, reason);
    if (m_onBreach)
        m_onBreach(reason);
    for (MediaProxyConnection* connection : findChildren<MediaProxyConnection*>(Qt::FindDirectChildrenOnly))
        connection->end();
}
