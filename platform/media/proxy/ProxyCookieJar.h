#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookieJar>
#include <QUrl>

// The cookies the servers set while one item is read, sent back with the item's later requests
// as a browser sends them (by domain, path, expiry and the secure flag, through Qt's jar), and
// bounded as browsers bound theirs, so that a server that sets new cookies with every reply of a
// long stream costs a few hundred KiB at most:
// - of one reply, the first mostPerReply cookies are taken and the rest ignored;
// - a cookie whose name and value are longer than mostCookieBytes, or whose domain or path is
//   longer than mostAttributeBytes, is refused, as is one for https only that came over http;
// - past mostPerDomain cookies of one domain, mostCookies in all or mostBytes in all, the oldest
//   go (expired ones first), the newest being those set or set again last.
// The jar is the item's: it goes with it.
class ProxyCookieJar final : public QNetworkCookieJar
{
    Q_OBJECT
public:
    static constexpr int mostPerReply = 50;
    static constexpr qsizetype mostCookieBytes = 4096;
    static constexpr qsizetype mostAttributeBytes = 1024;
    static constexpr int mostPerDomain = 50;
    static constexpr int mostCookies = 3000;
    static constexpr qint64 mostBytes = 1024 * 1024;
    // What is sent of them with one request: the most specific first, those past it left out.
    static constexpr qsizetype mostSentBytes = 8 * 1024;

    explicit ProxyCookieJar(QObject* parent = nullptr);
    ~ProxyCookieJar() override;

    // Takes the cookies of a reply from url: the values of its Set-Cookie headers, in order.
    void takeFrom(const QUrl& url, const QList<QByteArray>& setCookies);
    // The Cookie header's value for a request to url; empty when no cookie goes with it.
    QByteArray headerFor(const QUrl& url) const;

    int count() const;
    // The bytes of the cookies held: their names, values, domains and paths.
    qint64 bytes() const { return m_bytes; }
    // Those of every jar there is, on any thread.
    static qint64 bytesHeld();

private:
    // Drops what is past the bounds, and counts the rest.
    void prune();

    qint64 m_bytes = 0;
};
