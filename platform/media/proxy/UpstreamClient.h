#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <curl/curl.h>

#include <memory>

class QSocketNotifier;
class QTimer;
class UpstreamReply;

// Cookies kept for one item's reading (see UpstreamClient::newCookies).
using UpstreamCookies = std::shared_ptr<CURLSH>;

// How MediaProxy reads the servers: libcurl's multi interface run on the thread it lives on,
// through that thread's event loop (no thread of its own), so that a segment's bytes pass from
// the server's socket to the engine's without another thread or a copy between them. Connections
// to the servers are kept and reused across requests and items (at most mostConnections open,
// mostIdleConnections of them kept unused), host lookups are remembered, and each item's cookies
// stay its own (newCookies).
class UpstreamClient final : public QObject
{
    Q_OBJECT
public:
    static constexpr long mostConnections = 192;
    static constexpr long mostIdleConnections = 16;

    explicit UpstreamClient(QObject* parent = nullptr);
    ~UpstreamClient() override;

    // A jar for the cookies of one item's requests: what a server sets for one item is sent only
    // with that item's later requests.
    static UpstreamCookies newCookies();

    // --- for UpstreamReply ---
    void add(CURL* easy);
    void remove(CURL* easy);
    // reply has something new to tell once libcurl returns.
    void hasNews(UpstreamReply* reply);

private:
    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* client, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* client);
    void act(curl_socket_t socket, int events);
    void takeDone();

    struct Watch
    {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    CURLM* m_multi = nullptr;
    QTimer* m_timer = nullptr;
    QHash<curl_socket_t, Watch> m_watched;
    QList<QPointer<UpstreamReply>> m_news;
};
