#include "base/Log.h"
#include "media/proxy/AddressScope.h"
#include "media/proxy/EngineReadLimits.h"
#include "media/proxy/MediaProxy.h"
#include "media/proxy/ProxyCookieJar.h"

#include "CompressedBody.h"
#include "FakePeer.h"
#include "HostileManifests.h"
#include "HostileStreams.h"
#include "LogCapture.h"
#include "ProcessMemory.h"
#include "TestMedia.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kProxyWaitMs = 30000;
const QByteArray kEngineAgent = "libmpv-test";

// A reply as the engine reads it.
struct Answer
{
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// The engine's side of a connection to the proxy: sends requests and reads the answers as
// HTTP/1.1 frames them (a length, chunks, or up to the connection's end).
class EngineClient
{
public:
    explicit EngineClient(const MediaProxy& proxy)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, QUrl(proxy.address()).port());
    }

    void send(const QByteArray& method, const QByteArray& target, const QByteArray& extraHeaders = {})
    {
        m_socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + kEngineAgent +
                       "\r\nAccept: */*\r\n" + extraHeaders + "\r\n");
    }

    // The next answer; nothing when the connection closed first or none came in time.
    std::optional<Answer> answer(int timeoutMs = kProxyWaitMs)
    {
        qsizetype end = -1;
        if (!waitFor([&] { return (end = m_buffer.indexOf("\r\n\r\n")) >= 0; }, timeoutMs))
            return std::nullopt;
        Answer answer;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        m_buffer.remove(0, end + 4);
        answer.status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            answer.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        bool known = false;
        const qsizetype length = answer.header("Content-Length").toLongLong(&known);
        if (known) {
            if (!waitFor([&] { return m_buffer.size() >= length; }, timeoutMs))
                return std::nullopt;
            answer.body = m_buffer.left(length);
            m_buffer.remove(0, length);
        } else if (answer.header("Transfer-Encoding") == "chunked") {
            for (;;) {
                qsizetype line = -1;
                if (!waitFor([&] { return (line = m_buffer.indexOf("\r\n")) >= 0; }, timeoutMs))
                    return std::nullopt;
                const qsizetype size = m_buffer.left(line).toLongLong(nullptr, 16);
                if (!waitFor([&] { return m_buffer.size() >= line + 2 + size + 2; }, timeoutMs))
                    return std::nullopt;
                answer.body += m_buffer.mid(line + 2, size);
                m_buffer.remove(0, line + 2 + size + 2);
                if (size == 0)
                    break;
            }
        } else if (answer.status >= 200 && answer.status != 204 && answer.status != 304) {
            waitFor([] { return false; }, timeoutMs);
            answer.body = std::exchange(m_buffer, {});
        }
        return answer;
    }

    std::optional<Answer> get(const QByteArray& target, const QByteArray& extraHeaders = {})
    {
        send("GET", target, extraHeaders);
        return answer();
    }

    // Whether the proxy closed the connection (in time).
    bool closed(int timeoutMs = kProxyWaitMs)
    {
        return waitFor([] { return false; }, timeoutMs) || m_closed;
    }

    QTcpSocket& socket() { return m_socket; }
    // What came and was not read as an answer.
    QByteArray unread()
    {
        m_buffer += m_socket.readAll();
        return m_buffer;
    }

private:
    // Runs until condition holds, reading what comes; false when the connection closed first or
    // the time ran out.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs)
    {
        return waitUntil([&] {
            m_buffer += m_socket.readAll();
            if (condition())
                return true;
            m_closed = m_socket.state() == QAbstractSocket::UnconnectedState && m_socket.bytesAvailable() == 0;
            return m_closed;
        }, timeoutMs) && !m_closed;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_closed = false;
};

class MediaProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proxy = MediaProxy::instance();
        ASSERT_NE(proxy, nullptr);
    }

    void TearDown() override
    {
        for (const QByteArray& token : opened)
            proxy->close(token);
        // What the sessions read goes with them.
        EXPECT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 0; }, kProxyWaitMs));
    }

    // A session for the peer's path; returns the target the engine asks for it with.
    QByteArray open(const QString& path) { return openAt(QUrl(peer.url(path))); }
    QByteArray openAt(const QUrl& upstream)
    {
        auto token = std::make_shared<QByteArray>();
        const MediaProxy::Session session = proxy->open(upstream, [this, token](const QString& reason) {
            QMutexLocker locker(&lock);
            breaches.append(reason);
            // What the proxy says the session broke, as the player asks it once the engine's
            // reading ends: known by the time the breach is reported.
            recorded.append(proxy->breachOf(*token));
        });
        *token = session.token;
        opened.append(session.token);
        return targetOf(session.address.toLatin1());
    }
    // The target the engine asks for an address of the proxy with.
    QByteArray targetOf(const QByteArray& address) const
    {
        EXPECT_TRUE(address.startsWith(proxy->address().toLatin1() + '/')) << address.constData();
        return address.mid(proxy->address().size());
    }
    QStringList breachesSoFar()
    {
        QMutexLocker locker(&lock);
        return breaches;
    }
    QStringList recordedSoFar()
    {
        QMutexLocker locker(&lock);
        return recorded;
    }
    bool waitForBreach()
    {
        return waitUntil([&] { return !breachesSoFar().isEmpty(); }, kProxyWaitMs);
    }
    // The engine reads target over a connection of its own and gets body.
    void expectRead(const QByteArray& target, const QByteArray& body)
    {
        EngineClient engine(*proxy);
        const std::optional<Answer> answer = engine.get(target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, body);
    }
    // The addresses of a playlist as the engine got it.
    static QList<QByteArray> addresses(const QByteArray& playlist)
    {
        QList<QByteArray> found;
        for (const QByteArray& line : playlist.split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#'))
                found.append(line);
        }
        return found;
    }

    FakePeer peer;
    MediaProxy* proxy = nullptr;
    QList<QByteArray> opened;
    QMutex lock;
    QStringList breaches;
    QStringList recorded;
};

// The engine gets a playlist with each address one of the proxy's, a level deeper, and reads each
// through it: from the server, with its own user agent and range.
TEST_F(MediaProxyTest, APlaylistsAddressesAreReadThroughTheProxy)
{
    peer.on("/live/index.m3u8",
            Reply::text("#EXTM3U\r\n#EXT-X-TARGETDURATION:1\r\n#EXT-X-KEY:METHOD=AES-128,URI=\"/keys/k1\"\r\n"
                        "#EXTINF:1.0,\r\nseg0.ts\r\n#EXTINF:1.0,\r\nfile:///etc/passwd\r\n",
                        TestMedia::playlistType));
    peer.on("/live/seg0.ts", [](const RecordedRequest&) {
        Reply part = Reply::text("456789abcdef", "video/mp2t").withHeader("Content-Range", "bytes 4-15/16");
        part.status = 206;
        return part;
    });
    peer.on("/keys/k1", Reply::text("KEYKEYKEYKEYKEY!", "application/octet-stream"));
    const QByteArray item = open("/live/index.m3u8");

    EngineClient engine(*proxy);
    const std::optional<Answer> playlist = engine.get(item);
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->status, 200);
    EXPECT_EQ(playlist->header("Content-Type"), TestMedia::playlistType);
    const QList<QByteArray> listed = addresses(playlist->body);
    ASSERT_EQ(listed.size(), 2);
    const QByteArray token = item.split('/').value(1);
    // An index into the session's table, a level deeper, with the address's own extension.
    EXPECT_TRUE(listed[0].startsWith(proxy->address().toLatin1() + '/' + token + "/1/")) << listed[0].constData();
    EXPECT_TRUE(listed[0].endsWith(".ts")) << listed[0].constData();
    EXPECT_EQ(listed[1], proxy->address().toLatin1() + '/' + token + "/refused");
    const qsizetype key = playlist->body.indexOf("URI=\"") + 5;
    const QByteArray keyAddress = playlist->body.mid(key, playlist->body.indexOf('"', key) - key);

    const std::optional<Answer> segment = engine.get(targetOf(listed[0]), "Range: bytes=4-\r\n");
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->status, 206);
    EXPECT_EQ(segment->body, "456789abcdef");
    EXPECT_EQ(segment->header("Content-Range"), "bytes 4-15/16");
    const std::optional<Answer> keyAnswer = engine.get(targetOf(keyAddress));
    ASSERT_TRUE(keyAnswer);
    EXPECT_EQ(keyAnswer->body, "KEYKEYKEYKEYKEY!");
    const std::optional<Answer> refused = engine.get(targetOf(listed[1]));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404);

    ASSERT_EQ(peer.requestsTo("/live/seg0.ts", kEngineAgent).size(), 1);
    EXPECT_EQ(peer.requestsTo("/live/seg0.ts").first().header("Range"), "bytes=4-");
    EXPECT_EQ(peer.requestsTo("/keys/k1", kEngineAgent).size(), 1);
    EXPECT_EQ(peer.requests().size(), 3);
    EXPECT_TRUE(breachesSoFar().isEmpty());
}

