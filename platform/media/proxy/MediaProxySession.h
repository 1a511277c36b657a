#pragma once

#include "media/proxy/EngineReadLimits.h"
#include "media/proxy/MediaProxy.h"
#include "media/proxy/ProxyAddressTable.h"
#include "media/proxy/ProxyCookieJar.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

// What MediaProxy keeps of one item while the engine reads it: the limits counted so far, the
// table of the addresses its playlists listed, the cookies its requests keep, and the connections
// that serve it (its children), all on the proxy's thread. A breach ends them and refuses the
// rest.
class MediaProxySession final : public QObject
{
    Q_OBJECT
public:
    // The item's own address is upstream.
    // Its https servers are checked against the authorities of the file trustedCertificates
    // names, when it names one, in place of the system's.
    MediaProxySession(MediaProxy* proxy, QByteArray token, const QUrl& upstream, QString trustedCertificates,
                      MediaProxy::Breach breached);
    ~MediaProxySession() override;

    const QByteArray& token() const { return m_token; }
    EngineReadLimits& limits() { return m_limits; }
    ProxyAddressTable& addresses() { return m_addresses; }
    const ProxyAddressTable& addresses() const { return m_addresses; }
    // The playlist at index gave the engine listing and given: kept in place of what it gave
    // before, and counted. Empty when the item's playlists are within the limits together; else
    // what they break.
    QString playlistGiven(int index, ProxyAddressTable::Listing listing, const EngineReadLimits::Given& given);
    // Milliseconds on a steady clock, for the limits.
    qint64 now() const { return m_clock.elapsed(); }
    bool isBreached() const { return m_breached; }
    // The jar of the cookies the session's requests keep (as the engine's own reading of the item
    // would); it goes with the session.
    ProxyCookieJar* cookies() { return &m_cookies; }
    const QString& trustedCertificates() const { return m_trustedCertificates; }
    // The session broke a limit: recorded and reported once, before every connection serving it
    // is closed and its requests cancelled.
    void breach(const QString& reason);
    // A request of the session's is refused for the limit it would go past (a redirect, an
    // address nearer to the program than its server): a warning names the limit, once per
    // limit for the session, with what was refused (address, an outside text, cut as the log
    // cuts such text: only its scheme, host and path).
    void refused(const QString& limit, const QUrl& address);

private:
    MediaProxy* m_proxy = nullptr;
    QByteArray m_token;
    MediaProxy::Breach m_onBreach;
    EngineReadLimits m_limits;
    ProxyAddressTable m_addresses;
    QElapsedTimer m_clock;
    QString m_trustedCertificates;
    ProxyCookieJar m_cookies{this};  // (a child: on the session's thread)
    bool m_breached = false;
    QSet<QString> m_refused;  // the limits warned of
};
