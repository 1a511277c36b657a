#include "media/proxy/UpstreamReply.h"

#include <QTimer>

namespace {

// What a server may send before a reply's body.
constexpr qint64 kMostHeadBytes = 64 * 1024;
// libcurl's reads from a server's socket.
constexpr long kReadSize = 64 * 1024;

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Redirects lead to http or https only, and never from https to http.
bool mayFollow(const QUrl& from, const QUrl& to)
{
    if (!to.isValid() || to.host().isEmpty())
        return false;
    const QString scheme = to.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && from.scheme().toLower() == QLatin1String("http"));
}

bool isOneLine(QByteArrayView value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

}  // namespace

UpstreamReply::UpstreamReply(UpstreamClient* client, const QUrl& url, bool headOnly,
                             const QList<QPair<QByteArray, QByteArray>>& headers, UpstreamCookies cookies,
                             qint64 readBufferSize, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_easy(curl_easy_init())
    , m_cookies(std::move(cookies))
    , m_url(url)
    , m_bufferSize(readBufferSize)
{
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, each checked (see done).
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    // Straight to the servers: no proxy from the environment (nor from anywhere else).
    curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
    curl_easy_setopt(m_easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, kReadSize);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &UpstreamReply::onHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &UpstreamReply::onBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    if (headOnly)
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    if (m_cookies) {
        curl_easy_setopt(m_easy, CURLOPT_SHARE, m_cookies.get());
        curl_easy_setopt(m_easy, CURLOPT_COOKIEFILE, "");
    }
    for (const auto& [name, value] : headers) {
        if (isOneLine(name) && isOneLine(value) && !value.isEmpty())
            m_headers = curl_slist_append(m_headers, QByteArray(name + ": " + value).constData());
    }
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
    send();
}

UpstreamReply::~UpstreamReply()
{
    if (m_client)
        m_client->remove(m_easy);
    curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headers);
}

QByteArray UpstreamReply::header(QByteArrayView name) const
{
    for (const auto& [key, value] : m_replyHeaders) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool UpstreamReply::hasHeader(QByteArrayView name) const
{
    for (const auto& entry : m_replyHeaders) {
        if (name.compare(entry.first, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray UpstreamReply::read(qint64 most)
{
    QByteArray piece;
    if (most >= m_body.size()) {
        piece = std::exchange(m_body, {});
    } else {
        piece = m_body.first(most);
        m_body.remove(0, most);
    }
    if (m_paused && m_body.size() < m_bufferSize && m_client) {
        m_paused = false;
        // What libcurl held comes at once; the rest as the server sends it.
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
        if (!m_told)
            QTimer::singleShot(0, this, &UpstreamReply::tell);
    }
    return piece;
}

void UpstreamReply::send()
{
    m_status = 0;
    m_replyHeaders.clear();
    m_headerBytes = 0;
    m_redirecting = false;
    curl_easy_setopt(m_easy, CURLOPT_URL, m_url.toEncoded().constData());
    if (m_client)
        m_client->add(m_easy);
}

size_t UpstreamReply::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* reply = static_cast<UpstreamReply*>(self);
    const size_t length = size * count;
    reply->m_headerBytes += qint64(length);
    if (reply->m_headerBytes > kMostHeadBytes)
        return 0;
    const QByteArrayView line = QByteArrayView(data, qsizetype(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A reply's first line (an interim reply's, or one redirected, came before).
        reply->m_replyHeaders.clear();
        reply->m_redirecting = false;
        return length;
    }
    if (line.isEmpty()) {
        long status = 0;
        curl_easy_getinfo(reply->m_easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200)
            return length;
        if (isRedirect(status) && reply->hasHeader("Location")) {
            reply->m_redirecting = true;
            return length;
        }
        reply->m_status = int(status);
        reply->news();
        return length;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        reply->m_replyHeaders.append({line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    return length;
}

size_t UpstreamReply::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* reply = static_cast<UpstreamReply*>(self);
    const size_t length = size * count;
    // A redirect's own body is nothing to anyone.
    if (reply->m_redirecting)
        return length;
    if (reply->m_body.size() >= reply->m_bufferSize) {
        // Offered again once there is room.
        reply->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    reply->m_body.append(data, qsizetype(length));
    reply->news();
    return length;
}

void UpstreamReply::news()
{
    if (!m_told)
        return;
    m_told = false;
    if (m_client)
        m_client->hasNews(this);
}

void UpstreamReply::done(CURLcode result)
{
    if (m_client)
        m_client->remove(m_easy);
    if (result == CURLE_OK && m_redirecting) {
        char* location = nullptr;
        curl_easy_getinfo(m_easy, CURLINFO_REDIRECT_URL, &location);
        const QUrl next = location ? QUrl::fromEncoded(location, QUrl::StrictMode) : QUrl();
        if (++m_redirects <= mostRedirects && mayFollow(m_url, next)) {
            m_url = next;
            send();
            return;
        }
        result = CURLE_TOO_MANY_REDIRECTS;
    }
    m_finished = true;
    m_failed = result != CURLE_OK || m_status == 0;
    tell();
    emit finished();
}

void UpstreamReply::tell()
{
    m_told = true;
    emit readyRead();
}
