/*
 * Tests of FakePeer are driven mostly through QNetworkAccessManager, and through a raw QTcpSocket
 * where the client would rewrite the request. start sends a request and returns the unfinished
 * reply, finish runs the event loop until the reply is done and gathers it into a Seen, and fetch
 * does both in turn. Each test scripts paths with on, onSequence, hold or serveFiles, then checks
 * both what the client received and what the peer recorded. FakePeerFilesTest adds a temporary
 * folder served under /media/ for file types, HEAD, byte ranges and paths that try to leave the
 * folder.
 */
#include "FakePeer.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

namespace {

// What the client saw of one exchange.
struct Seen
{
    // Stays 0 when no HTTP answer arrived at all, as with a dropped connection.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QByteArray body;
    // Owning the reply keeps its headers readable after finish and deletes it with the Seen.
    std::unique_ptr<QNetworkReply> reply;

    // Needs reply to be set, which is true only for a Seen built by finish.
    QByteArray header(const QByteArray& name) const { return reply->rawHeader(name); }
};

class FakePeerTest : public ::testing::Test
{
protected:
    QNetworkReply* start(const QString& path, const QByteArray& method = "GET",
                         const QByteArray& body = {},
                         const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request(QUrl(peer.url(path)));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        if (method == "HEAD")
            return nam.head(request);  // as a custom verb, the client would wait for a body
        // Every other verb, GET included, goes through sendCustomRequest with the given method and
        // body.
        return nam.sendCustomRequest(request, method, body);
    }

    static Seen finish(QNetworkReply* reply)
    {
        Seen seen;
        // Ownership is taken first, so the reply is freed even when the wait below fails.
        seen.reply.reset(reply);
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        seen.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        seen.error = reply->error();
        seen.contentType = reply->rawHeader("Content-Type");
        // Returns only what no readyRead or finished handler has already read, which is why some
        // tests add their own received bytes to body.
        seen.body = reply->readAll();
        return seen;
    }

    Seen fetch(const QString& path, const QByteArray& method = "GET", const QByteArray& body = {},
               const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        return finish(start(path, method, body, headers));
    }

    // Sends bytes on a connection of its own and returns everything the peer sent back until it
    // closed the connection.
    QByteArray rawExchange(const QByteArray& request)
    {
        QTcpSocket socket;
        QByteArray received;
        // Bytes are gathered as they arrive; the readAll after the close picks up anything still
        // buffered.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [&] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, peer.port());
        EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(request);
        // Returns only once the peer closes the connection, so the request should ask for
        // Connection: close.
        EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
        received += socket.readAll();
        return received;
    }

