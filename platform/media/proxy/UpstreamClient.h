#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <curl/curl.h>

class QSocketNotifier;
class QTimer;
class UpstreamReply;

// How MediaProxy reads the servers: libcurl's multi interface run on the thread it lives on,
// through that thread's event loop (no thread of its own), so that a segment's bytes pass from
// the server's socket to the engine's without another thread or a copy between them. Connections
// to the servers are kept and reused across requests and items (at most mostConnections open,
// mostIdleConnections of them kept unused) and host lookups are remembered. Cookies are not
// libcurl's: each item keeps its own (see ProxyCookieJar).
class UpstreamClient final : public QObject
{
    Q_OBJECT
public:
    static constexpr long mostConnections = 192;
    static constexpr long mostIdleConnections = 16;

    explicit UpstreamClient(QObject* parent = nullptr);
    ~UpstreamClient() override;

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