// Only the addresses the proxy gave are read, each for its own session; the rest is refused and
// reaches no server.
TEST_F(MediaProxyTest, NothingElseIsReadThroughIt)
{
    peer.on("/a.ts", Reply::text("segment", "video/mp2t"));
    const QByteArray item = open("/a.ts");
    const QByteArray token = item.split('/').value(1);
    const QByteArray peerAuthority = "127.0.0.1%3A" + QByteArray::number(peer.port());
    const QByteArray closed = open("/a.ts");
    proxy->close(closed.split('/').value(1));

    const struct
    {
        const char* name;
        QByteArray method;
        QByteArray target;
        int status;
    } cases[] = {
        {"the server's own address, as the engine's proxy option sends it", "GET", peer.url("/a.ts").toLatin1(), 404},
        {"a session's path on another host", "GET", "http://127.0.0.2:" + QByteArray::number(peer.port()) + item, 404},
        {"no session", "GET", "/" + QByteArray(32, 'a') + "/0/http/" + peerAuthority + "/a.ts", 404},
        {"a closed session", "GET", closed, 404},
        {"a token cut short", "GET", "/" + token.left(31) + "/0/http/" + peerAuthority + "/a.ts", 404},
        {"another scheme", "GET", "/" + token + "/0/ftp/" + peerAuthority + "/a.ts", 404},
        {"no depth", "GET", "/" + token + "/http/" + peerAuthority + "/a.ts", 404},
        {"the root", "GET", "/", 404},
        {"a refused address", "GET", "/" + token + "/refused", 404},
        {"another method", "POST", item, 405},
        {"a head too long", "GET", item + "?" + QByteArray(20000, 'x'), 431},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineClient engine(*proxy);
        engine.send(c.method, c.target);
        const std::optional<Answer> answer = engine.answer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        EXPECT_TRUE(engine.closed());
    }
    EXPECT_TRUE(peer.requests().isEmpty());

    // The proxy's own address in full, as the engine's proxy option sends it, is read.
    EngineClient engine(*proxy);
    const std::optional<Answer> answer = engine.get(proxy->address().toLatin1() + item);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "segment");
    EXPECT_EQ(peer.requests().size(), 1);
}

// A connection whose first request names no open session is refused and closed at once, so that
// however many come, they never fill the proxy's connections: the engine's are still served.
TEST_F(MediaProxyTest, ConnectionsNamingNoSessionAreClosedAtOnce)
{
    peer.on("/a.ts", Reply::text("segment", "video/mp2t"));
    const QByteArray item = open("/a.ts");
    const QByteArray unknown = "/" + QByteArray(32, 'b') + item.mid(33);
    // One after the other, each kept open on this side: more than the proxy holds.
    std::vector<std::unique_ptr<EngineClient>> others;
    for (int i = 0; i < MediaProxy::mostConnections + MediaProxy::mostWaitingConnections + 10; ++i) {
        others.push_back(std::make_unique<EngineClient>(*proxy));
        const std::optional<Answer> answer = others.back()->get(unknown);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
        ASSERT_TRUE(others.back()->closed());
    }
    expectRead(item, "segment");
    EXPECT_EQ(peer.requests().size(), 1);
}

// A connection that does not send a whole first request soon is closed, and reaches no server.
TEST_F(MediaProxyTest, AConnectionWithoutARequestIsClosed)
{
    peer.on("/a.ts", Reply::text("segment", "video/mp2t"));
    const QByteArray item = open("/a.ts");
    const struct
    {
        const char* name;
        QByteArray sent;
    } cases[] = {
        {"nothing", {}},
        {"a request line", "GET " + item + " HTTP/1.1\r\n"},
        {"a head without its end", "GET " + item + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
    };
    std::vector<std::unique_ptr<EngineClient>> engines;
    for (const auto& c : cases) {
        engines.push_back(std::make_unique<EngineClient>(*proxy));
        engines.back()->socket().write(c.sent);
    }
    for (size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(engines[i]->closed());
    }
    EXPECT_TRUE(peer.requests().isEmpty());
}

// One session is served over a bounded number of connections: a request on one more is refused
// and its connection closed; once one of them ends, a new one is served.
TEST_F(MediaProxyTest, ASessionIsServedOverABoundedNumberOfConnections)
{
    peer.on("/a.ts", Reply::text("segment", "video/mp2t"));
    const QByteArray item = open("/a.ts");
    // Each served once and kept open, as the engine keeps its connections.
    std::vector<std::unique_ptr<EngineClient>> engines;
    for (int i = 0; i < MediaProxy::mostConnectionsPerSession; ++i) {
        engines.push_back(std::make_unique<EngineClient>(*proxy));
        const std::optional<Answer> answer = engines.back()->get(item);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200);
    }
    const qsizetype requests = peer.requests().size();
    EngineClient refused(*proxy);
    const std::optional<Answer> answer = refused.get(item);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    EXPECT_TRUE(refused.closed());
    EXPECT_EQ(peer.requests().size(), requests);

    // Another session is not held back by this one.
    expectRead(open("/a.ts"), "segment");

    engines.front().reset();
    std::optional<Answer> again;
    // The proxy learns of the end of the one let go on its own thread.
    ASSERT_TRUE(waitUntil([&] {
        EngineClient engine(*proxy);
        again = engine.get(item);
        return again && again->status == 200;
    }, kProxyWaitMs));
    EXPECT_EQ(again->body, "segment");
}

// One connection serves request after request, as the engine keeps it open.
TEST_F(MediaProxyTest, AConnectionServesOneRequestAfterAnother)
{
    peer.on("/list.m3u8", Reply::text("#EXTM3U\n#EXTINF:1,\na.ts\n#EXTINF:1,\nb.ts\n", TestMedia::playlistType));
    peer.on("/a.ts", Reply::text("first", "video/mp2t"));
    peer.on("/b.ts", Reply::text("second", "video/mp2t"));
    EngineClient engine(*proxy);
    const std::optional<Answer> playlist = engine.get(open("/list.m3u8"));
    ASSERT_TRUE(playlist);
    const QList<QByteArray> listed = addresses(playlist->body);
    ASSERT_EQ(listed.size(), 2);
    for (int round = 0; round < 3; ++round) {
        const std::optional<Answer> first = engine.get(targetOf(listed[0]));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->body, "first");
        const std::optional<Answer> second = engine.get(targetOf(listed[1]));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->body, "second");
    }
    EXPECT_EQ(peer.requests().size(), 7);
}

// A redirect is followed at the proxy, and a playlist's addresses are resolved against where it
// led; one to another scheme is not followed.
TEST_F(MediaProxyTest, RedirectsAreFollowedOverHttpOnly)
{
    peer.on("/moved.m3u8", Reply::empty(302).withHeader("Location", peer.url("/real/index.m3u8").toLatin1()));
    peer.on("/real/index.m3u8", Reply::text("#EXTM3U\n#EXTINF:1,\nseg.ts\n", TestMedia::playlistType));
    peer.on("/real/seg.ts", Reply::text("segment", "video/mp2t"));
    peer.on("/away.m3u8", Reply::empty(302).withHeader("Location", "file:///etc/passwd"));
    EngineClient engine(*proxy);
    const std::optional<Answer> playlist = engine.get(open("/moved.m3u8"));
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->status, 200);
    ASSERT_EQ(addresses(playlist->body).size(), 1);
    const std::optional<Answer> segment = engine.get(targetOf(addresses(playlist->body).first()));
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->body, "segment");
    EXPECT_EQ(peer.requestsTo("/real/seg.ts").size(), 1);

    EngineClient other(*proxy);
    const std::optional<Answer> away = other.get(open("/away.m3u8"));
    ASSERT_TRUE(away);
    EXPECT_GE(away->status, 300);
    EXPECT_TRUE(away->body.isEmpty());
}