    FakePeer peer;
    QNetworkAccessManager nam;
};

TEST_F(FakePeerTest, RecordsMethodPathQueryHeadersAndBody)
{
    peer.on("/api/login", Reply::json(QJsonObject{{"ok", true}}));

    fetch("/api/login?user=a%20b&n=1", "POST", "name=a%2Bb&pw=c+d%26e",
          {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Token", "t1"}});
    fetch("/other%20place", "GET");

    ASSERT_EQ(peer.requests().size(), 2);
    const RecordedRequest& post = peer.requests().at(0);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/api/login");
    EXPECT_EQ(post.query.queryItemValue("user", QUrl::FullyDecoded), "a b");
    EXPECT_EQ(post.query.queryItemValue("n"), "1");
    // Header lookup ignores case.
    EXPECT_EQ(post.header("x-token"), "t1");
    EXPECT_EQ(post.header("X-TOKEN"), "t1");
    EXPECT_TRUE(post.header("X-Absent").isEmpty());
    EXPECT_EQ(post.body, "name=a%2Bb&pw=c+d%26e");
    // The form keeps the values as sent: '+' is not a space, escapes decode only on request.
    const QUrlQuery form = post.form();
    // "%2B" decodes to '+', and in "c+d%26e" the '+' stays while "%26" becomes '&'. Because that
    // '&' was escaped, it does not split off an item "e".
    EXPECT_EQ(form.queryItemValue("name", QUrl::FullyDecoded), "a+b");
    EXPECT_EQ(form.queryItemValue("pw", QUrl::FullyDecoded), "c+d&e");
    EXPECT_FALSE(form.hasQueryItem("e"));

    EXPECT_EQ(peer.requests().at(1).method, "GET");
    // The recorded path is decoded, so "%20" becomes a space.
    EXPECT_EQ(peer.requests().at(1).path, "/other place");
    EXPECT_TRUE(peer.requests().at(1).body.isEmpty());

    ASSERT_EQ(peer.requestsTo("/api/login").size(), 1);
    EXPECT_EQ(peer.requestsTo("/api/login").at(0).method, "POST");
    EXPECT_TRUE(peer.requestsTo("/nowhere").isEmpty());
    peer.clearRequests();
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(FakePeerTest, WaitForRequestsRunsTheEventLoopUntilTheyArrive)
{
    std::unique_ptr<QNetworkReply> first(start("/a"));
    std::unique_ptr<QNetworkReply> second(start("/b"));
    EXPECT_TRUE(peer.waitForRequests(2));
    EXPECT_EQ(peer.requests().size(), 2);
    // With a 50 ms limit and only two requests sent, the wait for three gives up and returns
    // false.
    EXPECT_FALSE(peer.waitForRequests(3, 50));
}

TEST_F(FakePeerTest, ScriptedRepliesReachTheClientAsWritten)
{
    struct Case
    {
        const char* name;
        Reply reply;
        int status;
        QByteArray contentType;
        QByteArray body;
        bool httpError;
    };
    const QList<Case> cases = {
        {"json object", Reply::json({{"code", 0}, {"msg", "好"}}), 200, "application/json",
         QJsonDocument(QJsonObject{{"code", 0}, {"msg", "好"}}).toJson(QJsonDocument::Compact),
         false},
        {"raw json, even broken", Reply::json(QByteArray("{\"a\":")), 200, "application/json",
         "{\"a\":", false},
        {"text", Reply::text("hello"), 200, "text/plain; charset=utf-8", "hello", false},
        {"text of another type", Reply::text("a,b", "text/csv"), 200, "text/csv", "a,b", false},
        {"html", Reply::html("<p>x</p>"), 200, "text/html; charset=utf-8", "<p>x</p>", false},
        {"empty", Reply::empty(), 200, "", "", false},
        {"empty 204", Reply::empty(204), 204, "", "", false},
        {"status 503", Reply::ofStatus(503), 503, "text/plain; charset=utf-8",
         "503 Service Unavailable", true},
        {"status 404", Reply::ofStatus(404), 404, "text/plain; charset=utf-8", "404 Not Found",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.on("/r", c.reply);
        const Seen seen = fetch("/r");
        EXPECT_EQ(seen.status, c.status);
        EXPECT_EQ(seen.contentType, c.contentType);
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.error != QNetworkReply::NoError, c.httpError);
    }
}

TEST_F(FakePeerTest, ExtraHeadersAreSent)
{
    peer.on("/h", Reply::text("x").withHeader("Set-Cookie", "sid=1"));
    EXPECT_EQ(fetch("/h").header("Set-Cookie"), "sid=1");
}

TEST_F(FakePeerTest, UnscriptedPathsAnswer404)
{
    peer.on("/known", Reply::text("k"));
    EXPECT_EQ(fetch("/unknown").status, 404);
    // Paths match exactly, not as prefixes, while the method plays no part in the match.
    EXPECT_EQ(fetch("/known/sub").status, 404);
    EXPECT_EQ(fetch("/known", "DELETE").status, 200);
}

TEST_F(FakePeerTest, SequenceAnswersInTurnThenRepeatsTheLast)
{
    // Five fetches give one, the 500, then last for each later call.
    peer.onSequence("/seq", {Reply::text("one"), Reply::ofStatus(500), Reply::text("last")});
    QList<QByteArray> bodies;
    QList<int> statuses;
    for (int i = 0; i < 5; ++i) {
        const Seen seen = fetch("/seq");
        bodies.append(seen.body);
        statuses.append(seen.status);
    }
    EXPECT_EQ(bodies,
              (QList<QByteArray>{"one", "500 Internal Server Error", "last", "last", "last"}));
    EXPECT_EQ(statuses, (QList<int>{200, 500, 200, 200, 200}));

    // Scripting a path anew starts over.
    peer.onSequence("/seq", {Reply::text("again"), Reply::text("then")});
    EXPECT_EQ(fetch("/seq").body, "again");
}

TEST_F(FakePeerTest, HandlerAnswersFromTheRequest)
{
    peer.on("/echo", [](const RecordedRequest& request) {
        return Reply::text(request.method + " " + request.body);
    });
    EXPECT_EQ(fetch("/echo", "PUT", "payload").body, "PUT payload");
    // A GET with no body still gets the space from the handler, giving "GET ".
    EXPECT_EQ(fetch("/echo", "GET").body, "GET ");
}

TEST_F(FakePeerTest, DelayedReplyArrivesAfterAFasterOne)
{
    peer.on("/slow", Reply::text("slow").withDelay(400));
    peer.on("/fast", Reply::text("fast"));
    QList<QByteArray> order;

    // The slow request is sent first and recorded before the fast one is sent, so the order seen
    // proves the delay, not the order of sending.
    QNetworkReply* slow = start("/slow");
    ASSERT_TRUE(peer.waitForRequests(1));  // the peer holds the slow request from here on
    QNetworkReply* fast = start("/fast");
    for (QNetworkReply* reply : {slow, fast})
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [&order, reply] { order.append(reply->readAll()); });

    const Seen slowSeen = finish(slow);
    const Seen fastSeen = finish(fast);
    EXPECT_EQ(order, (QList<QByteArray>{"fast", "slow"}));
    EXPECT_EQ(slowSeen.status, 200);
    EXPECT_EQ(fastSeen.status, 200);
}

TEST_F(FakePeerTest, HeldRepliesGoOutInTheOrderTheyAreReleased)
{
    peer.on("/play", [](const RecordedRequest& request) { return Reply::text(request.body); });
    // Held replies are kept until released. Releasing with 1 sends the second request's reply and
    // leaves the first one held.
    peer.hold("/play");
    QList<QByteArray> order;
    QList<QNetworkReply*> replies;
    for (const QByteArray& body : {QByteArray("first"), QByteArray("second")}) {
        QNetworkReply* reply = start("/play", "POST", body);
        QObject::connect(reply, &QNetworkReply::finished, reply, [&order, reply] { order.append(reply->readAll()); });
        replies.append(reply);
    }
    ASSERT_TRUE(waitUntil([&] { return peer.heldCount("/play") == 2; }));
    EXPECT_TRUE(order.isEmpty());

    peer.releaseHeld("/play", 1);
    ASSERT_TRUE(waitUntil([&] { return order.size() == 1; }));
    EXPECT_EQ(order, QList<QByteArray>{"second"});
    EXPECT_EQ(peer.heldCount("/play"), 1);
    peer.releaseHeld("/play");
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QList<QByteArray>{"second", "first"}));

    // No longer held: answered at once.
    peer.stopHolding("/play");
    EXPECT_EQ(fetch("/play", "POST", "third").body, "third");
    // The replies started here are owned by the test and are freed at the end.
    qDeleteAll(replies);
}

TEST_F(FakePeerTest, DelayedReplyToAClosedConnectionIsDropped)
{
    peer.on("/slow", Reply::text("slow").withDelay(100));
    QNetworkReply* abandoned = start("/slow");
    ASSERT_TRUE(peer.waitForRequests(1));
    // The connection is closed before the delayed answer is due, so the peer must drop that answer
    // and keep serving.
    abandoned->abort();
    delete abandoned;
    // A later request with the same delay finishes after the first answer was due.
    const Seen seen = fetch("/slow");
    EXPECT_EQ(seen.body, "slow");
}

TEST_F(FakePeerTest, DropAndEarlyCloseAreNetworkErrorsAtTheClient)
{
    peer.on("/drop", Reply::dropped());
    peer.on("/cut", Reply::closedEarly(QByteArray(1000, 'z')));
    peer.on("/late-drop", Reply::dropped().withDelay(50));

    const Seen dropped = fetch("/drop");
    EXPECT_NE(dropped.error, QNetworkReply::NoError);
    EXPECT_EQ(dropped.status, 0);  // no answer at all
    EXPECT_GE(peer.requestsTo("/drop").size(), 1);  // the client may try again once

    const Seen cut = fetch("/cut");
    EXPECT_NE(cut.error, QNetworkReply::NoError);
    EXPECT_EQ(cut.status, 200);  // the headers came
    // Less than the 1000 bytes the reply was built with reaches the client.
    EXPECT_LT(cut.body.size(), 1000);

    EXPECT_NE(fetch("/late-drop").error, QNetworkReply::NoError);

    // The peer goes on answering on new connections.
    peer.on("/fine", Reply::text("ok"));
    EXPECT_EQ(fetch("/fine").body, "ok");
}

TEST_F(FakePeerTest, ADrippingReplyComesWholeOneByteAtATime)
{
    peer.on("/drip", Reply::dripping("[1,2,3]", 2));
    QNetworkReply* reply = start("/drip");
    QByteArray received;
    bool headersBeforeBody = false;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [&] { headersBeforeBody = reply->bytesAvailable() < 7; });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] { received += reply->readAll(); });
    const Seen seen = finish(reply);
    EXPECT_EQ(seen.error, QNetworkReply::NoError);
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.header("Content-Length"), "7");
    // Bytes read in readyRead plus any left for finish make up the whole body.
    EXPECT_EQ(received + seen.body, "[1,2,3]");
    EXPECT_TRUE(headersBeforeBody);

    // The connection serves the next request after it.
    peer.on("/fine", Reply::text("ok"));
    EXPECT_EQ(fetch("/fine").body, "ok");
}

