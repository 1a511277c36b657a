#include "media/proxy/MediaProxySession.h"

#include "base/Log.h"
#include "media/proxy/MediaProxyConnection.h"

MediaProxySession::MediaProxySession(MediaProxy* proxy, QByteArray token, MediaProxy::Breach breached)
    : m_proxy(proxy)
    , m_token(std::move(token))
    , m_onBreach(std::move(breached))
{
    m_clock.start();
}

MediaProxySession::~MediaProxySession()
{
    qDeleteAll(findChildren<MediaProxyConnection*>(Qt::FindDirectChildrenOnly));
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
