#include "media/proxy/MediaProxy.h"

#include "base/Log.h"
#include "base/Settings.h"
#include "media/proxy/MediaProxyConnection.h"
#include "media/proxy/MediaProxySession.h"
#include "media/proxy/ProxyAddressTable.h"
#include "media/proxy/UpstreamClient.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::mutex s_instanceLock;
MediaProxy* s_instance = nullptr;
QThread* s_thread = nullptr;
bool s_started = false;
std::atomic<int> s_replies{0};

// Random and long enough that no one but the engine, which is given it, names a session.
QByteArray newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

bool isToken(QByteArrayView text)
{
    if (text.size() != 32)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Where a refused address leads.
const QByteArray kRefused = QByteArrayLiteral("refused");
// Connections not taken yet wait in the system's queue, which holds none of the program's
// descriptors: long enough that the engine's are not dropped while the proxy goes through a flood
// of others, or waits for its own to end.
constexpr int kListenBacklog = 4096;
// A connection is handed over once its first bytes have come, or after about this long without:
// the engine sends its request as soon as it has connected, while connections that send nothing
// stay with the system meanwhile.
constexpr int kDeferSeconds = 1;

// The extension of an address's last path segment (else of its query's end, as a segment server
// may name its file there), which the engine's HLS reader compares with what it finds in the
// segment: up to 8 letters and digits.
QByteArray extensionOf(const QUrl& address)
{
    const auto extension = [](const QByteArray& text) {
        const qsizetype dot = text.lastIndexOf('.');
        if (dot < 0)
            return QByteArray();
        const QByteArray found = text.mid(dot + 1);
        const bool plain = !found.isEmpty() && found.size() <= 8 && std::all_of(found.begin(), found.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
        return plain ? found : QByteArray();
    };
    const QByteArray path = address.path(QUrl::FullyEncoded).toLatin1();
    const QByteArray found = extension(path.mid(path.lastIndexOf('/') + 1));
    return !found.isEmpty() ? found : extension(address.query(QUrl::FullyEncoded).toLatin1());
}

}  // namespace

MediaProxy* MediaProxy::instance()
{
    std::lock_guard guard(s_instanceLock);
    if (s_started || !QCoreApplication::instance())
        return s_instance;
    s_started = true;
    auto* proxy = new MediaProxy;
    if (!proxy->m_server->isListening()) {
        yWarn() << "media proxy: cannot listen on the loopback address; remote items will not play";
        delete proxy;
        return nullptr;
    }
    s_thread = new QThread;
    s_thread->setObjectName(QStringLiteral("media proxy"));
    proxy->moveToThread(s_thread);
    // Its reading of the servers is set up on its thread while the engine gets the first item.
    QMetaObject::invokeMethod(proxy, [proxy] { proxy->upstream(); }, Qt::QueuedConnection);
    s_thread->start();
    s_instance = proxy;
    // Stopped while the application is still whole.
    qAddPostRoutine(&MediaProxy::stop);
    return s_instance;
}

void MediaProxy::stop()
{
    MediaProxy* proxy = nullptr;
    QThread* thread = nullptr;
    {
        std::lock_guard guard(s_instanceLock);
        proxy = std::exchange(s_instance, nullptr);
        thread = std::exchange(s_thread, nullptr);
    }
    if (!proxy)
        return;
    QMetaObject::invokeMethod(proxy, [proxy] { delete proxy; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}

MediaProxy::MediaProxy() : m_server(new QTcpServer(this))
{
    m_server->setListenBacklogSize(kListenBacklog);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return;
    m_authority = "127.0.0.1:" + QByteArray::number(m_server->serverPort());
    m_address = QStringLiteral("http://") + QString::fromLatin1(m_authority);
    ::setsockopt(int(m_server->socketDescriptor()), IPPROTO_TCP, TCP_DEFER_ACCEPT, &kDeferSeconds, sizeof(kDeferSeconds));
    connect(m_server, &QTcpServer::newConnection, this, &MediaProxy::accept);
}

MediaProxy::~MediaProxy()
{
    // The sessions not closed yet go with it (a player that outlives the application), and the
    // connections that serve none yet.
    QMutexLocker locker(&m_lock);
    const QList<MediaProxySession*> sessions = m_sessions.values();
    m_sessions.clear();
    locker.unlock();
    qDeleteAll(sessions);
    qDeleteAll(findChildren<MediaProxyConnection*>(Qt::FindDirectChildrenOnly));
}

void MediaProxy::accept()
{
    while (!m_full) {
        if (m_connections >= mostConnections) {
            // The rest waits in the system's queue, holding no descriptor of the program's,
            // until one ends.
            m_full = true;
            m_server->pauseAccepting();
            return;
        }
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        ++m_connections;
        // The engine's request is there as its connection comes, and is read at once.
        auto* connection = new MediaProxyConnection(socket, this);
        if (!connection->awaitsFirstRequest())
            continue;
        if (m_waiting.size() >= mostWaitingConnections)
            m_waiting.takeFirst()->end();
        m_waiting.append(connection);
    }
}

void MediaProxy::requestArrived(MediaProxyConnection* connection)
{
    m_waiting.removeOne(connection);
}

bool MediaProxy::roomIn(const MediaProxySession* session) const
{
    int serving = 0;
    for (const MediaProxyConnection* connection :
         session->findChildren<MediaProxyConnection*>(Qt::FindDirectChildrenOnly))
        serving += connection->isEnded() ? 0 : 1;
    return serving < mostConnectionsPerSession;
}

void MediaProxy::connectionGone(MediaProxyConnection* connection)
{
    requestArrived(connection);
    --m_connections;
    if (m_full && m_connections < mostConnections) {
        m_full = false;
        m_server->resumeAccepting();
        // Those taken from the system before the pause.
        QMetaObject::invokeMethod(this, &MediaProxy::accept, Qt::QueuedConnection);
    }
}

MediaProxy::Session MediaProxy::open(const QUrl& upstream, Breach breached)
{
    Session session;
    session.token = newToken();
    // The item's own address is the first of the session's table.
    session.address = QString::fromLatin1(addressOf(session.token, 0, 0, upstream));
    const QString caFile = Settings::instance().value(QString::fromLatin1(caFileSetting)).trimmed();
    auto* state = new MediaProxySession(this, session.token, upstream, caFile, std::move(breached));
    state->moveToThread(thread());
    QMutexLocker locker(&m_lock);
    m_sessions.insert(session.token, state);
    return session;
}

void MediaProxy::close(const QByteArray& token)
{
    MediaProxySession* session = nullptr;
    {
        QMutexLocker locker(&m_lock);
        session = m_sessions.take(token);
        m_breaches.remove(token);
    }
    // Gone on the proxy's thread, where it is used.
    if (session)
        session->deleteLater();
}

UpstreamClient* MediaProxy::upstream()
{
    if (!m_upstream)
        m_upstream = new UpstreamClient(this);
    return m_upstream;
}

MediaProxySession* MediaProxy::session(const QByteArray& token) const
{
    QMutexLocker locker(&m_lock);
    return m_sessions.value(token);
}

QString MediaProxy::breachOf(const QByteArray& token) const
{
    QMutexLocker locker(&m_lock);
    return m_breaches.value(token);
}

void MediaProxy::recordBreach(const QByteArray& token, const QString& reason)
{
    QMutexLocker locker(&m_lock);
    if (m_sessions.contains(token))
        m_breaches.insert(token, reason);
}

int MediaProxy::upstreamReplies()
{
    return s_replies.load();
}

void MediaProxy::countReply(int change)
{
    s_replies += change;
}

QByteArray MediaProxy::addressOf(const QByteArray& token, int index, int depth, const QUrl& upstream) const
{
    QByteArray address = m_address.toLatin1() + '/' + token + '/';
    if (index < 0)
        return address + kRefused;
    address += QByteArray::number(depth) + '/' + QByteArray::number(index);
    if (const QByteArray extension = extensionOf(upstream); !extension.isEmpty())
        address += '.' + extension;
    return address;
}

std::optional<MediaProxy::Target> MediaProxy::targetOf(const QByteArray& requestTarget) const
{
    QByteArrayView target = requestTarget;
    // An absolute address comes when the engine reads through its http proxy option: only the
    // proxy's own addresses are read.
    if (target.startsWith("http://")) {
        target = target.sliced(7);
        const qsizetype slash = target.indexOf('/');
        const QByteArrayView authority = slash < 0 ? target : target.first(slash);
        if (authority.compare(m_authority, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        target = slash < 0 ? QByteArrayView() : target.sliced(slash);
    }
    if (!target.startsWith('/'))
        return std::nullopt;
    if (const qsizetype mark = target.indexOf('?'); mark >= 0)
        target = target.first(mark);
    // /TOKEN/DEPTH/INDEX.EXT, or /TOKEN/refused
    QList<QByteArrayView> parts;
    for (qsizetype at = 1; at <= target.size();) {
        const qsizetype slash = target.indexOf('/', at);
        const qsizetype next = slash < 0 ? target.size() : slash;
        parts.append(target.sliced(at, next - at));
        at = next + 1;
    }
    if (parts.isEmpty() || !isToken(parts[0]))
        return std::nullopt;
    Target result;
    result.token = parts[0].toByteArray();
    if (parts.size() == 2 && parts[1] == kRefused)
        return result;
    if (parts.size() != 3 || parts[1].size() != 1 || parts[1][0] < '0' || parts[1][0] > '9')
        return std::nullopt;
    result.depth = parts[1][0] - '0';
    QByteArrayView number = parts[2];
    if (const qsizetype dot = number.indexOf('.'); dot >= 0)
        number = number.first(dot);
    const bool isNumber = !number.isEmpty() && number.size() <= 9 &&
                    std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!isNumber)
        return std::nullopt;
    result.index = number.toInt();
    // The session's table is used on this thread only, and the session goes on this thread.
    QMutexLocker locker(&m_lock);
    if (MediaProxySession* session = m_sessions.value(result.token)) {
        if (const ProxyAddressTable::Entry* entry = session->addresses().at(result.index)) {
            result.upstream = QUrl::fromEncoded(entry->address);
            result.floor = entry->floor;
        }
    }
    return result;
}