// A body without an announced length comes whole in chunks or up to the connection's end, and
// a held one as it is let out.
TEST_F(FakePeerTest, BodiesWithoutAnnouncedLengthComeWhole)
{
    QByteArray body;
    for (int i = 0; i < 40000; ++i)
        body.append(char('a' + i % 26));  // more than two chunks
    for (const Reply::Framing framing : {Reply::Chunked, Reply::UntilClose}) {
        SCOPED_TRACE(int(framing));
        peer.on("/open", Reply::text(body).withFraming(framing));
        const Seen seen = fetch("/open");
        EXPECT_EQ(seen.error, QNetworkReply::NoError);
        EXPECT_TRUE(seen.header("Content-Length").isEmpty());
        // UntilClose sends neither a length nor Transfer-Encoding, so the client reads until the
        // connection ends.
        EXPECT_EQ(seen.header("Transfer-Encoding"), framing == Reply::Chunked ? "chunked" : "");
        EXPECT_EQ(seen.body, body);

        peer.on("/held", Reply::held(body).withFraming(framing));
        QNetworkReply* reply = start("/held");
        // The first trickle is retried until it succeeds, since the held request may not have
        // reached the peer yet.
        ASSERT_TRUE(waitUntil([&] { return peer.trickle(1000); }));
        ASSERT_TRUE(waitUntil([&] { return reply->bytesAvailable() > 0; }));
        EXPECT_FALSE(reply->isFinished());
        // Lets out the rest until trickle reports that nothing was sent.
        while (peer.trickle(7000)) {
        }
        const Seen held = finish(reply);
        EXPECT_EQ(held.error, QNetworkReply::NoError);
        EXPECT_EQ(held.body, body);
    }
}

