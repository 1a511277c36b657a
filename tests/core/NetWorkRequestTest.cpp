/*
 * Drives the shared NetWorkRequest client against a local FakePeer and checks what each kind of
 * request sends and what its callback receives. Each test registers replies on paths, sends
 * through the client from shareNetWorkRequest, waits for the callback, then checks the result
 * value, the optional NetWorkError, the requests the peer recorded and the warnings logged.
 * Capture records every callback invocation and the thread it ran on, and deadAddress yields a
 * loopback port whose listener has just been closed. Timeouts and deadlines are driven by the
 * fixture's manual clock through advance and clock(), and size limits and deadlines are read from
 * settings changed with setSetting. TearDown settles the peer before the base teardown, so a
 * request left open or a reply still in flight does not spill into the next test.
 */
#include "NetWorkRequest.h"

#include "FakePeer.h"
#include "FormCode.h"
#include "Json.h"
#include "LogCapture.h"
#include "PeerSettle.h"
#include "RequestEnvelope.h"
#include "TestWait.h"
#include "YarroTest.h"
#include "time/ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>
#include <QThreadPool>
#include <QtEndian>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Collects what a completion callback delivered so a test can check how many times it ran, with
// what result and error, and on which thread.
struct Capture
{
    // Counts every invocation, so a test can assert exactly one completion after flushEvents has
    // drained anything queued behind the first.
    int calls = 0;
    QJsonValue result;
    std::optional<NetWorkError> error;
    // Overwritten on each invocation, so it reflects the thread of the most recent call.
    bool onMainThread = false;

    NetWorkCallBack callBack()
    {
        // The lambda keeps a raw pointer to this Capture, so every test keeps its Capture alive
        // until wait() has seen the callback run.
        return [this](const QJsonValue& r, const std::optional<NetWorkError>& e) {
            ++calls;
            result = r;
            error = e;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
    // Returns what waitUntil reports; tests wrap it in ASSERT_TRUE, so a callback that never runs
    // fails the test instead of leaving stale fields to be read.
    bool wait() { return waitUntil([this] { return calls > 0; }); }
};

// An address where nothing listens.
QString deadAddress()
{
    // Binding to port zero lets the system pick a free loopback port; closing the server right
    // after leaves a port where a connection is expected to be refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    // The path is arbitrary: nothing answers on this port, whatever the path.
    return QStringLiteral("http://127.0.0.1:%1/x").arg(port);
}

// Shared fixture: one FakePeer per test, torn down through PeerSettle before the base class's
// teardown.
class NetWorkRequestTest : public YarroTest
{
protected:
    void TearDown() override
    {
        // What the client ended or the peer answered is wound up before the next test.
        PeerSettle::settle(peer);
        YarroTest::TearDown();
    }

    // Every call returns the same shared instance, so state it tracks, such as which origins are
    // out of reach, carries from one request to the next within a test.
    NetWorkRequest* client() { return NetWorkRequest::shareNetWorkRequest(); }
    FakePeer peer;
};

// A form body is percent-escaped again by postNetWordByApiUrl: the '%' of "%2B" becomes "%25", so
// "ab%2Bc" arrives as "ab%252Bc", while '=' and '&' pass through unchanged.
TEST_F(NetWorkRequestTest, FormBodyIsEscapedOnceMore)
{
    peer.on("/form", Reply::json(QJsonObject{{"status", 0}}));
    Capture c;
    // The peer doubles as the context object that keeps the callback alive.
    client()->postNetWordByApiUrl(peer.url("/form"), "platform=ios&code=ab%2Bc", &peer, c.callBack());
    ASSERT_TRUE(c.wait());
    ASSERT_EQ(peer.requests().size(), 1);
    const RecordedRequest& r = peer.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "platform=ios&code=ab%252Bc");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
}

// escapeUrlText leaves unreserved and reserved ASCII characters as they are, turns quotes, angle
// brackets, backslash, caret, backtick, braces, bar and newline into %XX, and writes each UTF-8
// byte of a non-ASCII character as its own %XX triplet, so one character becomes three triplets.
TEST_F(NetWorkRequestTest, EscapingOfBodiesAndAddresses)
{
    struct Case
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"platform=ios&code=ab%2Bc", "platform=ios&code=ab%252Bc"},
        {"a b", "a%20b"},
        {"好", "%E5%A5%BD"},
        {"!#$&'()*+,-./:;=?@_~", "!#$&'()*+,-./:;=?@_~"},
        {"\"<>[\\]^`{|}", "%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
        {"\n", "%0A"},
    };
    // The input text is streamed with each failure so the failing row can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(NetWorkRequest::escapeUrlText(QString::fromUtf8(c.text)), QString::fromLatin1(c.escaped)) << c.text;
}

// Builds the parameters with RequestEnvelope, sends them through its post, then checks that the
// bytes on the wire decode back to exactly the parameter text.
TEST_F(NetWorkRequestTest, EnvelopeArrivesAsTheBackEndReadsIt)
{
    peer.on("/userLogin", Reply::json(QJsonObject{{"status", 0}}));
    const QString params = RequestEnvelope::paramText({{"mobile", "13800138000"}, {"code", "好+/="}});
    Capture c;
    RequestEnvelope::post(peer.url("/userLogin"), params, &peer, c.callBack());
    ASSERT_TRUE(c.wait());
    const QByteArray wire = peer.requests().first().body;
    EXPECT_TRUE(wire.startsWith("platform=ios&code="));
    // A raw '+' in a form body would be read as a space by the receiving side, so the enveloped
    // code must carry none.
    EXPECT_FALSE(wire.contains('+'));
    // FormCode::decipher reverses the whole envelope, including the non-ASCII and "+/=" characters
    // in the code field.
    EXPECT_EQ(FormCode::decipher(wire), params);
}

// One row of the reply table: the reply the peer sends, which of three result shapes to expect and
// whether an error must accompany it.
struct ReplyCase
{
    const char* name;
    Reply reply;
    // Object means decoded JSON with at least one element, NotJson an undefined value, and Empty
    // an object with no members.
    enum { Object, NotJson, Empty } expect;
    bool error;
};