// What the session reads keeps its own cookies, as the engine's own reading of an item did.
TEST_F(MediaProxyTest, CookiesStayWithTheirSession)
{
    peer.on("/login.m3u8",
            Reply::text("#EXTM3U\n#EXTINF:1,\nseg.ts\n", TestMedia::playlistType).withHeader("Set-Cookie", "grant=yes; Path=/"));
    peer.on("/seg.ts", Reply::text("x", "video/mp2t"));
    const QByteArray first = open("/login.m3u8");
    EngineClient engine(*proxy);
    const std::optional<Answer> playlist = engine.get(first);
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(engine.get(targetOf(addresses(playlist->body).first())));
    EXPECT_EQ(peer.requestsTo("/seg.ts").last().header("Cookie"), "grant=yes");

    EngineClient otherEngine(*proxy);
    ASSERT_TRUE(otherEngine.get(open("/seg.ts")));
    EXPECT_EQ(peer.requestsTo("/seg.ts").last().header("Cookie"), "");
}

// A live stream whose every reply sets 50 new cookies of 1.2 KB, read for about ten minutes'
// worth of its replies (its playlist and a segment every 2 seconds) in quick time: what the proxy
// holds of them stays within its bounds, and the program's memory within a few MB of the same
// stream without cookies; the newest still go back to the server, as much of them as one request
// sends; once the item goes, nothing of them is held.
TEST_F(MediaProxyTest, ALongStreamsCookiesAreBoundedAndGoWithTheItem)
{
    constexpr int kReloads = 90;
    constexpr int kSegments = 6;
    constexpr int kCookiesPerReply = 50;
    bool withCookies = false;
    int replies = 0;
    const auto setting = [&](Reply reply) {
        ++replies;
        for (int i = 0; withCookies && i < kCookiesPerReply; ++i)
            reply = reply.withHeader("Set-Cookie", "r" + QByteArray::number(replies) + "n" + QByteArray::number(i) + '=' +
                                                       QByteArray(1200, 'v') + "; Path=/");
        return reply;
    };
    int sequence = 0;
    peer.on("/live/index.m3u8", [&](const RecordedRequest&) {
        QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(sequence) + '\n';
        for (int i = 0; i < kSegments; ++i)
            playlist += "#EXTINF:2,\nseg.ts?n=" + QByteArray::number(sequence + i) + '\n';
        sequence += kSegments;
        return setting(Reply::text(playlist, TestMedia::playlistType));
    });
    peer.on("/live/seg.ts", [&](const RecordedRequest&) { return setting(Reply::text("segment bytes", "video/mp2t")); });
    ASSERT_TRUE(waitUntil([] { return ProxyCookieJar::bytesHeld() == 0; }, kProxyWaitMs));

    struct Run
    {
        double grown = 0;
        qint64 mostHeld = 0;
        // What the item's next request sent, and how many replies had come before it.
        QByteArray sent;
        int repliesBefore = 0;
    };
    const auto play = [&](bool cookies, Run& run) {
        withCookies = cookies;
        const double before = ProcessMemory::residentMegabytes();
        ProcessMemory::resetPeak();
        const QByteArray item = open("/live/index.m3u8");
        EngineClient engine(*proxy);
        for (int reload = 0; reload < kReloads; ++reload) {
            peer.clearRequests();
            const std::optional<Answer> playlist = engine.get(item);
            ASSERT_TRUE(playlist && playlist->status == 200) << reload;
            const QList<QByteArray> listed = addresses(playlist->body);
            ASSERT_EQ(listed.size(), kSegments);
            // Each on a connection of its own, all at once, as the engine reads ahead.
            std::vector<std::unique_ptr<EngineClient>> readers;
            for (const QByteArray& address : listed) {
                readers.push_back(std::make_unique<EngineClient>(*proxy));
                readers.back()->send("GET", targetOf(address));
            }
            for (const std::unique_ptr<EngineClient>& reader : readers) {
                const std::optional<Answer> segment = reader->answer();
                ASSERT_TRUE(segment && segment->body == "segment bytes") << reload;
                run.mostHeld = std::max(run.mostHeld, ProxyCookieJar::bytesHeld());
                // (Past it, at once: a jar that keeps them all grows slower to read with each.)
                ASSERT_LE(run.mostHeld, ProxyCookieJar::mostPerDomain * 1300) << reload;
            }
        }
        // What the item holds at its end, or held at most meanwhile.
        run.grown = std::max(ProcessMemory::residentMegabytes(), ProcessMemory::peakResidentMegabytes()) - before;
        run.repliesBefore = replies;
        ASSERT_TRUE(engine.get(item));
        run.sent = peer.requests().last().header("Cookie");
        proxy->close(item.split('/').value(1));
    };
    Run plain;
    play(false, plain);
    Run cookies;
    play(true, cookies);
    std::printf("%d replies; memory grown %.1f MB without cookies, %.1f MB with %d of 1.2 KB a reply; "
                "at most %lld bytes of cookies held\n",
                replies / 2, plain.grown, cookies.grown, kCookiesPerReply, static_cast<long long>(cookies.mostHeld));
    EXPECT_EQ(plain.mostHeld, 0);
    EXPECT_GT(cookies.mostHeld, 0);
    if (ProcessMemory::followsTheProgram()) {
        EXPECT_LT(cookies.grown - plain.grown, 20);
    }
    // What the item's last request sent: cookies of one of the last segments' replies, within a
    // request's bound.
    EXPECT_TRUE(plain.sent.isEmpty());
    EXPECT_GT(cookies.sent.size(), 0);
    EXPECT_LE(cookies.sent.size(), ProxyCookieJar::mostSentBytes);
    for (const QByteArray& pair : cookies.sent.split(';')) {
        const int reply = pair.trimmed().mid(1, pair.trimmed().indexOf('n') - 1).toInt();
        EXPECT_TRUE(reply > cookies.repliesBefore - kSegments && reply <= cookies.repliesBefore) << pair.left(12).constData();
    }
    // The item has gone: so have its cookies.
    EXPECT_TRUE(waitUntil([] { return ProxyCookieJar::bytesHeld() == 0; }, kProxyWaitMs));
}

// What the server has sent once it sends nothing more for a second, as a reader that reads
// nothing holds its transfer back.
qint64 takenOnceHeldBack(const FakePeer& peer)
{
    qint64 before = -1;
    EXPECT_TRUE(waitUntil([&] {
        const qint64 taken = peer.bytesTaken();
        if (taken == before)
            return true;
        before = taken;
        waitUntil([] { return false; }, 1000);
        return false;
    }, 4 * kProxyWaitMs));
    return before;
}

// A segment passes no faster than the engine takes it: while the engine reads nothing, a few MiB
// at most leave the server; then all of it comes, as it was.
TEST_F(MediaProxyTest, ASegmentPassesNoFasterThanTheEngineTakesIt)
{
    constexpr qsizetype kSize = 96 * 1024 * 1024;
    QByteArray content(kSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < kSize; ++i)
        content[i] = char((i * 7919) >> 5);
    peer.on("/big.ts", Reply::text(content, "video/mp2t"));
    EngineClient engine(*proxy);
    engine.socket().setReadBufferSize(64 * 1024);
    engine.send("GET", open("/big.ts"));
    const qint64 taken = takenOnceHeldBack(peer);
    std::printf("taken from the server while the engine read nothing: %.1f MiB\n", double(taken) / (1 << 20));
    EXPECT_LT(taken, 24 * 1024 * 1024);

    engine.socket().setReadBufferSize(0);
    const std::optional<Answer> answer = engine.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header("Content-Length"), QByteArray::number(kSize));
    EXPECT_EQ(answer->body.size(), kSize);
    EXPECT_TRUE(answer->body == content);
}

// A body that came compressed, in each form a server sends and framed each way HTTP/1.1 frames it.
class MediaProxyCompressedTest
    : public MediaProxyTest,
      public ::testing::WithParamInterface<std::tuple<CompressedBody::Form, Reply::Framing>>
{
protected:
    CompressedBody::Form form() const { return std::get<0>(GetParam()); }
    Reply::Framing framing() const { return std::get<1>(GetParam()); }
    const QByteArray plain = QByteArray("segment bytes ").repeated(20000);
    // One that compresses little, whose half decodes within what waits for the engine.
    static QByteArray scattered()
    {
        QByteArray bytes(16 * 1024, Qt::Uninitialized);
        quint32 state = 1;
        for (char& byte : bytes) {
            state = state * 1664525u + 1013904223u;
            byte = char(state >> 24);
        }
        return bytes;
    }
};

