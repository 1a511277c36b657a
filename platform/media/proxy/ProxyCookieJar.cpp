#include "media/proxy/ProxyCookieJar.h"

#include <QDateTime>
#include <QHash>
#include <QNetworkCookie>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<qint64> s_bytesHeld{0};

qint64 bytesOf(const QNetworkCookie& cookie)
{
    return cookie.name().size() + cookie.value().size() + cookie.domain().toUtf8().size() +
           cookie.path().toUtf8().size();
}

// A domain cookie (".example.com") and a host's own ("example.com") count as one domain's.
QString domainOf(const QNetworkCookie& cookie)
{
    const QString domain = cookie.domain();
    return domain.startsWith(u'.') ? domain.mid(1) : domain;
}

}  // namespace

ProxyCookieJar::ProxyCookieJar(QObject* parent) : QNetworkCookieJar(parent) {}

ProxyCookieJar::~ProxyCookieJar()
{
    s_bytesHeld -= m_bytes;
}

void ProxyCookieJar::takeFrom(const QUrl& url, const QList<QByteArray>& setCookies)
{
    QList<QNetworkCookie> taken;
    for (const QByteArray& header : setCookies) {
        // Past those a reply may set, the rest is not even read.
        if (taken.size() >= mostPerReply)
            break;
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(header)) {
            if (taken.size() >= mostPerReply)
                break;
            if (cookie.name().size() + cookie.value().size() > mostCookieBytes ||
                cookie.domain().size() > mostAttributeBytes || cookie.path().size() > mostAttributeBytes)
                continue;
            // A cookie for https only comes from https.
            if (cookie.isSecure() && url.scheme().compare(u"https", Qt::CaseInsensitive) != 0)
                continue;
            taken.append(cookie);
        }
    }
    if (taken.isEmpty())
        return;
    setCookiesFromUrl(taken, url);
    prune();
}

QByteArray ProxyCookieJar::headerFor(const QUrl& url) const
{
    QByteArray header;
    for (const QNetworkCookie& cookie : cookiesForUrl(url)) {
        const QByteArray pair = cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        if (header.size() + 2 + pair.size() > mostSentBytes)
            break;
        if (!header.isEmpty())
            header += "; ";
        header += pair;
    }
    return header;
}

int ProxyCookieJar::count() const
{
    return int(allCookies().size());
}

qint64 ProxyCookieJar::bytesHeld()
{
    return s_bytesHeld.load();
}

void ProxyCookieJar::prune()
{
    // Newest last: a cookie set again is taken out and put at the end.
    const QList<QNetworkCookie> all = allCookies();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QHash<QString, int> perDomain;
    QList<QNetworkCookie> kept;
    qint64 bytes = 0;
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const QNetworkCookie& cookie = all[i];
        if (!cookie.isSessionCookie() && cookie.expirationDate() < now)
            continue;
        int& ofDomain = perDomain[domainOf(cookie)];
        if (ofDomain >= mostPerDomain)
            continue;
        // Past the bounds of all, this one and every older one go.
        const qint64 size = bytesOf(cookie);
        if (kept.size() >= mostCookies || bytes + size > mostBytes)
            break;
        ++ofDomain;
        bytes += size;
        kept.append(cookie);
    }
    if (kept.size() != all.size()) {
        std::reverse(kept.begin(), kept.end());
        setAllCookies(kept);
    }
    s_bytesHeld += bytes - m_bytes;
    m_bytes = bytes;
}