// Every reply in the table is tried with all three sending methods, so each method is expected to
// decode replies in the same way.
TEST_F(NetWorkRequestTest, JsonRepliesDecodeByTheTable)
{
    const ReplyCase cases[] = {
        {"json object", Reply::json(QJsonObject{{"status", 0}, {"datas", QJsonArray{}}}), ReplyCase::Object, false},
        {"json list", Reply::json(QByteArray("[1,2]")), ReplyCase::Object, false},
        {"server error with json", [] { Reply r = Reply::json(QByteArray(R"({"status":1})")); r.status = 500; return r; }(),
         ReplyCase::Object, false},
        {"html page", Reply::html("<html><body>Bad Gateway</body></html>"), ReplyCase::NotJson, false},
        {"empty body", Reply::empty(), ReplyCase::NotJson, false},
        {"not found", Reply::ofStatus(404), ReplyCase::NotJson, false},
        {"dropped", Reply::dropped(), ReplyCase::Empty, true},
        {"closed early", Reply::closedEarly(), ReplyCase::Empty, true},
    };
    for (const ReplyCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        // The handler for "/r" is registered again with this case's reply before its three
        // requests.
        peer.on("/r", rc.reply);
        // Kind 0 is the form post, kind 1 the JSON post, kind 2 a plain GET with no type.
        for (int kind = 0; kind < 3; ++kind) {
            Capture c;
            if (kind == 0)
                client()->postNetWordByApiUrl(peer.url("/r"), "a=1", &peer, c.callBack());
            else if (kind == 1)
                client()->postJsonNetWordByApiUrl(peer.url("/r"), QJsonObject{{"a", 1}}, &peer, c.callBack());
            else
                client()->GetNetWordByApiUrl(peer.url("/r"), std::nullopt, &peer, c.callBack());
            ASSERT_TRUE(c.wait()) << kind;
            // Drains queued events after the first completion, so a second invocation would show
            // up in the count checked next.
            flushEvents();
            EXPECT_EQ(c.calls, 1) << kind;
            EXPECT_TRUE(c.onMainThread);
            EXPECT_EQ(c.error.has_value(), rc.error) << kind;
            switch (rc.expect) {
            case ReplyCase::Object:
                // For the "[1,2]" reply Json::count gives 2, for the object with status and datas
                // it gives 2 members; any positive count passes.
                EXPECT_GT(Json::count(c.result), 0) << kind;
                break;
            case ReplyCase::NotJson:
                EXPECT_TRUE(c.result.isUndefined()) << kind;
                break;
            case ReplyCase::Empty:
                EXPECT_TRUE(c.result.isObject()) << kind;
                EXPECT_EQ(Json::count(c.result), 0) << kind;
                break;
            }
        }
    }
}

TEST_F(NetWorkRequestTest, RepliesWithAnyStatusAreDecoded)
{
    // Qt files these statuses under error codes of several kinds; each still carries a reply.
    for (int status : {200, 201, 400, 401, 403, 404, 405, 407, 409, 410, 418, 422, 429, 500, 501, 502, 503, 504, 599}) {
        SCOPED_TRACE(status);
        // The same JSON refusal is served with every status, so reading its message back shows the
        // status never turned the reply into an error.
        Reply reply = Reply::json(QByteArray(R"({"status":1,"message":"refused"})"));
        reply.status = status;
        peer.on("/r", reply);
        for (int kind = 0; kind < 3; ++kind) {
            Capture c;
            if (kind == 0)
                client()->postNetWordByApiUrl(peer.url("/r"), "a=1", &peer, c.callBack());
            else if (kind == 1)
                client()->postJsonNetWordByApiUrl(peer.url("/r"), QJsonObject{{"a", 1}}, &peer, c.callBack());
            else
                client()->GetNetWordByApiUrl(peer.url("/r"), std::nullopt, &peer, c.callBack());
            ASSERT_TRUE(c.wait()) << kind;
            EXPECT_FALSE(c.error) << kind;
            EXPECT_EQ(Json::string(c.result, "message"), QStringLiteral("refused")) << kind;
        }
    }
}

