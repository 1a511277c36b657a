#include "media/MediaPlayer.h"
#include "media/proxy/MediaProxy.h"

#include "FakePeer.h"
#include "TestMedia.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QUrl>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// Real playback and thousands of connections on a loaded machine: wait long, never assert how
// long it took.
constexpr int kFloodWaitMs = 60000;
// The program's descriptors while another process holds its connections to the proxy, as the
// user's limit of 1,024 allows them.
constexpr rlim_t kDescriptorLimit = 1024;
constexpr int kMostDescriptors = 600;
constexpr int kIdleConnections = 1100;

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Another local process that connects to the proxy and sends nothing (helpers/IdleConnectionsChild).
class IdleConnections
{
public:
    IdleConnections(int count, bool refill)
    {
        QStringList arguments{QString::number(QUrl(MediaProxy::instance()->address()).port()), QString::number(count)};
        if (refill)
            arguments.append(QStringLiteral("refill"));
        m_child.start(QStringLiteral(YARRO_IDLE_CONNECTIONS_CHILD), arguments);
    }
    ~IdleConnections()
    {
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(kFloodWaitMs))
            m_child.kill();
    }

    // Reads what the child said so far.
    void read()
    {
        while (m_child.canReadLine()) {
            const QList<QByteArray> words = m_child.readLine().trimmed().split(' ');
            if (words.value(0) == "opened")
                m_opened = words.value(1).toInt();
            else if (words.value(0) == "closed")
                m_closed = words.value(1).toInt();
        }
    }
    int opened() const { return m_opened; }
    // Connections the proxy closed so far (a refilling child opens one for each).
    int closed() const { return m_closed; }

private:
    QProcess m_child;
    int m_opened = -1;
    int m_closed = 0;
};

class MediaProxyDescriptorsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MediaPlayer::setAudioOutput("null"); }

    void SetUp() override
    {
        ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
        ASSERT_NE(MediaProxy::instance(), nullptr);
        peer.serveFiles("/media", TestMedia::folder());
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
        rlimit lowered = before;
        lowered.rlim_cur = std::min(before.rlim_cur, kDescriptorLimit);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }

    void TearDown() override
    {
        std::printf("most descriptors the program held: %d\n", most);
        setrlimit(RLIMIT_NOFILE, &before);
    }

    // Runs the event loop until condition holds, taking the most descriptors the program held.
    bool waitWatching(const std::function<bool()>& condition, IdleConnections* others = nullptr)
    {
        return waitUntil([&] {
            most = std::max(most, openDescriptors());
            if (others)
                others->read();
            return condition();
        }, kFloodWaitMs);
    }

    // A new item from the peer plays.
    void playAnItem(IdleConnections* others = nullptr)
    {
        MediaPlayer player;
        player.replaceCurrentItem(peer.url(QStringLiteral("/media/") + TestMedia::vodPath()));
        player.play();
        EXPECT_TRUE(waitWatching([&] {
            return player.status() == MediaPlayer::Status::Failed ||
                   (player.status() == MediaPlayer::Status::ReadyToPlay && player.currentTime() > 0.5);
        }, others));
        EXPECT_EQ(player.status(), MediaPlayer::Status::ReadyToPlay) << player.errorText().toStdString();
    }

    FakePeer peer;
    rlimit before{};
    int most = 0;
};

// Another process's idle connections take none of the program's last descriptors: each is closed
// by the proxy in time, the program holds a bounded number meanwhile, and an item plays once they
// go.
TEST_F(MediaProxyDescriptorsTest, IdleConnectionsOfAnotherProcessAreClosed)
{
    {
        IdleConnections others(kIdleConnections, false);
        ASSERT_TRUE(waitWatching([&] { return others.opened() >= 0; }, &others));
        ASSERT_EQ(others.opened(), kIdleConnections);
        EXPECT_TRUE(waitWatching([&] { return others.closed() == others.opened(); }, &others))
            << others.closed() << " of " << others.opened() << " closed";
    }
    EXPECT_LT(most, kMostDescriptors);
    playAnItem();
    EXPECT_LT(most, kMostDescriptors);
}

// An item plays while another process keeps as many idle connections to the proxy open as it
// can, opening a new one for each one closed.
TEST_F(MediaProxyDescriptorsTest, AnItemPlaysWhileAnotherProcessKeepsConnecting)
{
    IdleConnections others(kIdleConnections, true);
    ASSERT_TRUE(waitWatching([&] { return others.opened() >= 0; }, &others));
    // The proxy has gone through all of them once.
    ASSERT_TRUE(waitWatching([&] { return others.closed() >= kIdleConnections; }, &others));
    playAnItem(&others);
    EXPECT_LT(most, kMostDescriptors);
}

}  // namespace