// It is given plain and whole, with the length of what is given if any and none of the server's
// ranges (those of the compressed bytes: the engine is not to seek by them), and the connection
// goes on after it.
TEST_P(MediaProxyCompressedTest, IsGivenPlain)
{
    const QByteArray compressed = CompressedBody::of(plain, form());
    Reply zipped = Reply::text(compressed, "video/mp2t")
                       .withHeader("Content-Encoding", CompressedBody::encodingOf(form()))
                       .withHeader("Accept-Ranges", "bytes")
                       .withHeader("Content-Range", "bytes 0-" + QByteArray::number(compressed.size() - 1) + '/' +
                                                        QByteArray::number(compressed.size()))
                       .withFraming(framing());
    zipped.status = 206;
    peer.on("/zipped.ts", zipped);
    const QByteArray target = open("/zipped.ts");
    EngineClient engine(*proxy);
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read);
        const std::optional<Answer> answer = engine.get(target, "Range: bytes=0-\r\n");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_TRUE(answer->body == plain) << answer->body.size();
        EXPECT_EQ(answer->header("Content-Encoding"), "");
        EXPECT_EQ(answer->header("Content-Range"), "");
        EXPECT_EQ(answer->header("Accept-Ranges"), "");
        const QByteArray length = answer->header("Content-Length");
        EXPECT_TRUE(length.isEmpty() || length.toLongLong() == plain.size()) << length.constData();
    }
}

// Cut short at the server, it is cut short for the engine: its connection ends before the
// answer does (or it is refused), whether the server announced a length it did not send, or
// ended a compressed stream cut in its middle by closing the connection or with the chunks' end;
// cut where more waits to be decoded than the engine has taken, or not.
TEST_P(MediaProxyCompressedTest, CutShortIsCutShortForTheEngine)
{
    for (const QByteArray& body : {plain, scattered()}) {
        SCOPED_TRACE(body.size());
        const QByteArray whole = CompressedBody::of(body, form());
        const Reply cut = framing() == Reply::Length
                              ? Reply::closedEarly(whole)
                              : Reply::text(whole.left(whole.size() / 2), "video/mp2t").withFraming(framing());
        peer.on("/cut.ts", cut.withHeader("Content-Encoding", CompressedBody::encodingOf(form())));
        EngineClient engine(*proxy);
        engine.send("GET", open("/cut.ts"));
        const std::optional<Answer> answer = engine.answer();
        EXPECT_TRUE(!answer || answer->status == 502) << answer->status;
        EXPECT_TRUE(engine.closed());
    }
}

std::string compressedCaseName(const ::testing::TestParamInfo<MediaProxyCompressedTest::ParamType>& info)
{
    static const char* const forms[] = {"Gzip", "Zlib", "RawDeflate"};
    static const char* const framings[] = {"Length", "Chunked", "UntilClose"};
    return std::string(forms[std::get<0>(info.param)]) + framings[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Forms, MediaProxyCompressedTest,
                         ::testing::Combine(::testing::Values(CompressedBody::Gzip, CompressedBody::Zlib,
                                                              CompressedBody::RawDeflate),
                                            ::testing::Values(Reply::Length, Reply::Chunked, Reply::UntilClose)),
                         compressedCaseName);

// A body that cannot be read plain is not given as whole: one not in the coding it names, one
// whose compressed data fails its check at the end (after all of it decoded), one in a coding the
// proxy does not read, or in more than one.
struct UnreadableCase
{
    const char* name;
    QByteArray coding;
    QByteArray body;

    friend void PrintTo(const UnreadableCase& unreadable, std::ostream* out) { *out << unreadable.name; }
};

class MediaProxyUnreadableTest : public MediaProxyTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(MediaProxyUnreadableTest, IsNotGivenAsWhole)
{
    peer.on("/unreadable.ts",
            Reply::text(GetParam().body, "video/mp2t").withHeader("Content-Encoding", GetParam().coding));
    EngineClient engine(*proxy);
    engine.send("GET", open("/unreadable.ts"));
    const std::optional<Answer> answer = engine.answer();
    EXPECT_TRUE(!answer || answer->status == 502) << answer->status;
    EXPECT_TRUE(engine.closed());
}

// Plain bytes a segment's server sends, in its compressed forms.
const QByteArray kSegmentBytes = QByteArray("segment bytes ").repeated(20000);

// The gzip stream of kSegmentBytes with its check at the end broken.
QByteArray badlyChecked()
{
    QByteArray zipped = CompressedBody::of(kSegmentBytes, CompressedBody::Gzip);
    zipped[zipped.size() - 8] = char(zipped[zipped.size() - 8] ^ 0x5a);
    return zipped;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MediaProxyUnreadableTest,
    ::testing::Values(UnreadableCase{"NotCompressed", "gzip", kSegmentBytes},
                      UnreadableCase{"NotDeflated", "deflate", kSegmentBytes},
                      UnreadableCase{"CheckBroken", "gzip", badlyChecked()},
                      UnreadableCase{"UnknownCoding", "br", CompressedBody::of(kSegmentBytes, CompressedBody::Gzip)},
                      UnreadableCase{"TwoCodings", "gzip, gzip",
                                     CompressedBody::of(CompressedBody::of(kSegmentBytes, CompressedBody::Gzip),
                                                        CompressedBody::Gzip)},
                      // A gzip member whole, then another that is not one, or cut short.
                      UnreadableCase{"SecondMemberBroken", "gzip",
                                     CompressedBody::of(kSegmentBytes, CompressedBody::Gzip) + "\x1f\x8b\x08" +
                                         QByteArray(2000, 'x')},
                      UnreadableCase{"SecondMemberCut", "gzip",
                                     CompressedBody::of(kSegmentBytes, CompressedBody::Gzip) +
                                         CompressedBody::of(kSegmentBytes, CompressedBody::Gzip).chopped(100)}),
    [](const auto& info) { return std::string(info.param.name); });

// A compressed body ends where its stream does: what a server sends after it is not waited for.
TEST_F(MediaProxyTest, ACompressedBodyEndsWithItsStream)
{
    const QByteArray zipped = CompressedBody::of(kSegmentBytes, CompressedBody::Gzip);
    peer.on("/zipped.ts",
            Reply::held(zipped + QByteArray(1 << 20, 'x'), "video/mp2t").withHeader("Content-Encoding", "gzip"));
    EngineClient engine(*proxy);
    engine.send("GET", open("/zipped.ts"));
    ASSERT_TRUE(peer.waitForRequests(1));
    ASSERT_TRUE(peer.trickle(zipped.size() + 1000));
    const std::optional<Answer> answer = engine.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(answer->body == kSegmentBytes) << answer->body.size();
}

// A gzip body of several members (as gzip writes files joined one after the other) is made plain
// whole, member after member, however its pieces come: an on-demand playlist sent in two members
// keeps all its segments and its end.
TEST_F(MediaProxyTest, AGzipBodyOfSeveralMembersIsMadePlainWhole)
{
    QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    for (int i = 0; i < 6; ++i)
        playlist += "#EXTINF:2,\nseg" + QByteArray::number(i) + ".ts\n";
    playlist += "#EXT-X-ENDLIST\n";
    const qsizetype half = playlist.indexOf("#EXTINF:2,\nseg3.ts");
    const QByteArray first = CompressedBody::of(playlist.left(half), CompressedBody::Gzip);
    const QByteArray members = first + CompressedBody::of(playlist.mid(half), CompressedBody::Gzip);
    const auto expectWhole = [&](const std::optional<Answer>& answer) {
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(addresses(answer->body).size(), 6);
        EXPECT_TRUE(answer->body.endsWith("#EXT-X-ENDLIST\n")) << answer->body.right(40).constData();
    };
    for (const Reply::Framing framing : {Reply::Length, Reply::Chunked, Reply::UntilClose}) {
        SCOPED_TRACE(framing);
        peer.on("/two.m3u8", Reply::text(members, TestMedia::playlistType)
                                 .withHeader("Content-Encoding", "gzip")
                                 .withFraming(framing));
        EngineClient engine(*proxy);
        expectWhole(engine.get(open("/two.m3u8")));
    }
    // The first member alone, then the first byte of the next, then the rest, each taken by the
    // proxy before the next goes.
    peer.on("/held.m3u8", Reply::held(members, TestMedia::playlistType).withHeader("Content-Encoding", "gzip"));
    peer.clearRequests();
    EngineClient engine(*proxy);
    engine.send("GET", open("/held.m3u8"));
    ASSERT_TRUE(peer.waitForRequests(1));
    for (const qsizetype piece : {first.size(), qsizetype(1), members.size()}) {
        ASSERT_TRUE(waitUntil([&] { return peer.bytesTaken() == peer.bytesSent(); }, kProxyWaitMs));
        ASSERT_TRUE(peer.trickle(piece));
    }
    expectWhole(engine.answer());
}

// A playlist is given whole with its own length: it is not the server's (it is rewritten), and
// neither are the server's ranges.
TEST_F(MediaProxyTest, APlaylistIsGivenWithItsOwnLengthAndNoRanges)
{
    const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\na.ts\n#EXT-X-ENDLIST\n";
    Reply part = Reply::text(playlist, TestMedia::playlistType)
                     .withHeader("Accept-Ranges", "bytes")
                     .withHeader("Content-Range", "bytes 0-" + QByteArray::number(playlist.size() - 1) + '/' +
                                                      QByteArray::number(playlist.size()));
    part.status = 206;
    peer.on("/index.m3u8", part);
    EngineClient engine(*proxy);
    const std::optional<Answer> answer = engine.get(open("/index.m3u8"), "Range: bytes=0-\r\n");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_GT(answer->body.size(), playlist.size());
    EXPECT_EQ(answer->header("Content-Length").toLongLong(), answer->body.size());
    EXPECT_EQ(answer->header("Content-Range"), "");
    EXPECT_EQ(answer->header("Accept-Ranges"), "");
}

// A compressed playlist is checked as the engine reads it, not as it came.
TEST_F(MediaProxyTest, ACompressedPlaylistIsCheckedPlain)
{
    peer.on("/zipped.m3u8",
            Reply::text(CompressedBody::of(TestMedia::floodPlaylist(200000, "v.m3u8"), CompressedBody::Zlib),
                        TestMedia::playlistType)
                .withHeader("Content-Encoding", "deflate"));
    EngineClient flooded(*proxy);
    flooded.send("GET", open("/zipped.m3u8"));
    EXPECT_FALSE(flooded.answer());
    ASSERT_TRUE(waitForBreach());
    EXPECT_EQ(breachesSoFar(), QStringList{EngineReadLimits::streamsRefused(0)});
}

// A small compressed body that inflates to a huge one is made plain no faster than the engine
// takes it: while the engine reads nothing, the program holds little of it; then all of it comes.
TEST_F(MediaProxyTest, ACompressedBodyIsMadePlainAtTheEnginesPace)
{
    constexpr int kMiBs = 128;
    // A MiB of a segment's zeros behind its first sync byte, over and over.
    QByteArray mebibyte(1 << 20, '\0');
    mebibyte[0] = 0x47;
    peer.on("/bomb.ts", Reply::text(CompressedBody::of(mebibyte, CompressedBody::Gzip, kMiBs), "video/mp2t")
                            .withHeader("Content-Encoding", "gzip"));
    const QByteArray target = open("/bomb.ts");
    EngineClient engine(*proxy);
    engine.socket().setReadBufferSize(64 * 1024);
    const double before = ProcessMemory::residentMegabytes();
    ProcessMemory::resetPeak();
    engine.send("GET", target);
    takenOnceHeldBack(peer);
    const double grown = ProcessMemory::peakResidentMegabytes() - before;
    std::printf("held while the engine read nothing: %.1f MB\n", grown);
    if (ProcessMemory::followsTheProgram()) {
        // (What waits for the engine is a few hundred KiB; a piece of the body decoded whole, tens
        // of MB.)
        EXPECT_LT(grown, 8) << "megabytes more for a body of " << kMiBs << " MiB held back";
    }

    engine.socket().setReadBufferSize(0);
    const std::optional<Answer> answer = engine.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body.size(), qsizetype(kMiBs) << 20);
    EXPECT_TRUE(answer->body == mebibyte.repeated(kMiBs));
}