// isFailedReply is expected to mark as failed: no connection, no answer, a 500 with no JSON, an
// early close, an HTML page, JSON null and an empty body; an empty object, an empty list and a
// JSON refusal sent with status 500 are replies, not failures.
TEST_F(NetWorkRequestTest, AFailedReplyIsToldApartFromAnEmptyOne)
{
    Reply refusedWith500 = Reply::json(QByteArray(R"({"status":1})"));
    refusedWith500.status = 500;
    struct Case
    {
        const char* name;
        std::optional<Reply> reply; // none: nothing listens
        bool failed;
    } cases[] = {
        {"nothing listens", std::nullopt, true},
        {"no answer", Reply::dropped(), true},
        {"a server error", Reply::ofStatus(500), true},
        {"closed early", Reply::closedEarly(), true},
        {"an error page", Reply::html("<html>502</html>"), true},
        {"JSON that is no object", Reply::json(QByteArray("null")), true},
        {"an empty body", Reply::empty(), true},
        {"an empty object", Reply::json(QJsonObject{}), false},
        {"an empty list", Reply::json(QByteArray("[]")), false},
        {"a refusal, whatever its status", refusedWith500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an address where nothing listens and switches to the peer only when the case
        // supplies a reply.
        QString url = deadAddress();
        if (c.reply) {
            peer.on("/f", *c.reply);
            url = peer.url("/f");
        }
        Capture capture;
        // Sent through RequestEnvelope::post, so the classification is checked on results from the
        // enveloped path.
        RequestEnvelope::post(url, "a=1", &peer, capture.callBack());
        ASSERT_TRUE(capture.wait());
        EXPECT_EQ(NetWorkRequest::isFailedReply(capture.result, capture.error), c.failed);
    }
}

TEST_F(NetWorkRequestTest, BodiesPastTheLimitAreNoReply)
{
    // The default limit is 8 * 1024 * 1024 = 8388608 bytes.
    EXPECT_EQ(NetWorkRequest::replyBodyLimit(), 8 * 1024 * 1024);
    // An empty, non-numeric, zero or negative setting is expected to leave the default in force.
    for (const char* unusable : {"", "none", "0", "-5"}) {
        setSetting("MaxReplyBytes", unusable);
        EXPECT_EQ(NetWorkRequest::replyBodyLimit(), 8 * 1024 * 1024) << unusable;
    }
    setSetting("MaxReplyBytes", "4096");
    ASSERT_EQ(NetWorkRequest::replyBodyLimit(), 4096);

    // A JSON list of exactly n bytes.
    auto listOf = [](qsizetype n) { return "[" + QByteArray(n - 3, ' ') + "1]"; };
    // Small on the wire, large once inflated.
    const QByteArray inflated = listOf(64 * 1024);
    const QByteArray deflated = qCompress(inflated).mid(4);  // zlib data without Qt's length prefix

    // The limit applies to the decoded body: 4096 bytes is taken, 4097 is refused, and a deflated
    // body far smaller than 4096 on the wire is refused because it inflates to 65536 bytes.
    struct Case
    {
        const char* name;
        Reply reply;
        bool taken;
    } cases[] = {
        {"at the limit", Reply::json(listOf(4096)), true},
        {"one byte past it", Reply::json(listOf(4097)), false},
        {"compressed to below it, past it inflated",
         Reply::json(deflated).withHeader("Content-Encoding", "deflate"), false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        peer.on("/big", tc.reply);
        Capture c;
        client()->GetNetWordByApiUrl(peer.url("/big"), std::nullopt, &peer, c.callBack());
        ASSERT_TRUE(c.wait());
        // A refused body comes with an error and an empty result, Json::count 0; a taken one is
        // the one-element list.
        EXPECT_EQ(c.error.has_value(), !tc.taken);
        EXPECT_EQ(Json::count(c.result), tc.taken ? 1 : 0);

        int texts = 0;
        std::optional<QString> text;
        // The text-returning form post to the same path is expected to hand over no text when the
        // body is past the limit.
        client()->postNetWordByApiUrlWithCallBackStr(peer.url("/big"), "a=1", &peer,
                                                     [&](const std::optional<QString>& t, const QByteArray&) {
                                                         ++texts;
                                                         text = t;
                                                     });
        ASSERT_TRUE(waitUntil([&] { return texts > 0; }));
        EXPECT_EQ(text.has_value(), tc.taken);
    }
    // Cut off as soon as it grows past the limit, before the rest of it comes.
    const QByteArray bomb = qCompress(listOf(1024 * 1024)).mid(4);
    peer.on("/bomb", Reply::held(bomb).withHeader("Content-Encoding", "deflate"));
    Capture early;
    client()->GetNetWordByApiUrl(peer.url("/bomb"), std::nullopt, &peer, early.callBack());
    // Retries until the peer can send half of the compressed bytes; the request is then expected
    // to end with an error before the rest is released.
    ASSERT_TRUE(waitUntil([&] { return peer.trickle(bomb.size() / 2); }));
    ASSERT_TRUE(early.wait());
    EXPECT_TRUE(early.error);

    // The limit was the only obstacle: inflating works.
    setSetting("MaxReplyBytes", "");
    // Reuses the deflated case's reply so the only change from before is the limit.
    peer.on("/big", cases[2].reply);
    Capture c;
    client()->GetNetWordByApiUrl(peer.url("/big"), std::nullopt, &peer, c.callBack());
    ASSERT_TRUE(c.wait());
    EXPECT_EQ(Json::count(c.result), 1);
}

// A body that never says how long it is (sent in chunks, or ended by closing the connection) is
// counted as it comes: past the limit it is no reply, and one that goes on is cut off as soon as
// it passes the limit, not once it has all come.
TEST_F(NetWorkRequestTest, BodiesWithoutAnAnnouncedLengthArePastTheLimitAsTheyCome)
{
    // Same 4096-byte limit, now with bodies whose length is not announced in advance.
    setSetting("MaxReplyBytes", "4096");
    auto listOf = [](qsizetype n) { return "[" + QByteArray(n - 3, ' ') + "1]"; };
    for (const Reply::Framing framing : {Reply::Chunked, Reply::UntilClose}) {
        SCOPED_TRACE(framing == Reply::Chunked ? "chunked" : "until the connection closes");
        // 4096 bytes is exactly the limit and is taken; 4097 is refused with a message naming the
        // limit.
        for (const qsizetype length : {qsizetype(4096), qsizetype(4097)}) {
            SCOPED_TRACE(length);
            peer.on("/open", Reply::json(listOf(length)).withFraming(framing));
            Capture c;
            client()->GetNetWordByApiUrl(peer.url("/open"), std::nullopt, &peer, c.callBack());
            ASSERT_TRUE(c.wait());
            const bool taken = length <= 4096;
            EXPECT_EQ(c.error.has_value(), !taken);
            EXPECT_EQ(Json::count(c.result), taken ? 1 : 0);
            if (!taken) {
                EXPECT_TRUE(c.error->message.contains("longer than 4096 bytes")) << c.error->message.toStdString();
            }
        }

        // Sixteen megabytes held by the peer: the request ends once a little more than the limit
        // has come.
        const QByteArray huge = listOf(16 << 20);
        peer.on("/huge", Reply::held(huge).withFraming(framing));
        // Clears earlier requests so waitForRequests(1) counts only the one sent next.
        peer.clearRequests();
        Capture cut;
        client()->GetNetWordByApiUrl(peer.url("/huge"), std::nullopt, &peer, cut.callBack());
        ASSERT_TRUE(peer.waitForRequests(1));
        // The body goes out 3000 bytes at a time, each once the client has taken the last.
        int pieces = 0;
        // The cap of 40 pieces, 120000 bytes, bounds the loop if no cut comes; trickle returning
        // false also ends it.
        while (cut.calls == 0 && pieces < 40) {
            // Bytes the client had consumed before this piece, to tell when it has taken the new
            // 3000.
            const qint64 taken = peer.bytesTaken();
            if (!peer.trickle(3000))
                break;
            ++pieces;
            // Waits until the callback has run or the client has consumed the piece just sent,
            // which paces the peer to the client's reads.
            ASSERT_TRUE(waitUntil([&] { return cut.calls > 0 || peer.bytesTaken() >= taken + 3000; }));
            flushEvents();
            // After one piece only 3000 bytes have come, below 4096, so no completion is allowed
            // yet.
            if (pieces == 1) {
                EXPECT_EQ(cut.calls, 0) << "not past the limit yet";
            }
        }
        ASSERT_TRUE(cut.wait());
        ASSERT_TRUE(cut.error);
        EXPECT_TRUE(cut.error->message.contains("longer than 4096 bytes")) << cut.error->message.toStdString();
        // The second piece brings the total to 6000, past 4096; a bound of four pieces, 12000
        // bytes, allows some room beyond that while staying far below 16 MiB.
        EXPECT_LE(pieces, 4) << "cut off as it passed the limit";
        // Settles the peer before the other framing reuses it.
        PeerSettle::settle(peer);
    }
}

// The gzip form of data: Qt's zlib stream without its own header and check, in gzip's.
QByteArray gzipOf(const QByteArray& data)
{
    // Builds the 256-entry lookup table for the CRC-32 checksum that a gzip trailer carries.
    quint32 table[256];
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    // Runs the checksum over the uncompressed bytes, starting from all bits set and inverting them
    // at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;

    // qCompress at level 9, with its four-byte length prefix dropped, leaves a zlib stream.
    const QByteArray zlib = qCompress(data, 9).mid(4);
    // A fixed ten-byte gzip header precedes the compressed data.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10);
    // Drops the zlib stream's two-byte header and its four-byte trailing check, keeping the raw
    // deflate data between them; a 100-byte zlib stream yields 94 bytes.
    out += zlib.mid(2, zlib.size() - 6);
    char trailer[8];
    // The gzip trailer is the checksum then the uncompressed length, each four bytes
    // little-endian.
    qToLittleEndian(crc, trailer);
    qToLittleEndian(quint32(data.size()), trailer + 4);
    out.append(trailer, 8);
    return out;
}

// A reply that inflates past the limit is refused as one that comes too long: one warning with
// its address, whether its encoding is gzip or deflate, at once (Qt's own check of compression
// bombs, which then ends it first, follows the limit). A compressed body that is not valid is
// refused the same way.
TEST_F(NetWorkRequestTest, AReplyThatInflatesPastTheLimitWarnsOnceAsALongOneDoes)
{
    // 64 << 20 spaces compress to a tiny body, so both encodings stay small on the wire and are
    // far past the limit once inflated.
    const QByteArray inflated(64 << 20, ' ');
    const QByteArray gzipBomb = gzipOf(inflated);
    const QByteArray deflateBomb = qCompress(inflated).mid(4);
    // A gzip body whose compressed data is broken in its middle.
    QByteArray corrupt = gzipOf(QByteArray("[") + QByteArray(100000, '1').replace("11", "1,") + "]");
    for (qsizetype i = 20; i < corrupt.size() - 20; i += 7)
        corrupt[i] = char(corrupt[i] ^ 0x5a);
    struct Case
    {
        const char* name;
        Reply reply;
        // An empty limit leaves the setting unset, so the default limit applies.
        QString limit = {};
    } cases[] = {
        {"long", Reply::json(QByteArray(9 << 20, ' '))},
        {"gzip, 64 MB inflated", Reply::json(gzipBomb).withHeader("Content-Encoding", "gzip")},
        {"deflate, 64 MB inflated", Reply::json(deflateBomb).withHeader("Content-Encoding", "deflate")},
        {"gzip, past a higher limit", Reply::json(gzipBomb).withHeader("Content-Encoding", "gzip"), "16777216"},
        {"gzip that is not", Reply::json(corrupt).withHeader("Content-Encoding", "gzip")},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Set in every case, so the higher limit of one case does not carry into the next.
        setSetting("MaxReplyBytes", tc.limit);
        peer.on("/bomb", tc.reply);
        LogCapture log(LogCapture::Lines::AsConfigured);
        Capture c;
        // The query is expected to be left out of the warning, which must start with the address
        // of the path alone.
        client()->GetNetWordByApiUrl(peer.url("/bomb?key=secret"), std::nullopt, &peer, c.callBack());
        ASSERT_TRUE(c.wait());
        flushEvents();
        EXPECT_TRUE(c.error);
        EXPECT_EQ(Json::count(c.result), 0);
        const QStringList warnings = log.warnings();
        // Exactly one warning per refused reply, whether it was too long as sent, too long
        // inflated or not valid compressed data.
        ASSERT_EQ(warnings.size(), 1) << warnings.join("\n").toStdString();
        EXPECT_TRUE(warnings.first().startsWith("No reply from " + peer.url("/bomb") + " - "))
            << warnings.first().toStdString();
        // The message names the limit in force, e.g. "longer than 16777216 bytes" for the
        // higher-limit case.
        EXPECT_TRUE(warnings.first().contains(QString("longer than %1 bytes").arg(NetWorkRequest::replyBodyLimit())))
            << warnings.first().toStdString();
    }
}

// With nothing listening the callback runs once on the main thread with an empty object and a
// connection-refused error.
TEST_F(NetWorkRequestTest, NoServerCompletesOnceWithAnEmptyResultAndAnError)
{
    Capture c;
    client()->postNetWordByApiUrl(deadAddress(), "a=1", &peer, c.callBack());
    ASSERT_TRUE(c.wait());
    flushEvents();
    EXPECT_EQ(c.calls, 1);
    EXPECT_TRUE(c.onMainThread);
    EXPECT_TRUE(c.result.isObject());
    EXPECT_EQ(Json::count(c.result), 0);
    ASSERT_TRUE(c.error);
    EXPECT_EQ(c.error->code, QNetworkReply::ConnectionRefusedError);
}

TEST_F(NetWorkRequestTest, OnlyWebAddressesAreRequested)
{
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "data:text/plain,hi", "not a url", "",
                            "http://"}) {
        Capture c;
        client()->GetNetWordByApiUrl(QString::fromLatin1(url), QStringLiteral("live"), &peer, c.callBack());
        EXPECT_EQ(c.calls, 0) << url;  // never before the call returns
        ASSERT_TRUE(c.wait()) << url;
        flushEvents();
        EXPECT_EQ(c.calls, 1) << url;
        // With the "live" type the result is a string, here expected empty.
        EXPECT_EQ(c.result.toString(), QString()) << url;
        EXPECT_TRUE(c.error) << url;
    }
}