class FakePeerFilesTest : public FakePeerTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("media/sub"));
        // seg.ts holds 100 bytes of the letters A to Z repeated.
        for (int i = 0; i < 100; ++i)
            content.append(char('A' + i % 26));
        write("media/seg.ts", content);
        write("media/sub/index.m3u8", "#EXTM3U\n");
        write("media/empty.ts", "");
        for (const char* name : {"a.mp4", "a.json", "a.html", "a.jpg", "a.png", "a.bin"})
            write(QString("media/") + name, "x");
        // secret.txt lies outside the served folder, and the escape test must never see its
        // contents.
        write("secret.txt", "secret");
        peer.serveFiles("/media/", dir.filePath("media"));
    }

    void write(const QString& name, const QByteArray& data)
    {
        QFile file(dir.filePath(name));
        // A failed ASSERT here returns only from write, not from SetUp.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QTemporaryDir dir;
    QByteArray content;  // of seg.ts, 100 bytes
};

TEST_F(FakePeerFilesTest, ServesFilesWithTypeByExtension)
{
    const QList<QPair<QString, QByteArray>> cases = {
        {"/media/seg.ts", "video/mp2t"},
        {"/media/sub/index.m3u8", "application/vnd.apple.mpegurl"},
        {"/media/a.mp4", "video/mp4"},
        {"/media/a.json", "application/json"},
        {"/media/a.html", "text/html; charset=utf-8"},
        {"/media/a.jpg", "image/jpeg"},
        {"/media/a.png", "image/png"},
        {"/media/a.bin", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) {
        SCOPED_TRACE(path.toStdString());
        const Seen seen = fetch(path);
        EXPECT_EQ(seen.status, 200);
        EXPECT_EQ(seen.contentType, type);
        // Every served file advertises byte ranges.
        EXPECT_EQ(seen.header("Accept-Ranges"), "bytes");
    }
    EXPECT_EQ(fetch("/media/seg.ts").body, content);
    EXPECT_EQ(fetch("/media/sub/index.m3u8").body, "#EXTM3U\n");
}

TEST_F(FakePeerFilesTest, HeadSendsTheLengthWithoutTheBody)
{
    const Seen seen = fetch("/media/seg.ts", "HEAD");
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.header("Content-Length"), "100");
    EXPECT_TRUE(seen.body.isEmpty());
}

