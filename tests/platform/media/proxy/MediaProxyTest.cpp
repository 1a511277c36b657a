#include "media/proxy/EngineReadLimits.h"
#include "media/proxy/MediaProxy.h"
#include "media/proxy/UpstreamReply.h"

#include "FakePeer.h"
#include "TestMedia.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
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
    QByteArray open(const QString& path)
    {
        const MediaProxy::Session session = proxy->open(QUrl(peer.url(path)), [this](const QString& reason) {
            QMutexLocker locker(&lock);
            breaches.append(reason);
        });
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
    EXPECT_TRUE(listed[0].startsWith(proxy->address().toLatin1() + '/' + token + "/1/http/"));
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
    peer.on("/a.ts", Reply::text("first", "video/mp2t"));
    peer.on("/b.ts", Reply::text("second", "video/mp2t"));
    const QByteArray a = open("/a.ts");
    EngineClient engine(*proxy);
    for (int round = 0; round < 3; ++round) {
        const std::optional<Answer> first = engine.get(a);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->body, "first");
        const QByteArray b = a.left(a.indexOf("/a.ts")) + "/b.ts";
        const std::optional<Answer> second = engine.get(b);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->body, "second");
    }
    EXPECT_EQ(peer.requests().size(), 6);
}

// A redirect is followed at the proxy, and a playlist's addresses are resolved against where it
// led; one to another scheme is not followed.
TEST_F(MediaProxyTest, RedirectsAreFollowedOverHttpOnly)
{
    peer.on("/moved.m3u8", Reply::empty(302).withHeader("Location", peer.url("/real/index.m3u8").toLatin1()));
    peer.on("/real/index.m3u8", Reply::text("#EXTM3U\n#EXTINF:1,\nseg.ts\n", TestMedia::playlistType));
    peer.on("/away.m3u8", Reply::empty(302).withHeader("Location", "file:///etc/passwd"));
    EngineClient engine(*proxy);
    const std::optional<Answer> playlist = engine.get(open("/moved.m3u8"));
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->status, 200);
    ASSERT_EQ(addresses(playlist->body).size(), 1);
    EXPECT_TRUE(addresses(playlist->body).first().endsWith("/real/seg.ts"));

    EngineClient other(*proxy);
    const std::optional<Answer> away = other.get(open("/away.m3u8"));
    ASSERT_TRUE(away);
    EXPECT_GE(away->status, 300);
    EXPECT_TRUE(away->body.isEmpty());
}

// Redirects are followed at most UpstreamReply::mostRedirects times: one more and the engine gets
// a failure, and the address past the limit is never asked for.
TEST_F(MediaProxyTest, RedirectsAreFollowedAFewTimesAtMost)
{
    for (const int hops : {UpstreamReply::mostRedirects, UpstreamReply::mostRedirects + 1}) {
        SCOPED_TRACE(hops);
        const QString chain = QStringLiteral("/chain%1/").arg(hops);
        for (int hop = 0; hop < hops; ++hop)
            peer.on(chain + QString::number(hop),
                    Reply::empty(302).withHeader("Location", QByteArray::number(hop + 1)));
        peer.on(chain + QString::number(hops), Reply::text("segment", "video/mp2t"));
        EngineClient engine(*proxy);
        const std::optional<Answer> answer = engine.get(open(chain + "0"));
        ASSERT_TRUE(answer);
        if (hops <= UpstreamReply::mostRedirects) {
            EXPECT_EQ(answer->status, 200);
            EXPECT_EQ(answer->body, "segment");
        } else {
            EXPECT_EQ(answer->status, 502);
            EXPECT_TRUE(peer.requestsTo(chain + QString::number(hops)).isEmpty());
        }
        EXPECT_EQ(peer.requestsTo(chain + QString::number(UpstreamReply::mostRedirects)).size(), 1);
    }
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
    // Until the server has sent nothing more for a second.
    qint64 before = -1;
    ASSERT_TRUE(waitUntil([&] {
        const qint64 taken = peer.bytesTaken();
        if (taken == before)
            return true;
        before = taken;
        waitUntil([] { return false; }, 1000);
        return false;
    }, 4 * kProxyWaitMs));
    std::printf("taken from the server while the engine read nothing: %.1f MiB\n", double(before) / (1 << 20));
    EXPECT_LT(before, 24 * 1024 * 1024);

    engine.socket().setReadBufferSize(0);
    const std::optional<Answer> answer = engine.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header("Content-Length"), QByteArray::number(kSize));
    EXPECT_EQ(answer->body.size(), kSize);
    EXPECT_TRUE(answer->body == content);
}

// A reply that came compressed passes plain (its length then unknown), and a playlist is checked
// as the engine reads it, not as it came.
TEST_F(MediaProxyTest, CompressedRepliesAreReadPlain)
{
    const auto deflated = [](const QByteArray& plain) { return qCompress(plain).mid(4); };
    const QByteArray segment = QByteArray("segment bytes ").repeated(1000);
    peer.on("/zipped.ts", Reply::text(deflated(segment), "video/mp2t").withHeader("Content-Encoding", "deflate"));
    peer.on("/zipped.m3u8", Reply::text(deflated(TestMedia::floodPlaylist(200000, "v.m3u8")), TestMedia::playlistType)
                                .withHeader("Content-Encoding", "deflate"));
    EngineClient engine(*proxy);
    const std::optional<Answer> plain = engine.get(open("/zipped.ts"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(plain->header("Content-Encoding"), "");
    EXPECT_TRUE(plain->body == segment);

    EngineClient flooded(*proxy);
    flooded.send("GET", open("/zipped.m3u8"));
    EXPECT_FALSE(flooded.answer());
    ASSERT_TRUE(waitForBreach());
    EXPECT_EQ(breachesSoFar(), QStringList{EngineReadLimits::streamsRefused(0)});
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
        // As long as the largest playlist without telling what it is.
        BreachCase{"BlankSpaceWithoutEnd",
               [](FakePeer& peer) {
                   peer.on("/blank", Reply::text(QByteArray(EngineReadLimits::mostPlaylistBytes + 100, '\n'), TestMedia::playlistType));
                   return QStringLiteral("/blank");
               },
               1, QStringLiteral("A playlist of the stream is larger than 4 MiB")}),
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

}  // namespace