// The text post's callback gets the reply text and its media type; text is handed over only when a
// reply came and decodes as UTF-8.
TEST_F(NetWorkRequestTest, TextPostHandsOverTheReplyTextOnlyForASuccess)
{
    struct Case
    {
        const char* name;
        Reply reply;
        std::optional<QString> text;
        QByteArray mediaType;
    } cases[] = {
        {"text", Reply::text("k-123"), QStringLiteral("k-123"), "text/plain"},
        {"chinese", Reply::text("键"), QStringLiteral("键"), "text/plain"},
        {"page", Reply::html("<p>k</p>"), QStringLiteral("<p>k</p>"), "text/html"},
        {"type in capitals", Reply::text("k", "Text/Plain ; Charset=UTF-8"), QStringLiteral("k"), "text/plain"},
        {"empty body", Reply::empty(), QString(), ""},
        {"error page", Reply::ofStatus(500), std::nullopt, "text/plain"},
        {"not utf-8", Reply::text("\xff\xfe"), std::nullopt, "text/plain"},
        {"dropped", Reply::dropped(), std::nullopt, ""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        peer.on("/yarroAppLoadServlet", tc.reply);
        int calls = 0;
        // Sentinel values show whether the callback assigned anything at all.
        std::optional<QString> text = QStringLiteral("unset");
        QByteArray mediaType = "unset";
        client()->postNetWordByApiUrlWithCallBackStr(peer.url("/yarroAppLoadServlet"), "userid=&opertype=insert",
                                                     &peer, [&](const std::optional<QString>& t, const QByteArray& m) {
                                                         ++calls;
                                                         text = t;
                                                         mediaType = m;
                                                     });
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
        flushEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(text, tc.text);
        EXPECT_EQ(mediaType, tc.mediaType);
    }
    // The last request's body arrived exactly as it was passed in.
    EXPECT_EQ(peer.requests().last().body, "userid=&opertype=insert");
}

// Two handlers tell apart which path the peer saw: "/live/a+b.m3u8" answers text,
// "/live/a%2Bb.m3u8" answers JSON.
TEST_F(NetWorkRequestTest, LiveGetUsesTheAddressAsGivenOthersEscapeIt)
{
    peer.on("/live/a+b.m3u8", Reply::text("#EXTM3U\n", "application/vnd.apple.mpegurl"));
    peer.on("/live/a%2Bb.m3u8", Reply::json(QJsonObject{{"escaped", true}}));

    Capture live;
    // With the "live" type the address is used as given, so its "%2B" is decoded to '+' and the
    // text handler answers with its text as a string result.
    client()->GetNetWordByApiUrl(peer.url("/live/a%2Bb.m3u8"), QStringLiteral("live"), &peer, live.callBack());
    ASSERT_TRUE(live.wait());
    EXPECT_EQ(peer.requests().last().path, QStringLiteral("/live/a+b.m3u8"));
    EXPECT_EQ(live.result.toString(), QStringLiteral("#EXTM3U\n"));
    EXPECT_FALSE(live.error);

    Capture plain;
    // Without a type the address is escaped, so "%2B" survives to the peer and the JSON handler
    // answers.
    client()->GetNetWordByApiUrl(peer.url("/live/a%2Bb.m3u8"), std::nullopt, &peer, plain.callBack());
    ASSERT_TRUE(plain.wait());
    EXPECT_EQ(peer.requests().last().path, QStringLiteral("/live/a%2Bb.m3u8"));
    EXPECT_EQ(Json::value(plain.result, "escaped"), QJsonValue(true));
    EXPECT_EQ(peer.requests().last().method, "GET");
}

// For no type, "ifo" or any other type, the path reaches the peer as it was written, so spaces,
// escapes and non-ASCII characters all arrive unchanged after decoding; only "live" decodes "%2B"
// to '+' and refuses an address with a space.
TEST_F(NetWorkRequestTest, GetAddressesAreEscapedUnlessLive)
{
    // The path as the peer decodes it, or none when the address was not requested.
    struct Case
    {
        const char* type;  // nullptr: no type
        const char* address;
        std::optional<QString> arrives;
    } cases[] = {
        {nullptr, "/p/a%2Bb", QStringLiteral("/p/a%2Bb")},
        {nullptr, "/p/a b", QStringLiteral("/p/a b")},
        {nullptr, "/p/节目", QStringLiteral("/p/节目")},
        {"ifo", "/p/a%2Bb", QStringLiteral("/p/a%2Bb")},
        {"ifo", "/p/a b", QStringLiteral("/p/a b")},
        {"other", "/p/a%2Bb", QStringLiteral("/p/a%2Bb")},
        {"live", "/p/a%2Bb", QStringLiteral("/p/a+b")},
        {"live", "/p/a b", std::nullopt},  // not a valid address as it stands
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.type ? tc.type : "none") + " " + tc.address);
        // Cleared per case so an unsent request shows up as no recorded request at all.
        peer.clearRequests();
        // Turns the nullable C string into the optional type argument.
        const std::optional<QString> type = tc.type ? std::optional<QString>(QString::fromLatin1(tc.type)) : std::nullopt;
        Capture c;
        client()->GetNetWordByApiUrl(peer.url(QString::fromUtf8(tc.address)), type, &peer, c.callBack());
        ASSERT_TRUE(c.wait());
        if (tc.arrives) {
            ASSERT_EQ(peer.requests().size(), 1);
            EXPECT_EQ(peer.requests().first().path, *tc.arrives);
        } else {
            EXPECT_TRUE(peer.requests().isEmpty());
            EXPECT_TRUE(c.error);
        }
    }
}

