#include "StandinServer.h"

#include "LogCapture.h"
#include "TestWait.h"
#include "YarroTest.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {
// The status line of the answer to a GET of path on port, empty without one.
QByteArray statusLine(quint16 port, const QByteArray& path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    waitUntil([&] {
        answer += socket.readAll();
        return answer.contains("\r\n");
    });
    return answer.left(answer.indexOf("\r\n"));
}
} // namespace

using StandinServerTest = YarroTest;

TEST_F(StandinServerTest, ATakenPortIsNotedOnceAndAFreeOneStandsInWithoutAFailure)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    LogCapture log(LogCapture::Lines::AsConfigured);

    StandinServer server;
    server.on("/ping", [](const StandinRequest&) { return StandinReply::text("pong"); });
    const quint16 port = server.listenOn(taken.serverPort());
    ASSERT_NE(port, 0) << server.error().toStdString();
    EXPECT_NE(port, taken.serverPort());
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(statusLine(port, "/ping"), "HTTP/1.1 200 OK");
    EXPECT_EQ(server.fallbackNote("video back end"),
              QString("port %1 cannot be used (%2): the video back end listens on port %3 instead")
                  .arg(taken.serverPort())
                  .arg(server.error())
                  .arg(port));
    EXPECT_FALSE(server.error().isEmpty());

    // A port that is free, or any port, is used without a note.
    quint16 free = 0;
    {
        StandinServer other;
        free = other.listenOn(0);
        ASSERT_NE(free, 0);
        EXPECT_TRUE(other.fallbackNote("live-TV portal").isEmpty());
    }
    StandinServer again;
    ASSERT_EQ(again.listenOn(free), free) << again.error().toStdString();
    EXPECT_TRUE(again.fallbackNote("live-TV portal").isEmpty());
    EXPECT_TRUE(again.error().isEmpty());

    // Nothing went to the log on the way: no failure where a free port stood in.
    EXPECT_TRUE(log.lines().isEmpty()) << log.text().toStdString();
}