// Every limit of what one item reads, broken as a server can break it: the session's reading
// ends at the breach, once reported, and nothing more reaches the server for it.
struct BreachCase
{
    const char* name;
    // Scripts the peer; returns the path of the item.
    std::function<QString(FakePeer&)> serve;
    // The engine follows the first address of every playlist it is given, up to this many reads.
    int reads;
    QString reason;
};

void PrintTo(const BreachCase& breach, std::ostream* out)
{
    *out << breach.name;
}

class MediaProxyBreachTest : public MediaProxyTest, public ::testing::WithParamInterface<BreachCase>
{
};

TEST_P(MediaProxyBreachTest, EndsTheSessionsReading)
{
    const QString path = GetParam().serve(peer);
    QByteArray target = open(path);
    int reads = 0;
    while (breachesSoFar().isEmpty()) {
        ASSERT_LT(reads++, GetParam().reads);
        EngineClient engine(*proxy);
        const std::optional<Answer> answer = engine.get(target);
        if (!answer)
            break;
        ASSERT_EQ(answer->status, 200);
        const QList<QByteArray> listed = addresses(answer->body);
        if (!listed.isEmpty())
            target = targetOf(listed.first());
    }
    ASSERT_TRUE(waitForBreach());
    EXPECT_EQ(breachesSoFar(), QStringList{GetParam().reason});
    EXPECT_EQ(recordedSoFar(), QStringList{GetParam().reason});
    // Refused from now on, without reaching the server.
    waitUntil([] { return false; }, 500);
    const qsizetype requests = peer.requests().size();
    EngineClient engine(*proxy);
    const std::optional<Answer> after = engine.get(target);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 403);
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(peer.requests().size(), requests);
    EXPECT_EQ(breachesSoFar().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, MediaProxyBreachTest,
    ::testing::Values(
        BreachCase{"TooManyVariants",
               [](FakePeer& peer) {
                   peer.on("/flood.m3u8", Reply::text(TestMedia::floodPlaylist(200000, "v.m3u8"), TestMedia::playlistType));
                   return QStringLiteral("/flood.m3u8");
               },
               1, EngineReadLimits::streamsRefused(0)},
        // One variant, which is a master of many: the streams of the item's playlists add up.
        BreachCase{"AMasterBehindAMaster",
               [](FakePeer& peer) {
                   peer.on("/one.m3u8", Reply::text(TestMedia::floodPlaylist(1, "flood.m3u8"), TestMedia::playlistType));
                   peer.on("/flood.m3u8", Reply::text(TestMedia::floodPlaylist(200000, "v.m3u8"), TestMedia::playlistType));
                   return QStringLiteral("/one.m3u8");
               },
               2, EngineReadLimits::streamsRefused(1)},
        // Two playlists each within the limit, together past it.
        BreachCase{"StreamsAddUpOverPlaylists",
                   [](FakePeer& peer) {
                       const int half = EngineReadLimits::mostStreams / 2 + 1;
                       peer.on("/first.m3u8", Reply::text(TestMedia::floodPlaylist(half, "second.m3u8"), TestMedia::playlistType));
                       peer.on("/second.m3u8", Reply::text(TestMedia::floodPlaylist(half, "v.m3u8"), TestMedia::playlistType));
                       return QStringLiteral("/first.m3u8");
                   },
                   2, EngineReadLimits::streamsRefused(1)},
        // A chain of masters of one variant each.
        BreachCase{"AChainOfMasters",
               [](FakePeer& peer) {
                   for (int level = 0; level < 6; ++level)
                       peer.on(QStringLiteral("/level%1.m3u8").arg(level),
                               Reply::text(TestMedia::floodPlaylist(1, "level" + QByteArray::number(level + 1) + ".m3u8"), TestMedia::playlistType));
                   return QStringLiteral("/level0.m3u8");
               },
               EngineReadLimits::mostDepth + 1, EngineReadLimits::streamsRefused(EngineReadLimits::mostDepth)},
        // Media playlists whose segment is a playlist again: they list no streams, but nest.
        BreachCase{"SegmentsThatArePlaylists",
                   [](FakePeer& peer) {
                       for (int level = 0; level < 6; ++level)
                           peer.on(QStringLiteral("/segments%1.m3u8").arg(level),
                                   Reply::text("#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nsegments" +
                                                   QByteArray::number(level + 1) + ".m3u8\n#EXT-X-ENDLIST\n",
                                               TestMedia::playlistType));
                       return QStringLiteral("/segments0.m3u8");
                   },
                   EngineReadLimits::mostDepth + 2,
                   QStringLiteral("The stream's playlists nest deeper than %1 levels").arg(EngineReadLimits::mostDepth + 1)},
        BreachCase{"APlaylistThatListsItself",
               [](FakePeer& peer) {
                   peer.on("/self.m3u8", Reply::text(TestMedia::floodPlaylist(1, "self.m3u8"), TestMedia::playlistType));
                   return QStringLiteral("/self.m3u8");
               },
               EngineReadLimits::mostDepth + 1, EngineReadLimits::streamsRefused(EngineReadLimits::mostDepth)},
        // A live playlist read again far faster than any stream needs.
        BreachCase{"ReadAgainAndAgain",
               [](FakePeer& peer) {
                   peer.on("/live.m3u8", Reply::text("#EXTM3U\n#EXT-X-TARGETDURATION:0\n#EXTINF:0.01,\n", TestMedia::playlistType));
                   return QStringLiteral("/live.m3u8");
               },
               EngineReadLimits::readsAtOnce * 3,
               QStringLiteral("The stream's playlists are read more often than %1 times a second")
                   .arg(EngineReadLimits::readsPerSecond)},
        BreachCase{"APlaylistTooLarge",
               [](FakePeer& peer) {
                   peer.on("/large.m3u8",
                           Reply::text("#EXTM3U\n#" + QByteArray(EngineReadLimits::mostPlaylistBytes, 'x') + "\n", TestMedia::playlistType));
                   return QStringLiteral("/large.m3u8");
               },
               1, QStringLiteral("A playlist of the stream is larger than 4 MiB")},
        // Blank space past what tells what a reply is, under a playlist's type.
        BreachCase{"BlankSpaceWithoutEnd",
               [](FakePeer& peer) {
                   peer.on("/blank", Reply::text(QByteArray(EngineReadLimits::mostPlaylistBytes + 100, '\n'), TestMedia::playlistType));
                   return QStringLiteral("/blank");
               },
               1, EngineReadLimits::manifestRefused()},
        // Megabytes of blank lines and zero bytes, whole, that a segment's type would let pass to
        // the engine at once.
        BreachCase{"BlankSpaceAsASegment",
               [](FakePeer& peer) {
                   peer.on("/blank.ts", Reply::text(QByteArray("\r\n \0\t\n").repeated(600000), "video/mp2t"));
                   return QStringLiteral("/blank.ts");
               },
               1, EngineReadLimits::manifestRefused()},
        // The stream one too many on a last line that no line end closes.
        BreachCase{"OneStreamTooManyOnALastLineWithoutItsEnd",
                   [](FakePeer& peer) {
                       QByteArray master = TestMedia::floodPlaylist(EngineReadLimits::mostStreams, "v.m3u8");
                       peer.on("/master.m3u8",
                               Reply::text(master + "#EXT-X-STREAM-INF:BANDWIDTH=1", TestMedia::playlistType));
                       return QStringLiteral("/master.m3u8");
                   },
                   1, EngineReadLimits::streamsRefused(0)},
        // Under 4 MiB as the server sends it, but more entries than the engine is given of one
        // playlist.
        BreachCase{"TooManyEntries",
                   [](FakePeer& peer) {
                       peer.on("/long.m3u8",
                               Reply::text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n" +
                                               QByteArray("#EXTINF:1\nab\n").repeated(322000),
                                           TestMedia::playlistType));
                       return QStringLiteral("/long.m3u8");
                   },
                   1, EngineReadLimits::tooManyEntries()},
        // Short addresses, each resolved against a path of 3,800 characters that a redirect led
        // to: what the proxy keeps of them is bounded too.
        BreachCase{"AddressesMadeLongByTheirBase",
                   [](FakePeer& peer) {
                       HostileStream::serveBehindALongPath(peer, "/short.m3u8", 10000,
                                                           [](int i) { return QByteArray::number(i, 36); });
                       return QStringLiteral("/short.m3u8");
                   },
                   1, EngineReadLimits::addressesTooLong()}),
    [](const auto& info) { return std::string(info.param.name); });