// A live reply that is not valid UTF-8 still completes: the result is undefined but there is no
// error, because a reply came.
TEST_F(NetWorkRequestTest, LiveGetWithoutTextStillCompletes)
{
    peer.on("/bin", Reply::text("\xc3\x28", "application/octet-stream"));
    Capture bad;
    client()->GetNetWordByApiUrl(peer.url("/bin"), QStringLiteral("live"), &peer, bad.callBack());
    ASSERT_TRUE(bad.wait());
    EXPECT_TRUE(bad.result.isUndefined());
    EXPECT_FALSE(bad.error);

    // A dropped live request gives an empty string result together with an error.
    peer.on("/gone", Reply::dropped());
    Capture none;
    client()->GetNetWordByApiUrl(peer.url("/gone"), QStringLiteral("live"), &peer, none.callBack());
    ASSERT_TRUE(none.wait());
    EXPECT_TRUE(none.result.isString());
    EXPECT_EQ(none.result.toString(), QString());
    EXPECT_TRUE(none.error);
}

// The "ifo" type drops the first eight characters, counted as characters rather than bytes so an
// eight-character Chinese prefix works, and parses the rest as JSON; after the list only white
// space and one semicolon are allowed.
TEST_F(NetWorkRequestTest, IfoGetDropsTheEightCharacterPrefix)
{
    struct Case
    {
        const char* name;
        Reply reply;
        int elements;  // -1: undefined result
        bool error;
    } cases[] = {
        {"prefixed list", Reply::text(R"(abc12345[{"startTime":"2016-06-03 19:30:00"}])"), 1, false},
        {"chinese prefix", Reply::text(R"(节目单节目单節目[{"a":1},{"b":2}])"), 2, false},
        // The end of a script statement after the list.
        {"semicolon", Reply::text(R"(callback[{"a":1},{"b":2}];)"), 2, false},
        {"white space and semicolon", Reply::text("callback [{\"a\":1}] \r\n; \n"), 1, false},
        {"two semicolons", Reply::text(R"(callback[{"a":1}];;)"), -1, false},
        {"a space JSON does not know", Reply::text("callback[{\"a\":1}];\u3000"), -1, false},
        {"a call", Reply::text(R"(callbac([{"a":1}]);)"), -1, false},
        {"more script after", Reply::text(R"(callback[{"a":1}];go();)"), -1, false},
        {"short", Reply::text("1234567"), -1, false},
        {"prefix only", Reply::text("12345678"), -1, false},
        {"not utf-8", Reply::text("\xff\xff\xff\xff\xff\xff\xff\xff[]"), -1, false},
        {"no reply", Reply::dropped(), 0, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        peer.on("/program", tc.reply);
        Capture c;
        client()->GetNetWordByApiUrl(peer.url("/program"), QStringLiteral("ifo"), &peer, c.callBack());
        ASSERT_TRUE(c.wait());
        flushEvents();
        EXPECT_EQ(c.calls, 1);
        EXPECT_EQ(c.error.has_value(), tc.error);
        // A negative count marks the cases where the reply came but could not be read.
        if (tc.elements < 0) {
            EXPECT_TRUE(c.result.isUndefined());
        } else {
            EXPECT_EQ(Json::count(c.result), tc.elements);
            // Only a non-empty result is checked to be a list; the dropped case gives an empty
            // object, count 0.
            if (tc.elements > 0) {
                EXPECT_TRUE(c.result.isArray());
            }
        }
    }
}

// The object is sent as the JSON body with an application/json type; the overload without an
// object sends an empty body but keeps the same type.
TEST_F(NetWorkRequestTest, JsonPostSendsTheObjectAsJson)
{
    peer.on("/guestLogin", Reply::json(QJsonObject{{"token", "t"}}));
    Capture c;
    const QJsonObject body{{"deviceID", "ABC"}, {"terminal_type", "1"}, {"n", 2}};
    client()->postJsonNetWordByApiUrl(peer.url("/guestLogin"), body, &peer, c.callBack());
    ASSERT_TRUE(c.wait());
    const RecordedRequest& r = peer.requests().last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // Compared as parsed objects so key order and spacing in the body do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(r.body).object(), body);
    EXPECT_EQ(Json::string(c.result, "token"), QStringLiteral("t"));

    Capture e;
    client()->postJsonNetWordByApiUrl(peer.url("/guestLogin"), &peer, e.callBack());
    ASSERT_TRUE(e.wait());
    EXPECT_TRUE(peer.requests().last().body.isEmpty());
    EXPECT_EQ(peer.requests().last().header("Content-Type"), "application/json");
}

// Completions follow the order in which replies come, not the order requests were sent: the slow
// reply waits 300 ms on the peer.
TEST_F(NetWorkRequestTest, CompletionsComeInReplyOrder)
{
    peer.on("/slow", Reply::json(QJsonObject{{"n", "slow"}}).withDelay(300));
    peer.on("/fast", Reply::json(QJsonObject{{"n", "fast"}}));
    QStringList order;
    auto record = [&order](const QJsonValue& r, const std::optional<NetWorkError>&) {
        order << Json::string(r, "n");
    };
    client()->postNetWordByApiUrl(peer.url("/slow"), "a=1", &peer, record);
    // Makes sure the slow request was sent first, so the fast one overtaking it is down to reply
    // order alone.
    ASSERT_TRUE(peer.waitForRequests(1));
    client()->postNetWordByApiUrl(peer.url("/fast"), "a=2", &peer, record);
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{"fast", "slow"}));
}

