/*
 * Runs libcurl's multi interface on Qt's event loop. Through onSocket, libcurl names the sockets
 * to watch, and each one gets a read and a write QSocketNotifier. Through onTimer, it asks for one
 * single-shot QTimer. Either event calls act, which lets libcurl work and then runs takeDone.
 * takeDone hands each finished transfer to the UpstreamReply set as its handle's private data,
 * then tells the replies queued through hasNews.
 */
#include "media/proxy/UpstreamClient.h"

#include "media/proxy/UpstreamReply.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <mutex>

namespace {

void initialiseOnce()
{
    static std::once_flag once;
    // call_once keeps the process-wide libcurl initialisation to a single run, even when clients
    // are made on several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

UpstreamClient::UpstreamClient(QObject* parent) : QObject(parent)
{
    initialiseOnce();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &UpstreamClient::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &UpstreamClient::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, mostConnections);
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, mostIdleConnections);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

UpstreamClient::~UpstreamClient()
{
    // Replies still here (children of their connections, which go first) no longer name it.
    curl_multi_cleanup(m_multi);
    for (const Watch& watch : std::as_const(m_watched)) {
        delete watch.read;
        delete watch.write;
    }
}

void UpstreamClient::add(CURL* easy)
{
    curl_multi_add_handle(m_multi, easy);
}

void UpstreamClient::remove(CURL* easy)
{
    curl_multi_remove_handle(m_multi, easy);
}

int UpstreamClient::onSocket(CURL*, curl_socket_t socket, int what, void* client, void*)
{
    auto* self = static_cast<UpstreamClient*>(client);
    // libcurl no longer needs this socket, and take drops its entry from the map.
    if (what == CURL_POLL_REMOVE) {
        const Watch watch = self->m_watched.take(socket);
        // Possibly called from within one of them: they go once it has returned.
        for (QSocketNotifier* notifier : {watch.read, watch.write}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        return 0;
    }
    // The first call for a socket makes both notifiers, and later calls only switch them.
    // CURL_POLL_IN enables read and disables write, and CURL_POLL_INOUT enables both.
    Watch& watch = self->m_watched[socket];
    if (!watch.read) {
        watch.read = new QSocketNotifier(socket, QSocketNotifier::Read, self);
        watch.write = new QSocketNotifier(socket, QSocketNotifier::Write, self);
        connect(watch.read, &QSocketNotifier::activated, self, [self, socket] { self->act(socket, CURL_CSELECT_IN); });
        connect(watch.write, &QSocketNotifier::activated, self, [self, socket] { self->act(socket, CURL_CSELECT_OUT); });
    }
    watch.read->setEnabled(what & CURL_POLL_IN);
    watch.write->setEnabled(what & CURL_POLL_OUT);
    return 0;
}

int UpstreamClient::onTimer(CURLM*, long timeoutMs, void* client)
{
    auto* self = static_cast<UpstreamClient*>(client);
    // A negative timeout asks for no timer. Others are capped at one day so the milliseconds fit
    // an int.
    if (timeoutMs < 0)
        self->m_timer->stop();
    else
        self->m_timer->start(int(std::min(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void UpstreamClient::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    takeDone();
}

void UpstreamClient::takeDone()
{
    int left = 0;
    // Drains libcurl's queue of messages and skips any that do not report a finished transfer.
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        UpstreamReply* reply = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &reply);
        // (The message is gone once the handle is removed or added again.)
        const CURLcode result = message->data.result;
        if (reply)
            reply->done(result);
    }
    // Replies that got their heads or more of their bodies say so once libcurl is out of the
    // way (what they do then may cancel them).
    const QList<QPointer<UpstreamReply>> news = std::exchange(m_news, {});
    for (const QPointer<UpstreamReply>& reply : news) {
        if (reply)
            reply->tell();
    }
}

void UpstreamClient::hasNews(UpstreamReply* reply)
{
    // The reply is told only at the end of the next takeDone.
    m_news.append(reply);
}