// The equivalent of deleting, not only aborting, a request's reply: a request under way at the
// server goes with the connection that asked for it, and with the session.
TEST_F(MediaProxyTest, ARequestGoesWithItsConnectionAndItsSession)
{
    peer.on("/slow.ts", Reply::dripping(QByteArray(100000, 'x'), 50, "video/mp2t"));
    const QByteArray slow = open("/slow.ts");
    {
        EngineClient engine(*proxy);
        engine.send("GET", slow);
        ASSERT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 1; }, kProxyWaitMs));
        ASSERT_TRUE(peer.waitForRequests(1, kProxyWaitMs));
    }
    EXPECT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 0; }, kProxyWaitMs));

    EngineClient engine(*proxy);
    engine.send("GET", slow);
    ASSERT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 1; }, kProxyWaitMs));
    proxy->close(slow.split('/').value(1));
    EXPECT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 0; }, kProxyWaitMs));
    EXPECT_TRUE(engine.closed());
}

// A breach ends all of the session's reading, not only the request that broke the limit: a
// segment under way on another connection is cut off at the server too.
TEST_F(MediaProxyTest, ABreachEndsEveryRequestOfItsSession)
{
    peer.on("/item.m3u8", Reply::text("#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nslow.ts\n#EXTINF:4,\nflood.m3u8\n",
                                      TestMedia::playlistType));
    peer.on("/slow.ts", Reply::dripping(QByteArray(100000, 'x'), 50, "video/mp2t"));
    peer.on("/flood.m3u8", Reply::text(TestMedia::floodPlaylist(200000, "v.m3u8"), TestMedia::playlistType));
    EngineClient reader(*proxy);
    const std::optional<Answer> item = reader.get(open("/item.m3u8"));
    ASSERT_TRUE(item);
    const QList<QByteArray> listed = addresses(item->body);
    ASSERT_EQ(listed.size(), 2);

    EngineClient segment(*proxy);
    segment.send("GET", targetOf(listed[0]));
    ASSERT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 1; }, kProxyWaitMs));
    EngineClient playlist(*proxy);
    EXPECT_FALSE(playlist.get(targetOf(listed[1])));
    ASSERT_TRUE(waitForBreach());
    EXPECT_TRUE(segment.closed());
    EXPECT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 0; }, kProxyWaitMs));
}

// A server that cannot be reached, or answers a failure, is a failure for the engine too.
TEST_F(MediaProxyTest, AServersFailureIsTheEnginesToo)
{
    peer.on("/gone.ts", Reply::ofStatus(404));
    EngineClient engine(*proxy);
    const std::optional<Answer> gone = engine.get(open("/gone.ts"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);

    const MediaProxy::Session nowhere = proxy->open(QUrl("http://127.0.0.1:1/a.ts"), {});
    opened.append(nowhere.token);
    EngineClient other(*proxy);
    const std::optional<Answer> unreachable = other.get(targetOf(nowhere.address.toLatin1()));
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->status, 502);
    EXPECT_TRUE(breachesSoFar().isEmpty());
}

// However long the address a server wrote, and however long the path a playlist was read from,
// what the engine is given for each address is one of the proxy's of the same short length, and
// it reads what the server meant.
TEST_F(MediaProxyTest, ARewrittenAddressDoesNotGrowWithTheServers)
{
    const QByteArray list = HostileStream::serveBehindALongPath(
        peer, "/short.m3u8", 1000, [](int i) { return QByteArray::number(i, 36) + ".ts"; });
    const QString segment = HostileStream::longPath() + "/" + QString::number(777, 36) + ".ts";
    peer.on(segment, Reply::text("segment", "video/mp2t"));

    EngineClient engine(*proxy);
    const std::optional<Answer> playlist = engine.get(open("/short.m3u8"));
    ASSERT_TRUE(playlist);
    ASSERT_EQ(playlist->status, 200);
    const QList<QByteArray> listed = addresses(playlist->body);
    ASSERT_EQ(listed.size(), 1000);
    const qsizetype longest = proxy->address().size() + 64;
    for (const QByteArray& address : listed)
        ASSERT_LE(address.size(), longest) << address.constData();
    // About the size of what the server sent, not 3.8 KB an entry.
    EXPECT_LT(playlist->body.size(), list.size() + 1000 * longest);
    const std::optional<Answer> read = engine.get(targetOf(listed[777]));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->body, "segment");
    EXPECT_EQ(peer.requestsTo(segment).size(), 1);
}

// A playlist read again counts its streams once, as the engine reads a master twice as it opens:
// a master may list as many streams as allowed however often it is read, and not one more.
TEST_F(MediaProxyTest, AMasterReadAgainCountsItsStreamsOnce)
{
    peer.on("/full.m3u8",
            Reply::text(TestMedia::floodPlaylist(EngineReadLimits::mostStreams, "v.m3u8"), TestMedia::playlistType));
    const QByteArray full = open("/full.m3u8");
    for (int read = 0; read < 3; ++read) {
        EngineClient engine(*proxy);
        const std::optional<Answer> answer = engine.get(full);
        ASSERT_TRUE(answer) << read;
        EXPECT_EQ(addresses(answer->body).size(), EngineReadLimits::mostStreams);
    }
    EXPECT_TRUE(breachesSoFar().isEmpty());

    peer.on("/over.m3u8",
            Reply::text(TestMedia::floodPlaylist(EngineReadLimits::mostStreams + 1, "v.m3u8"), TestMedia::playlistType));
    EngineClient engine(*proxy);
    EXPECT_FALSE(engine.get(open("/over.m3u8")));
    ASSERT_TRUE(waitForBreach());
    EXPECT_EQ(breachesSoFar(), QStringList{EngineReadLimits::streamsRefused(0)});
}

