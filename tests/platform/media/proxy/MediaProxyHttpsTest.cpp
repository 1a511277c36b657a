// Items whose servers speak https, read through the media proxy by a player: the proxy checks
// each server's certificate against the authorities it trusts (the system's, or those of the
// file the settings name in their place) and follows no redirect from https back to http.
#include "base/Settings.h"
#include "media/MediaPlayer.h"
#include "media/proxy/MediaProxy.h"

#include "FakePeer.h"
#include "LogCapture.h"
#include "TestCertificates.h"
#include "TestMedia.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Real playback on a loaded machine: wait long, never assert how long it took.
constexpr int kHttpsPlayWaitMs = 60000;

class MediaProxyHttpsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MediaPlayer::setAudioOutput(QStringLiteral("null"));
        certificates = new TestCertificates;
    }
    static void TearDownTestSuite()
    {
        delete certificates;
        certificates = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(certificates->isValid()) << certificates->errorText().toStdString();
        ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
        secure = std::make_unique<FakePeer>(certificates->serverConfiguration());
        secure->serveFiles(QStringLiteral("/media"), TestMedia::folder());
        plain.serveFiles(QStringLiteral("/media"), TestMedia::folder());
        trust(certificates->authorityFile());
        player = std::make_unique<MediaPlayer>();
    }

    void TearDown() override
    {
        player.reset();
        Settings::instance().remove(QString::fromLatin1(MediaProxy::caFileSetting));
    }

    // The authorities the proxy trusts for the items opened from now on: those of file, or the
    // system's when it is empty.
    static void trust(const QString& file)
    {
        if (file.isEmpty())
            Settings::instance().remove(QString::fromLatin1(MediaProxy::caFileSetting));
        else
            Settings::instance().set(QString::fromLatin1(MediaProxy::caFileSetting), file);
    }

    // Plays address until the item is ready and has played a second, or has failed.
    MediaPlayer::Status play(const QString& address)
    {
        player->setFrameSize(QSize(160, 90));
        player->replaceCurrentItem(QUrl(address));
        player->play();
        waitUntil([&] {
            return player->status() == MediaPlayer::Status::Failed ||
                   (player->status() == MediaPlayer::Status::ReadyToPlay && player->currentTime() > 1.0);
        }, kHttpsPlayWaitMs);
        return player->status();
    }

    static TestCertificates* certificates;
    std::unique_ptr<FakePeer> secure;
    FakePeer plain;
    std::unique_ptr<MediaPlayer> player;
};

TestCertificates* MediaProxyHttpsTest::certificates = nullptr;

// An item on a server over https plays, read from it through the proxy, as does one that a
// redirect over https leads to.
TEST_F(MediaProxyHttpsTest, AnItemOverHttpsPlays)
{
    secure->on(QStringLiteral("/moved.m3u8"),
               Reply::empty(302).withHeader("Location", secure->url(QStringLiteral("/media/") + TestMedia::vodPath()).toLatin1()));
    for (const QString& path : {QStringLiteral("/media/") + TestMedia::vodPath(), QStringLiteral("/moved.m3u8")}) {
        SCOPED_TRACE(path.toStdString());
        secure->clearRequests();
        ASSERT_EQ(play(secure->url(path)), MediaPlayer::Status::ReadyToPlay) << player->errorText().toStdString();
        EXPECT_GT(player->currentTime(), 1.0);
        EXPECT_FALSE(secure->requestsTo(QStringLiteral("/media/vod/seg1.ts")).isEmpty());
    }
    EXPECT_TRUE(plain.requests().isEmpty());
}

// A server over https that redirects to http is not followed: the item fails, nothing is asked
// of the server over http, and a warning names the limit.
TEST_F(MediaProxyHttpsTest, ARedirectFromHttpsToHttpIsRefused)
{
    secure->on(QStringLiteral("/moved.m3u8"),
               Reply::empty(302).withHeader("Location", plain.url(QStringLiteral("/media/") + TestMedia::vodPath()).toLatin1()));
    LogCapture log;
    EXPECT_EQ(play(secure->url(QStringLiteral("/moved.m3u8"))), MediaPlayer::Status::Failed);
    EXPECT_FALSE(secure->requestsTo(QStringLiteral("/moved.m3u8")).isEmpty());
    EXPECT_TRUE(plain.requests().isEmpty());
    EXPECT_EQ(log.warnings().filter(QStringLiteral("redirects from https are followed to https only")).size(), 1)
        << log.text().toStdString();
}

// A server whose certificate no trusted authority signed is not read: not with the system's
// authorities, nor with a file that names another authority in their place. (The request never
// reaches it: the connection ends with the certificate's check.)
TEST_F(MediaProxyHttpsTest, AServerNoTrustedAuthorityVouchesForIsNotRead)
{
    for (const QString& trusted : {QString(), certificates->otherAuthorityFile(), certificates->otherAuthorityFile() + ".missing"}) {
        SCOPED_TRACE(trusted.toStdString());
        trust(trusted);
        EXPECT_EQ(play(secure->url(QStringLiteral("/media/") + TestMedia::vodPath())), MediaPlayer::Status::Failed);
        EXPECT_TRUE(secure->requests().isEmpty());
    }
}

}  // namespace
