#include "media/proxy/UpstreamReply.h"

#include "media/proxy/ContentDecoder.h"

#include <QFile>
#include <QHostAddress>
#include <QTimer>

#include <sys/socket.h>

namespace {

// What a server may send before a reply's body.
constexpr qint64 kMostHeadBytes = 64 * 1024;
// libcurl's reads from a server's socket.
constexpr long kReadSize = 64 * 1024;

bool isOneLine(QByteArrayView value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

}  // namespace

UpstreamReply::UpstreamReply(UpstreamClient* client, const QUrl& url, bool headOnly,
                             const QList<QPair<QByteArray, QByteArray>>& headers, ProxyCookieJar* cookies,
                             const QString& trustedCertificates, AddressScope::Kind floor, qint64 readBufferSize, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_easy(curl_easy_init())
    , m_cookies(cookies)
    , m_url(url)
    , m_bufferSize(readBufferSize)
    , m_floor(floor)
{
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is the reader's to follow.
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    // HTTP/1.1 alone: a paused HTTP/2 stream goes on taking the server's data into libcurl, up to
    // its window, past what may wait here (readBufferSize); over HTTP/1.1 the pause stops the
    // reading of the socket. The engine reads one stream per connection anyway.
    curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Straight to the servers: no proxy from the environment (nor from anywhere else).
    curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
    // A compressed body is decoded here, where its end is seen (libcurl's decoder takes a stream
    // cut short, framed by chunks or by the connection's end, for a whole one).
    curl_easy_setopt(m_easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    m_headers = curl_slist_append(m_headers, "Accept-Encoding: gzip, deflate");
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, kReadSize);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &UpstreamReply::onHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &UpstreamReply::onBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETFUNCTION, &UpstreamReply::onOpenSocket);
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &UpstreamReply::onRequestDue);
    curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, this);
    if (headOnly)
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    if (!trustedCertificates.isEmpty()) {
        // These authorities alone (libcurl copies the text).
        curl_easy_setopt(m_easy, CURLOPT_CAINFO, QFile::encodeName(trustedCertificates).constData());
        curl_easy_setopt(m_easy, CURLOPT_CAPATH, nullptr);
    }
    QList<QPair<QByteArray, QByteArray>> sent = headers;
    if (m_cookies)
        sent.append({"Cookie", m_cookies->headerFor(m_url)});
    for (const auto& [name, value] : std::as_const(sent)) {
        if (isOneLine(name) && isOneLine(value) && !value.isEmpty())
            m_headers = curl_slist_append(m_headers, QByteArray(name + ": " + value).constData());
    }
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(m_easy, CURLOPT_URL, m_url.toEncoded().constData());
    if (m_client)
        m_client->add(m_easy);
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

bool UpstreamReply::isDecoded() const
{
    return ContentDecoder::codingOf(header("Content-Encoding")) == ContentDecoder::Coding::Compressed;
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
    if (m_decoder && m_decoder->hasPending() && !m_failed) {
        const bool wasFinished = m_finished;
        if (!decode()) {
            failDecoding();
        } else if (m_finished && !wasFinished) {
            // Its stream ended.
            finishLater();
        }
    }
    if (m_paused && !m_finished && m_body.size() < m_bufferSize && !(m_decoder && m_decoder->hasPending()) &&
        m_client) {
        m_paused = false;
        // What libcurl held comes at once; the rest as the server sends it.
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
        if (!m_told)
            QTimer::singleShot(0, this, &UpstreamReply::tell);
    }
    return piece;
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
        // A reply's first line (an interim reply's came before).
        reply->m_replyHeaders.clear();
        return length;
    }
    if (line.isEmpty()) {
        long status = 0;
        curl_easy_getinfo(reply->m_easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200)
            return length;
        reply->m_status = int(status);
        reply->keepCookies();
        reply->news();
        return length;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        reply->m_replyHeaders.append({line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    return length;
}

void UpstreamReply::keepCookies()
{
    if (!m_cookies)
        return;
    QList<QByteArray> set;
    for (const auto& [name, value] : std::as_const(m_replyHeaders)) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            set.append(value);
    }
    if (!set.isEmpty())
        m_cookies->takeFrom(m_url, set);
}

size_t UpstreamReply::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* reply = static_cast<UpstreamReply*>(self);
    const size_t length = size * count;
    if (reply->m_body.size() >= reply->m_bufferSize || (reply->m_decoder && reply->m_decoder->hasPending())) {
        // Offered again once there is room.
        reply->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // (Anything but the length taken fails the transfer.)
    if (!reply->take(QByteArrayView(data, qsizetype(length))))
        return 0;
    reply->news();
    return length;
}

bool UpstreamReply::take(QByteArrayView piece)
{
    if (!std::exchange(m_bodyBegun, true)) {
        switch (ContentDecoder::codingOf(header("Content-Encoding"))) {
        case ContentDecoder::Coding::Plain:
            break;
        case ContentDecoder::Coding::Compressed:
            m_decoder = std::make_unique<ContentDecoder>();
            break;
        case ContentDecoder::Coding::Unreadable:
            return false;
        }
    }
    if (!m_decoder) {
        m_body.append(piece);
        return true;
    }
    // Whatever follows the compressed stream is not read: the transfer ends there.
    if (m_decoder->ended())
        return false;
    m_decoder->give(piece);
    return decode();
}

bool UpstreamReply::decode()
{
    // Decoded no further than there is room for; the rest as the body is read.
    if (!m_decoder->decodeInto(m_body, m_bufferSize))
        return false;
    // The body ends with its stream, whether or not the server has sent all it meant to.
    if (m_decoder->ended())
        m_finished = true;
    // The server ended the transfer before the stream's end: the body came cut short.
    else if (m_finished && !m_decoder->hasPending() && !m_decoder->isWhole())
        m_failed = true;
    return true;
}

void UpstreamReply::failDecoding()
{
    m_failed = true;
    if (std::exchange(m_finished, true))
        return;
    if (m_client)
        m_client->remove(m_easy);
    finishLater();
}

void UpstreamReply::finishLater()
{
    // Told once the reader's read has returned.
    QTimer::singleShot(0, this, [this] {
        tell();
        emit finished();
    });
}

curl_socket_t UpstreamReply::onOpenSocket(void* self, curlsocktype, curl_sockaddr* address)
{
    const QHostAddress peer(&address->addr);
    if (peer.isNull() || !static_cast<UpstreamReply*>(self)->mayRead(peer))
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int UpstreamReply::onRequestDue(void* self, char* serverAddress, char*, int, int)
{
    const QHostAddress peer(QString::fromLatin1(serverAddress));
    return !peer.isNull() && static_cast<UpstreamReply*>(self)->mayRead(peer) ? CURL_PREREQFUNC_OK
                                                                               : CURL_PREREQFUNC_ABORT;
}

bool UpstreamReply::mayRead(const QHostAddress& address)
{
    const AddressScope::Kind scope = AddressScope::of(address);
    if (!AddressScope::stepAllowed(m_floor, scope)) {
        m_nearer = true;
        return false;
    }
    m_scope = scope;
    return true;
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
    m_finished = true;
    if (m_decoder && m_decoder->ended()) {
        // Whole, however the transfer ended after it.
    } else if (result != CURLE_OK || m_status == 0) {
        m_failed = true;
    } else if (m_decoder && !m_decoder->hasPending() && !m_decoder->isWhole()) {
        // All of it decoded, and its stream did not come to its end.
        m_failed = true;
    }
    tell();
    emit finished();
}

void UpstreamReply::tell()
{
    m_told = true;
    emit readyRead();
}