// The entries of the item's playlists add up, each playlist as last read: past what the engine
// is given for one item, the item fails.
TEST_F(MediaProxyTest, EntriesAddUpOverThePlaylistsOfTheItem)
{
    constexpr int kVariants = 5;
    constexpr int kEach = EngineReadLimits::mostItemEntries / (kVariants - 1) - 100;
    static_assert(kEach <= EngineReadLimits::mostPlaylistEntries && kEach * kVariants > EngineReadLimits::mostItemEntries);
    QByteArray master = "#EXTM3U\n";
    for (int i = 0; i < kVariants; ++i) {
        master += "#EXT-X-STREAM-INF:BANDWIDTH=" + QByteArray::number(1000 + i) + "\nv" + QByteArray::number(i) + ".m3u8\n";
        QByteArray variant = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
        for (int k = 0; k < kEach; ++k)
            variant += "#EXTINF:1\n" + QByteArray::number(k, 36) + ".ts\n";
        peer.on(QStringLiteral("/v%1.m3u8").arg(i), Reply::text(variant, TestMedia::playlistType));
    }
    peer.on("/master.m3u8", Reply::text(master, TestMedia::playlistType));
    EngineClient engine(*proxy);
    const std::optional<Answer> answer = engine.get(open("/master.m3u8"));
    ASSERT_TRUE(answer);
    const QList<QByteArray> variants = addresses(answer->body);
    ASSERT_EQ(variants.size(), kVariants);
    for (int i = 0; i < kVariants - 1; ++i) {
        // The same variant read again replaces what it gave.
        for (int read = 0; read < 2; ++read) {
            const std::optional<Answer> variant = engine.get(targetOf(variants[i]));
            ASSERT_TRUE(variant) << i;
            ASSERT_EQ(addresses(variant->body).size(), kEach);
        }
    }
    EXPECT_TRUE(breachesSoFar().isEmpty());
    EXPECT_FALSE(engine.get(targetOf(variants.last())));
    ASSERT_TRUE(waitForBreach());
    EXPECT_EQ(breachesSoFar(), QStringList{EngineReadLimits::tooManyEntries()});
}

// A live playlist read again lists anew: what it no longer lists is no longer read (the proxy
// keeps no address of a live stream for good), and what it lists again keeps its address.
TEST_F(MediaProxyTest, WhatALivePlaylistNoLongerListsGoes)
{
    peer.onSequence("/live.m3u8",
                    {Reply::text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\ns0.ts\n#EXTINF:1,\ns1.ts\n",
                                 TestMedia::playlistType),
                     Reply::text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:1\n#EXTINF:1,\ns1.ts\n"
                                 "#EXTINF:1,\ns2.ts\n",
                                 TestMedia::playlistType)});
    for (const char* name : {"/s0.ts", "/s1.ts", "/s2.ts"})
        peer.on(name, Reply::text(name, "video/mp2t"));
    const QByteArray live = open("/live.m3u8");
    EngineClient engine(*proxy);
    const std::optional<Answer> first = engine.get(live);
    ASSERT_TRUE(first);
    const std::optional<Answer> second = engine.get(live);
    ASSERT_TRUE(second);
    const QList<QByteArray> before = addresses(first->body);
    const QList<QByteArray> after = addresses(second->body);
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], before[1]);
    const std::optional<Answer> s1 = engine.get(targetOf(after[0]));
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->body, "/s1.ts");
    const std::optional<Answer> s2 = engine.get(targetOf(after[1]));
    ASSERT_TRUE(s2);
    EXPECT_EQ(s2->body, "/s2.ts");
    EngineClient other(*proxy);
    const std::optional<Answer> s0 = other.get(targetOf(before[0]));
    ASSERT_TRUE(s0);
    EXPECT_EQ(s0->status, 404);
    EXPECT_TRUE(peer.requestsTo("/s0.ts").isEmpty());
}

// Replies that list streams in another form than an HLS playlist, which the engine would set up
// whole: none reaches the engine, and the item fails with its first.
class MediaProxyManifestTest : public MediaProxyTest, public ::testing::WithParamInterface<HostileManifest>
{
};

// At the item's level and as what a playlist lists.
TEST_P(MediaProxyManifestTest, IsNotGivenToTheEngine)
{
    peer.on("/manifest", GetParam().reply());
    peer.on("/list.m3u8",
            Reply::text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nmanifest\n", TestMedia::playlistType));
    for (const char* item : {"/manifest", "/list.m3u8"}) {
        SCOPED_TRACE(item);
        QByteArray target = open(item);
        EngineClient engine(*proxy);
        std::optional<Answer> answer = engine.get(target);
        if (answer && answer->status == 200 && QByteArrayView(item) == "/list.m3u8")
            answer = engine.get(targetOf(addresses(answer->body).value(0)));
        EXPECT_FALSE(answer);
        EXPECT_TRUE(engine.closed());
        ASSERT_TRUE(waitForBreach());
        EXPECT_EQ(breachesSoFar(), QStringList{EngineReadLimits::manifestRefused()});
        QMutexLocker locker(&lock);
        breaches.clear();
        recorded.clear();
    }
    // Nothing it lists was asked for.
    EXPECT_EQ(peer.requests().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MediaProxyManifestTest, ::testing::ValuesIn(HostileManifest::all()),
                         [](const auto& info) { return std::string(info.param.name); });

// The proxy is reached on the loopback address alone: another process of this machine reaches
// it, nothing on the network does.
TEST_F(MediaProxyTest, ListensOnTheLoopbackAddressAlone)
{
    const quint16 port = QUrl(proxy->address()).port();
    const auto connects = [&](const QHostAddress& address) {
        QTcpSocket socket;
        socket.connectToHost(address, port);
        waitUntil([&] {
            return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
        }, kProxyWaitMs);
        return socket.state() == QAbstractSocket::ConnectedState;
    };
    EXPECT_TRUE(connects(QHostAddress::LocalHost));
    int others = 0;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address == QHostAddress(QHostAddress::LocalHost))
            continue;
        ++others;
        EXPECT_FALSE(connects(address)) << address.toString().toStdString();
    }
    // The machine's own IPv6 loopback at least (when it has IPv6), or any other address of it.
    if (others == 0)
        GTEST_SKIP() << "no address of this machine besides 127.0.0.1";
}

// A server's reply cut short in the middle of its body is cut short for the engine too: its
// connection ends there, before the length announced, so the engine never takes the part for the
// whole nor waits for the rest (and nothing else follows on the connection, not even the answer
// to a request the engine sent on behind it).
TEST_F(MediaProxyTest, AReplyCutShortAtTheServerIsCutShortForTheEngine)
{
    QByteArray body(256 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char(i * 7);
    peer.on("/cut.ts", Reply::closedEarly(body));
    const QByteArray cut = open("/cut.ts");
    EngineClient engine(*proxy);
    engine.send("GET", cut);
    engine.send("GET", cut);
    EXPECT_TRUE(engine.closed());
    // (What was still on its way to the engine may go with the connection.)
    const QByteArray received = engine.unread();
    EXPECT_LE(received.count("HTTP/1.1 "), 1);
    EXPECT_LT(received.size(), body.size());
    EXPECT_EQ(peer.requestsTo("/cut.ts").size(), 1);
}

// A connection serves the session its first request named, and no other: a request for another
// session's address is refused, and the connection ends.
TEST_F(MediaProxyTest, AConnectionServesOneSessionOnly)
{
    peer.on("/a.ts", Reply::text("a", "video/mp2t"));
    peer.on("/b.ts", Reply::text("b", "video/mp2t"));
    const QByteArray a = open("/a.ts");
    const QByteArray b = open("/b.ts");
    EngineClient engine(*proxy);
    const std::optional<Answer> first = engine.get(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, "a");
    const std::optional<Answer> second = engine.get(b);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 404);
    EXPECT_TRUE(engine.closed());
    EXPECT_TRUE(peer.requestsTo("/b.ts").isEmpty());
}

// Cookies are the session's own: the engine's are not passed on to the server, nor the
// server's to the engine.
TEST_F(MediaProxyTest, CookiesPassNeitherWay)
{
    peer.on("/a.ts", Reply::text("a", "video/mp2t").withHeader("Set-Cookie", "grant=yes; Path=/"));
    EngineClient engine(*proxy);
    const std::optional<Answer> answer = engine.get(open("/a.ts"), "Cookie: local=secret\r\n");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "a");
    EXPECT_EQ(answer->header("Set-Cookie"), "");
    ASSERT_EQ(peer.requestsTo("/a.ts").size(), 1);
    EXPECT_EQ(peer.requestsTo("/a.ts").first().header("Cookie"), "");
}