TEST_F(FakePeerFilesTest, ScriptedPathsComeBeforeFiles)
{
    peer.on("/media/seg.ts", Reply::ofStatus(503));
    EXPECT_EQ(fetch("/media/seg.ts").status, 503);
}

TEST_F(FakePeerFilesTest, RangeRequests)
{
    struct Case
    {
        QByteArray range;
        int status;
        QByteArray contentRange;
        qint64 from;  // expected body: content.mid(from, length)
        qint64 length;
    };
    const QList<Case> cases = {
        {"", 200, "", 0, 100},
        {"bytes=0-9", 206, "bytes 0-9/100", 0, 10},
        {"bytes=10-10", 206, "bytes 10-10/100", 10, 1},
        {"bytes=90-", 206, "bytes 90-99/100", 90, 10},
        {"bytes=-10", 206, "bytes 90-99/100", 90, 10},
        {"bytes=95-500", 206, "bytes 95-99/100", 95, 5},  // end clamped to the file
        {"bytes=-500", 206, "bytes 0-99/100", 0, 100},    // suffix longer than the file
        {"bytes=99-", 206, "bytes 99-99/100", 99, 1},
        {"bytes=100-", 416, "bytes */100", 0, 0},
        {"bytes=100-200", 416, "bytes */100", 0, 0},
        {"bytes=-0", 416, "bytes */100", 0, 0},
        {"bytes=5-2", 200, "", 0, 100},      // backwards: ignored
        {"bytes=0-1,5-6", 200, "", 0, 100},  // several ranges: ignored
        {"items=0-5", 200, "", 0, 100},      // other unit: ignored
        {"bytes=-", 200, "", 0, 100},        // bad syntax: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.toStdString());
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!c.range.isEmpty())
            headers.append(qMakePair(QByteArray("Range"), c.range));
        const Seen seen = fetch("/media/seg.ts", "GET", {}, headers);
        EXPECT_EQ(seen.status, c.status);
        EXPECT_EQ(seen.header("Content-Range"), c.contentRange);
        EXPECT_EQ(seen.header("Accept-Ranges"), "bytes");
        EXPECT_EQ(seen.body, content.mid(c.from, c.length));
    }

    // In an empty file, even "0-" cannot be satisfied, so the total length in Content-Range is 0.
    const Seen empty = fetch("/media/empty.ts", "GET", {}, {{"Range", "bytes=0-"}});
    EXPECT_EQ(empty.status, 416);
    EXPECT_EQ(empty.header("Content-Range"), "bytes */0");
}

TEST_F(FakePeerFilesTest, PathsLeavingTheFolderAnswer404)
{
    // The link lies inside the folder but points to the secret file outside it.
    ASSERT_TRUE(QFile::link(dir.filePath("secret.txt"), dir.filePath("media/link.txt")));
    const QList<QByteArray> targets = {
        "/media/../secret.txt",
        "/media/%2e%2e/secret.txt",
        "/media/sub/..%2f..%2fsecret.txt",
        "/media/sub/../../secret.txt",
        "/media/link.txt",  // a link pointing out of the folder
        "/media/nothing.ts",
        "/media/sub",  // a folder
        "/media/",
    };
    for (const QByteArray& target : targets) {
        SCOPED_TRACE(target.toStdString());
        // Sent over a raw socket, so the dot segments and escapes reach the peer exactly as
        // written.
        const QByteArray answer = rawExchange(
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 404 ")) << answer.left(40).toStdString();
        // Neither a body nor a header line may carry the secret file's contents.
        EXPECT_FALSE(answer.contains("secret\r\n") || answer.endsWith("secret"));
    }
    EXPECT_EQ(fetch("/media/../secret.txt").status, 404);  // as the client sends it
}

}  // namespace