// Deleting the context object drops the callback, but the request still reaches the peer.
TEST_F(NetWorkRequestTest, CompletionOfADestroyedScreenIsDroppedButTheRequestIsSent)
{
    peer.on("/savePlayRecords", Reply::json(QJsonObject{{"status", 0}}).withDelay(100));
    auto* screen = new QObject;
    int calls = 0;
    client()->postNetWordByApiUrl(peer.url("/savePlayRecords"), "a=1", screen,
                                  [&](const QJsonValue&, const std::optional<NetWorkError>&) { ++calls; });
    // Deleted before the 100 ms delayed reply can come.
    delete screen;
    ASSERT_TRUE(peer.waitForRequests(1));
    // Let the reply arrive and be handled.
    Capture after;
    client()->GetNetWordByApiUrl(peer.url("/savePlayRecords"), std::nullopt, &peer, after.callBack());
    ASSERT_TRUE(after.wait());
    flushEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(NetWorkRequestTest, ARequestWithoutAReplyWarnsOnceWithTheAddressAlone)
{
    const QString dead = deadAddress();               // http://127.0.0.1:port/x
    // Another address: the first request to one that answers nothing is the one that warns.
    const QString otherDead = deadAddress();
    // User info carrying marker text is put in front of the host; the warning must name the
    // address without it.
    const QString withUser = QString(otherDead).replace("http://", "http://name:pw-SECRET@");
    peer.on("/stall", Reply::json(QJsonObject{{"status", 0}}).withDelay(30000));
    Reply refused = Reply::json(QByteArray(R"({"status":1})"));
    refused.status = 500;
    peer.on("/refused", refused);

    struct Case
    {
        const char* name;
        std::function<void(Capture&)> send;
        // An empty address marks a case that must log no warning at all.
        QString address;  // what the warning names; empty: no warning
        const char* error;
    } cases[] = {
        {"nothing listens, code in the body",
         [&](Capture& c) { client()->postNetWordByApiUrl(dead, "code=SECRET-BODY", &peer, c.callBack()); },
         dead, "refused"},
        {"nothing listens, codes in the query and the user name",
         [&](Capture& c) {
             client()->GetNetWordByApiUrl(withUser + "?code=SECRET-QUERY#SECRET-PART", QString("live"), &peer,
                                          c.callBack());
         },
         otherDead, "refused"},
        {"no answer in time",
         [&](Capture& c) {
             client()->postNetWordByApiUrl(peer.url("/stall") + "?code=SECRET-QUERY", "code=SECRET-BODY", &peer,
                                           c.callBack());
             ASSERT_TRUE(peer.waitForRequests(1));
             PeerSettle::settle(peer);  // the body's upload progress restarts the idle timeout
             // Moves the clock by the idle timeout, so the stalled request ends with a timeout.
             advance(NetWorkRequest::TimeoutMs);
         },
         peer.url("/stall"), "timed out"},
        {"an error status is a reply",
         [&](Capture& c) { client()->postNetWordByApiUrl(peer.url("/refused"), "code=SECRET-BODY", &peer, c.callBack()); },
         QString(), ""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        LogCapture log;
        Capture c;
        tc.send(c);
        ASSERT_TRUE(c.wait());
        flushEvents();
        const QStringList warnings = log.warnings();
        if (tc.address.isEmpty()) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
        // The address must be followed by a space, so no query, fragment or user info was appended
        // to it in the warning.
        EXPECT_TRUE(warnings[0].contains(tc.address + " ")) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(tc.error, Qt::CaseInsensitive)) << warnings[0].toStdString();
        // No marker text from the body, query, fragment or user info may appear anywhere in the
        // log.
        EXPECT_FALSE(log.text().contains("SECRET")) << log.text().toStdString();
    }
}

// Failures are tracked per origin: the first failure warns, later ones log at debug level, a reply
// emits addressAnswers once and ends the outage, and a reply past the size limit warns every time
// while still counting as an answer.
TEST_F(NetWorkRequestTest, AnOutageOfAnAddressWarnsOnceAndItsEndIsTold)
{
    peer.on("/down", Reply::dropped());
    peer.on("/up", Reply::json(QJsonObject{{"status", 0}}));
    QStringList answered;
    QObject listener; // goes before what it writes to
    QObject::connect(client(), &NetWorkRequest::addressAnswers, &listener,
                     [&](const QString& origin) { answered.append(origin); });
    // The origin is scheme, host and port, so every path on the peer shares it.
    const QString origin = NetWorkRequest::originOf(peer.url("/"));
    const auto send = [&](const QString& url) {
        Capture c;
        client()->postNetWordByApiUrl(url, "a=1", &peer, c.callBack());
        EXPECT_TRUE(c.wait()) << url.toStdString();
        flushEvents();
    };

    // Ten requests to one address, on several paths, while it answers none: one warning.
    LogCapture log;
    // Odd requests go to "/down", even ones to "/down?page=1": different paths and queries on one
    // origin.
    for (int i = 0; i < 10; ++i)
        send(peer.url(i % 2 ? "/down" : "/down?page=1"));
    ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join('\n').toStdString();
    EXPECT_TRUE(log.warnings()[0].contains(peer.url("/down"))) << log.warnings()[0].toStdString();
    // All ten lines start with "No reply from"; nine of them are debug lines, not warnings.
    EXPECT_EQ(log.lines().filter("No reply from").size(), 10) << "the others are debug lines";
    // Any path on the failing origin is reported out of reach.
    EXPECT_TRUE(client()->isOutOfReach(peer.url("/anything")));
    // Another address is an outage of its own.
    const QString dead = deadAddress();
    // Another origin warns on its first failure only, so two sends bring the total to two.
    send(dead);
    send(dead);
    EXPECT_EQ(log.warnings().size(), 2);
    EXPECT_TRUE(answered.isEmpty());

    // A reply ends the outage, and is told once.
    send(peer.url("/up"));
    // The second reply does not emit again: addressAnswers fires only when an origin comes back.
    send(peer.url("/up"));
    EXPECT_EQ(answered, QStringList{origin});
    EXPECT_FALSE(client()->isOutOfReach(peer.url("/down")));
    // The dead origin stays out of reach; only the peer's origin answered.
    EXPECT_TRUE(client()->isOutOfReach(dead));

    // The next outage warns again.
    send(peer.url("/down"));
    EXPECT_EQ(log.warnings().size(), 3);

    // A reply too long is a fault of that reply, told each time; its address did answer.
    setSetting("MaxReplyBytes", "16");
    peer.on("/long", Reply::json(QJsonObject{{"text", QString(64, u'x')}}));
    send(peer.url("/long"));
    send(peer.url("/long"));
    // Two more warnings, one per too-long reply, for five in total.
    EXPECT_EQ(log.warnings().size(), 5);
    // The origin was out of reach after "/down", so the too-long reply counts as its answer and
    // emits once more.
    EXPECT_EQ(answered, (QStringList{origin, origin}));
}

// originOf lowercases scheme and host, fills in the default port, 80 for http and 443 for https,
// and drops user info, path, query and fragment; anything that is not a web address gives an empty
// string.
TEST_F(NetWorkRequestTest, AnAddressIsToldApartByItsSchemeHostAndPort)
{
    const struct
    {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1:8090/yarrovideo/1.1.2/series", "http://127.0.0.1:8090"},
        {"http://Example.COM/a?b=c#d", "http://example.com:80"},
        {"http://user:pw@example.com:80/", "http://example.com:80"},
        {"https://example.com/x", "https://example.com:443"},
        {"HTTPS://example.com:8443", "https://example.com:8443"},
        {"file:///etc/passwd", ""},
        {"no address", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetWorkRequest::originOf(c.url), c.origin) << c.url;
}

// No byte for TimeoutMs of clock time ends the request: one millisecond short nothing happens, and
// the last millisecond brings a timeout error with an empty result.
TEST_F(NetWorkRequestTest, NoReplyWithinSixtySecondsOnTheClockTimesOut)
{
    peer.on("/stall", Reply::json(QJsonObject{{"status", 0}}).withDelay(30000));
    Capture c;
    client()->postNetWordByApiUrl(peer.url("/stall"), "a=1", &peer, c.callBack());
    ASSERT_TRUE(peer.waitForRequests(1));
    PeerSettle::settle(peer);  // the body's upload progress restarts the idle timeout
    advance(NetWorkRequest::TimeoutMs - 1);
    EXPECT_EQ(c.calls, 0);
    advance(1);
    ASSERT_TRUE(c.wait());
    flushEvents();
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(Json::count(c.result), 0);
    ASSERT_TRUE(c.error);
    EXPECT_EQ(c.error->code, QNetworkReply::TimeoutError);
}

// The idle timeout restarts on every byte: right after a byte the next timer is due in exactly
// TimeoutMs.
TEST_F(NetWorkRequestTest, DataComingInKeepsTheRequestAlive)
{
    const QByteArray body = R"(["abcdefg"])";
    peer.on("/drip", Reply::held(body));
    Capture c;
    client()->GetNetWordByApiUrl(peer.url("/drip"), std::nullopt, &peer, c.callBack());
    ASSERT_TRUE(peer.waitForRequests(1));
    // A byte every 30 s for three minutes: each restarts the minute.
    for (int i = 0; i < 6; ++i) {
        advance(30000);
        ASSERT_EQ(c.calls, 0) << i;
        ASSERT_TRUE(peer.trickle(1));
        ASSERT_TRUE(waitUntil([&] { return clock().nextDueIn() == NetWorkRequest::TimeoutMs; })) << i;
    }
    advance(30000);
    // Releases the whole body, which completes the list.
    ASSERT_TRUE(peer.trickle(body.size()));
    ASSERT_TRUE(c.wait());
    EXPECT_FALSE(c.error);
    EXPECT_EQ(Json::string(Json::at(c.result, 0)), QStringLiteral("abcdefg"));

    // One that stops sending times out a minute after its last byte.
    peer.on("/drip", Reply::held(body));
    Capture stalled;
    client()->GetNetWordByApiUrl(peer.url("/drip"), std::nullopt, &peer, stalled.callBack());
    // Two because the requests of the first part were not cleared.
    ASSERT_TRUE(peer.waitForRequests(2));
    advance(30000);
    ASSERT_TRUE(peer.trickle(1));
    ASSERT_TRUE(waitUntil([&] { return clock().nextDueIn() == NetWorkRequest::TimeoutMs; }));
    advance(NetWorkRequest::TimeoutMs - 1);
    EXPECT_EQ(stalled.calls, 0);
    advance(1);
    ASSERT_TRUE(stalled.wait());
    ASSERT_TRUE(stalled.error);
    EXPECT_EQ(stalled.error->code, QNetworkReply::TimeoutError);
}

// A peer that sends a byte now and then never lets the idle timeout run out; the deadline ends
// the request all the same, counted from its sending.
TEST_F(NetWorkRequestTest, ADrippingReplyEndsAtTheDeadline)
{
    struct Case
    {
        const char* setting;
        qint64 deadlineMs;
    };
    // An empty setting and one that is no number both use the default; 45 s is shorter than the
    // idle timeout, so the deadline comes first.
    const Case cases[] = {
        {"", NetWorkRequest::DefaultDeadlineSeconds * 1000},
        {"90", 90000},
        {"45", 45000},  // shorter than the idle timeout
        {"never", NetWorkRequest::DefaultDeadlineSeconds * 1000},
    };
    // Each step of the clock lets bytes in; the last the test can see restarting the idle timeout
    // comes less than a minute before the deadline.
    constexpr qint64 step = 25000;
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string("RequestDeadlineSeconds=") + tc.setting);
        setSetting("RequestDeadlineSeconds", tc.setting);
        ASSERT_EQ(NetWorkRequest::requestDeadlineMs(), tc.deadlineMs);
        // A byte every 5 ms of real time: the whole body would take hours.
        peer.on("/drip", Reply::dripping(QByteArray(4 * 1024 * 1024, ' '), 5));
        LogCapture log;
        Capture c;
        client()->GetNetWordByApiUrl(peer.url("/drip"), std::nullopt, &peer, c.callBack());
        ASSERT_TRUE(peer.waitForRequests(1));
        qint64 elapsed = 0;
        while (elapsed + step < tc.deadlineMs) {
            // Bytes came since the clock last moved: the idle timeout starts again.
            ASSERT_TRUE(waitUntil([&] {
                // The next timer is whichever comes first, the restarted idle timeout or the
                // deadline; with a 45 s deadline at elapsed 0 it is min(TimeoutMs, 45000) = 45000.
                return clock().nextDueIn() == std::min(NetWorkRequest::TimeoutMs, tc.deadlineMs - elapsed);
            })) << elapsed;
            advance(step);
            elapsed += step;
            ASSERT_EQ(c.calls, 0) << elapsed;
        }
        // With a 45 s deadline the loop runs once to 25000, then 19999 ms more leaves it one
        // millisecond short of 45000.
        advance(tc.deadlineMs - elapsed - 1);
        flushEvents();
        EXPECT_EQ(c.calls, 0);
        advance(1);
        ASSERT_TRUE(c.wait());
        flushEvents();
        EXPECT_EQ(c.calls, 1);
        EXPECT_EQ(Json::count(c.result), 0);
        ASSERT_TRUE(c.error);
        EXPECT_EQ(c.error->code, QNetworkReply::TimeoutError);
        // The message names the deadline in whole seconds, e.g. "within 45 seconds".
        const QString within = QStringLiteral("within %1 seconds").arg(tc.deadlineMs / 1000);
        EXPECT_TRUE(c.error->message.contains(within)) << c.error->message.toStdString();
        // Exactly one warning, because the previous case ended with the peer answering again,
        // which ended that outage.
        ASSERT_EQ(log.warnings().size(), 1);
        EXPECT_TRUE(log.warnings()[0].contains("timed out")) << log.warnings()[0].toStdString();
        PeerSettle::settle(peer);
        // The peer answers again: the next case is an outage of its own, with its own warning.
        peer.on("/quick", Reply::json(QJsonObject{{"status", 0}}));
        Capture back;
        client()->GetNetWordByApiUrl(peer.url("/quick"), std::nullopt, &peer, back.callBack());
        ASSERT_TRUE(back.wait());
        peer.clearRequests();
    }

    // A request answered in time leaves no deadline behind.
    setSetting("RequestDeadlineSeconds", "");
    peer.on("/quick", Reply::json(QJsonObject{{"status", 0}}));
    Capture quick;
    client()->GetNetWordByApiUrl(peer.url("/quick"), std::nullopt, &peer, quick.callBack());
    ASSERT_TRUE(quick.wait());
    flushEvents();
    // An answered request leaves no timer on the clock, so moving it by the full default deadline
    // must not complete the request a second time.
    EXPECT_EQ(clock().pending(), 0u);
    advance(NetWorkRequest::DefaultDeadlineSeconds * 1000);
    flushEvents();
    EXPECT_EQ(quick.calls, 1);
    EXPECT_FALSE(quick.error);
}

