#include "media/proxy/MediaProxySession.h"

#include "base/Log.h"
#include "media/proxy/MediaProxyConnection.h"

#include <QNetworkAccessManager>

MediaProxySession::MediaProxySession(MediaProxy* proxy, QByteArray token, const QUrl& upstream,
                                     MediaProxy::Breach breached)
    : m_proxy(proxy)
    , m_token(std::move(token))
    , m_onBreach(std::move(breached))
    , m_addresses(upstream)
{
    m_clock.start();
}

MediaProxySession::~MediaProxySession()
{
    // The connections first: each lets go of its reply before the manager deletes them all.
    qDeleteAll(findChildren<MediaProxyConnection*>(Qt::FindDirectChildrenOnly));
}

QNetworkAccessManager* MediaProxySession::network()
{
    if (!m_network && !m_breached) {
        m_network = new QNetworkAccessManager(this);
        // Redirects are followed by the connection, each checked as the first step of a request
        // is (see MediaProxyConnection).
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return m_network;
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
    if (m_network)
        std::exchange(m_network, nullptr)->deleteLater();
}