// A few redirects in a row are followed, not more.
TEST_F(MediaProxyTest, FiveRedirectsAreFollowedAndNoMore)
{
    for (int step = 0; step < 7; ++step) {
        Reply moved = Reply::text("moved");
        moved.status = 302;
        peer.on(QStringLiteral("/step%1.ts").arg(step),
                moved.withHeader("Location", QByteArray("/step") + QByteArray::number(step + 1) + ".ts")
                    .withHeader("Connection", "close"));
    }
    // Five steps from step1 to step6, six from step0.
    peer.on("/step6.ts", Reply::text("there", "video/mp2t"));
    EngineClient engine(*proxy);
    const std::optional<Answer> five = engine.get(open("/step1.ts"));
    ASSERT_TRUE(five);
    EXPECT_EQ(five->body, "there");
    EngineClient other(*proxy);
    const std::optional<Answer> six = other.get(open("/step0.ts"));
    ASSERT_TRUE(six);
    EXPECT_NE(six->status, 200);
    EXPECT_EQ(peer.requestsTo("/step6.ts").size(), 1);
}

// A connection that asks for nothing is closed in time, as is one that asks for nothing more.
TEST_F(MediaProxyTest, AnIdleConnectionIsClosed)
{
    peer.on("/a.ts", Reply::text("a", "video/mp2t"));
    EngineClient silent(*proxy);
    EngineClient done(*proxy);
    ASSERT_TRUE(done.get(open("/a.ts")));
    EXPECT_TRUE(silent.closed(3 * 60000));
    EXPECT_TRUE(done.closed(3 * 60000));
}

// The machine's first address that is not a loopback one, for a server at a private address of
// the machine's network; nothing when it has none.
std::optional<QHostAddress> privateAddress()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() &&
            AddressScope::of(address) == AddressScope::Private)
            return address;
    }
    return std::nullopt;
}

// A redirect or an address the proxy does not read is warned of, naming the limit, once per item
// and limit, on one bounded line however long and strange the address (outside text, cut as the
// log cuts it).
TEST_F(MediaProxyTest, WhatIsNotReadIsWarnedOfNamingTheLimit)
{
    const std::optional<QHostAddress> address = privateAddress();
    std::unique_ptr<FakePeer> remote = address ? std::make_unique<FakePeer>(*address) : nullptr;
    for (int step = 0; step < 6; ++step)
        peer.on(QStringLiteral("/step%1.ts").arg(step),
                Reply::empty(302).withHeader("Location", "/step" + QByteArray::number(step + 1) + ".ts"));
    peer.on("/step6.ts", Reply::text("there", "video/mp2t"));
    peer.on("/to-file.ts", Reply::empty(302).withHeader("Location", "file:///" + QByteArray(5000, 'x') + "\x1b[31m/etc/passwd"));
    peer.on("/service", Reply::text("local secret", "video/mp2t"));
    if (remote)
        remote->on("/moved.ts", Reply::empty(302).withHeader("Location", peer.url("/service").toLatin1()));
    const struct
    {
        const char* name;
        QUrl item;
        QString limit;
    } cases[] = {
        {"the sixth redirect", QUrl(peer.url("/step0.ts")), QStringLiteral("at most 5 redirects in a row are followed")},
        {"a redirect to a file", QUrl(peer.url("/to-file.ts")), QStringLiteral("redirects are followed to http and https addresses only")},
        {"an address nearer than its server", remote ? QUrl(remote->url("/moved.ts")) : QUrl(),
         QStringLiteral("nothing nearer to the computer than the server that named it is read")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.item.isEmpty()) {
            std::printf("not tried without a private address on this machine: %s\n", c.name);
            continue;
        }
        LogCapture log;
        const QByteArray item = openAt(c.item);
        for (int read = 0; read < 2; ++read) {
            EngineClient engine(*proxy);
            const std::optional<Answer> answer = engine.get(item);
            ASSERT_TRUE(answer);
            EXPECT_GE(answer->status, 400);
        }
        const QStringList warnings = log.warnings();
        ASSERT_EQ(warnings.size(), 1) << log.text().toStdString();
        EXPECT_TRUE(warnings.first().contains(c.limit)) << warnings.first().toStdString();
        EXPECT_LT(warnings.first().size(), 2 * c.limit.size() + 2 * Log::excerptLength);
        EXPECT_FALSE(warnings.first().contains(u'\n') || warnings.first().contains(u'\x1b'));
    }
    EXPECT_TRUE(peer.requestsTo("/step6.ts").isEmpty());
    EXPECT_TRUE(peer.requestsTo("/service").isEmpty());
}

// No step leads nearer to the program than where the reading came from: a server elsewhere
// cannot make the proxy read a service on the user's own machine, by a redirect or by listing
// it, under its address or a name that resolves to it, nor over a connection to it kept from a
// reading that may go there; nor is a connection to it opened. A reading that starts on the
// loopback address (a local back end) goes anywhere.
TEST_F(MediaProxyTest, NothingNearerToTheProgramThanItsServerIsRead)
{
    const std::optional<QHostAddress> address = privateAddress();
    if (!address)
        GTEST_SKIP() << "no private address on this machine";
    FakePeer remote(*address);
    // A local service that takes connections and counts them.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QByteArray service = peer.url("/service").toLatin1();
    const QByteArray byName = "http://localhost:" + QByteArray::number(peer.port()) + "/service";
    const QByteArray unconnected = "http://127.0.0.1:" + QByteArray::number(listener.serverPort()) + "/x.ts";
    // (A connection to 0.0.0.0 is made to the machine itself.)
    const QByteArray thisNetwork = "http://0.0.0.0:" + QByteArray::number(listener.serverPort()) + "/x.ts";
    peer.on("/service", Reply::text("local secret", "video/mp2t"));
    peer.on("/back-end.ts", Reply::text("local", "video/mp2t"));
    remote.on("/moved.ts", Reply::empty(302).withHeader("Location", service));
    remote.on("/moved-by-name.ts", Reply::empty(302).withHeader("Location", byName));
    remote.on("/moved-to-this-network.ts", Reply::empty(302).withHeader("Location", thisNetwork));
    remote.on("/list.m3u8", Reply::text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + service + "\n#EXTINF:1,\n" +
                                            byName + "\n#EXTINF:1,\n" + thisNetwork + "\n#EXTINF:1,\n" + unconnected +
                                            "\n#EXTINF:1,\nown.ts\n",
                                        TestMedia::playlistType));
    remote.on("/own.ts", Reply::text("remote", "video/mp2t"));
    // A local back end read first: its connection is kept for the next request to it.
    EngineClient backEndReader(*proxy);
    const std::optional<Answer> backEnd = backEndReader.get(open("/back-end.ts"));
    ASSERT_TRUE(backEnd);
    EXPECT_EQ(backEnd->body, "local");

    for (const char* path : {"/moved.ts", "/moved-by-name.ts", "/moved-to-this-network.ts"}) {
        SCOPED_TRACE(path);
        EngineClient engine(*proxy);
        const std::optional<Answer> answer = engine.get(openAt(QUrl(remote.url(path))));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 403);
    }
    EngineClient engine(*proxy);
    const std::optional<Answer> list = engine.get(openAt(QUrl(remote.url("/list.m3u8"))));
    ASSERT_TRUE(list);
    const QList<QByteArray> listed = addresses(list->body);
    ASSERT_EQ(listed.size(), 5);
    for (int i = 0; i < 4; ++i) {
        EngineClient reader(*proxy);
        const std::optional<Answer> answer = reader.get(targetOf(listed[i]));
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->status, 403) << i;
    }
    // What lies as far as the server that listed it is read.
    const std::optional<Answer> own = engine.get(targetOf(listed[4]));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->body, "remote");
    EXPECT_TRUE(peer.requestsTo("/service").isEmpty());
    // (A connection made would be there by the time its refusal was answered.)
    EXPECT_FALSE(listener.hasPendingConnections() || listener.waitForNewConnection(0));

    // From the loopback address, a redirect to the network is followed.
    peer.on("/out.ts", Reply::empty(302).withHeader("Location", remote.url("/own.ts").toLatin1()));
    EngineClient local(*proxy);
    const std::optional<Answer> out = local.get(open("/out.ts"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->body, "remote");
}

}  // namespace