// A deadline set far beyond what the clock counts is the longest it counts: the request is not
// ended at once by a deadline that wrapped round into the past, and its reply is taken.
TEST_F(NetWorkRequestTest, AHugeDeadlineSettingLeavesARequestItsReply)
{
    // A value this large overflows when turned into milliseconds; the request must still wait for
    // its reply instead of ending at once.
    setSetting("RequestDeadlineSeconds", "9223372036854775807");
    const QByteArray body = "[\"late\"]";
    peer.on("/slow", Reply::held(body));
    Capture c;
    client()->GetNetWordByApiUrl(peer.url("/slow"), std::nullopt, &peer, c.callBack());
    ASSERT_TRUE(peer.waitForRequests(1));
    // Just short of the idle timeout, so only the deadline could end the request early.
    advance(NetWorkRequest::TimeoutMs - 1);
    flushEvents();
    EXPECT_EQ(c.calls, 0);
    ASSERT_TRUE(peer.trickle(body.size()));
    ASSERT_TRUE(c.wait());
    EXPECT_FALSE(c.error);
    EXPECT_EQ(Json::string(Json::at(c.result, 0)), QStringLiteral("late"));
}

TEST_F(NetWorkRequestTest, LargeRepliesAreDecodedOneAtATimeOffTheMainThreadAndStillCompleteInOrder)
{
    // Hold the decoding worker with a task of the test's own. Long bodies are decoded one at a
    // time, so a large reply then waits for its decoding: no second worker takes it.
    QThreadPool* pool = client()->decodingPool();
    const int workers = 1;
    // Holds one worker of the decoding pool with a task of the test's own until the gate opens.
    struct Gate
    {
        // Shared with the pool tasks, so the semaphore outlives the Gate if a task is still
        // waiting on it.
        std::shared_ptr<QSemaphore> semaphore = std::make_shared<QSemaphore>();
        int held = 0;
        // Releases every held permit and zeroes the count, so opening a second time releases
        // nothing.
        void open() { semaphore->release(std::exchange(held, 0)); }
        ~Gate() { open(); }  // also when an assertion ends the test early
    } gate;
    gate.held = workers;
    for (int i = 0; i < workers; ++i)
        pool->start([semaphore = gate.semaphore] { semaphore->acquire(); });
    // Confirms the worker is busy before any reply needs decoding.
    ASSERT_TRUE(waitUntil([&] { return pool->activeThreadCount() == workers; }));

    QJsonArray rows;
    // Adds rows until about 40 bytes each would reach twice OffThreadDecodeBytes; the next
    // assertion checks the real size is at least the threshold.
    for (int i = 0; rows.size() * 40 < NetWorkRequest::OffThreadDecodeBytes * 2; ++i)
        rows.append(QJsonObject{{"cid", QString::number(100000 + i)}, {"name", "节目"}});
    const QByteArray large = QJsonDocument(QJsonObject{{"datas", rows}}).toJson(QJsonDocument::Compact);
    ASSERT_GE(large.size(), NetWorkRequest::OffThreadDecodeBytes);
    peer.on("/large", Reply::json(large));
    // The "ifo" reply is the same rows behind an eight-character prefix, so it decodes to the rows
    // list.
    peer.on("/ifo", Reply::text("12345678" + QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    peer.on("/small", Reply::json(QJsonObject{{"n", "small"}}));

    QStringList order;
    QHash<QString, QJsonValue> results;
    bool offMainThread = false;
    // Returns a callback that records its name, the result and whether it ran off the main thread.
    auto record = [&](const QString& name) {
        return [&, name](const QJsonValue& r, const std::optional<NetWorkError>&) {
            offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            order << name;
            results.insert(name, r);
        };
    };
    client()->GetNetWordByApiUrl(peer.url("/large"), std::nullopt, &peer, record("large"));
    // pendingCompletions counts replies waiting to be delivered; waiting for each one before
    // sending the next fixes their reply order.
    ASSERT_TRUE(waitUntil([&] { return client()->pendingCompletions() == 1; }));
    client()->GetNetWordByApiUrl(peer.url("/ifo"), QStringLiteral("ifo"), &peer, record("ifo"));
    ASSERT_TRUE(waitUntil([&] { return client()->pendingCompletions() == 2; }));
    // A small reply that came later waits for them.
    client()->GetNetWordByApiUrl(peer.url("/small"), std::nullopt, &peer, record("small"));
    ASSERT_TRUE(waitUntil([&] { return client()->pendingCompletions() == 3; }));
    flushEvents();
    // While the worker is held nothing is delivered, not even the small reply, because completions
    // keep the order of the replies.
    EXPECT_TRUE(order.isEmpty());

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    // Delivered in reply order once the gate opens.
    EXPECT_EQ(order, (QStringList{"large", "ifo", "small"}));
    EXPECT_EQ(Json::value(results["large"], "datas"), QJsonValue(rows));
    EXPECT_EQ(results["ifo"], QJsonValue(rows));
    EXPECT_EQ(Json::string(results["small"], "n"), QStringLiteral("small"));
    // Decoding may run on the pool, but every callback ran on the main thread.
    EXPECT_FALSE(offMainThread);
    EXPECT_EQ(client()->pendingCompletions(), 0);
}

// The callbacks of these forms take only a result: a failure comes as an object whose status is
// the string "failed".
TEST_F(NetWorkRequestTest, GenericClientFormReportsFailureAsAStatus)
{
    peer.on("/af", Reply::json(QJsonObject{{"status", 0}}));
    int calls = 0;
    QJsonValue result;
    auto keep = [&](const QJsonValue& r) {
        ++calls;
        result = r;
    };
    client()->postAFNetWordByApiUrl(peer.url("/af"), QJsonObject{{"b", "x y&z"}, {"a", 1}}, &peer, keep);
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    // Parameters are written in key order, "a" before "b", and values escaped, space as %20 and
    // '&' as %26.
    EXPECT_EQ(peer.requests().last().body, "a=1&b=x%20y%26z");
    EXPECT_EQ(Json::intValue(result, "status"), 0);

    // A 500 with no JSON body is reported as status "failed".
    peer.on("/af", Reply::ofStatus(500));
    client()->postAFNetWordByApiUrl(peer.url("/af"), QJsonObject(), &peer, keep);
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }));
    EXPECT_EQ(Json::string(result, "status"), QStringLiteral("failed"));

    peer.on("/afn", Reply::json(QJsonObject{{"ok", 1}}));
    client()->getAFNNetWordByApiUrl(peer.url("/afn"), &peer, keep);
    ASSERT_TRUE(waitUntil([&] { return calls == 3; }));
    // getAFNNetWordByApiUrl sends a POST.
    EXPECT_EQ(peer.requests().last().method, "POST");
    EXPECT_EQ(Json::intValue(result, "ok"), 1);

    // An HTML reply is not JSON, so it is reported as a failure too.
    peer.on("/afn", Reply::html("<p>hi</p>"));
    client()->getAFNNetWordByApiUrl(peer.url("/afn"), &peer, keep);
    ASSERT_TRUE(waitUntil([&] { return calls == 4; }));
    EXPECT_EQ(Json::string(result, "status"), QStringLiteral("failed"));

    // With nothing listening the callback still runs, with status "failed".
    client()->getAFNNetWordByApiUrl(deadAddress(), &peer, keep);
    ASSERT_TRUE(waitUntil([&] { return calls == 5; }));
    EXPECT_EQ(Json::string(result, "status"), QStringLiteral("failed"));
}

TEST_F(NetWorkRequestTest, SmallConversions)
{
    // "中文" in GB 18030.
    EXPECT_EQ(client()->gb2312toUtf8(QByteArray("\xD6\xD0\xCE\xC4")), QStringLiteral("中文"));
    // A lone first byte of a two-byte character does not convert, so the result is empty.
    EXPECT_EQ(client()->gb2312toUtf8(QByteArray("\xD6")), std::nullopt);
    // stringToData gives the UTF-8 bytes of the text, three bytes for this character.
    EXPECT_EQ(client()->stringToData("好"), QByteArray("\xE5\xA5\xBD"));
}

} // namespace
