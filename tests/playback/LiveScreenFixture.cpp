/*
 * Prepares each live-screen test. Once per suite, the media engine's audio is sent to the null
 * output. Each test then points the back end's base address at the fake peer, installs the fake
 * portal and regional source, gives the portal a guest token and puts a fresh root controller in
 * the window. Helpers build back-end channel-list replies, present screens over the root and read
 * recorded requests back; teardown settles the peers before the base teardown.
 */
#include "LiveScreenFixture.h"

#include "FormCode.h"
#include "PeerSettle.h"
#include "TestWait.h"
#include "media/MediaPlayer.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QJsonArray>

void LiveScreenTest::SetUpTestSuite()
{
    MediaPlayer::setAudioOutput(QStringLiteral("null"));
}

void LiveScreenTest::SetUp()
{
    YarroTest::SetUp();
    // This versioned base must match channelListPath(), the path answerChannelList registers.
    setSetting("ApiBaseUrl", backEnd.url("/yarrovideo/1.1.2"));
    portal.install();
    south.install();
    portal.giveToken(QStringLiteral("guest-token"));
    root = new ViewController;
    window()->setRootViewController(root);
}

void LiveScreenTest::TearDown()
{
    // Nothing the peers have answered is left in flight when the test ends.
    PeerSettle::settle(backEnd);
    YarroTest::TearDown();
}

void LiveScreenTest::presentScreen(ViewController* screen)
{
    root->presentViewController(screen, false);
    // The view is loaded and pending events are flushed, so the screen's first work is done before
    // the test looks.
    screen->loadViewIfNeeded();
    flushEvents();
}

QJsonObject LiveScreenTest::channelListReply(const QList<QJsonObject>& zhujiang, const QList<QJsonObject>& southRibao)
{
    QJsonArray portalList;
    for (const QJsonObject& channel : zhujiang)
        portalList.append(channel);
    QJsonArray southList;
    for (const QJsonObject& channel : southRibao)
        southList.append(channel);
    // Shape: status 0, and datas holding the two lists under zhujiang and southRibao in the order
    // given.
    return QJsonObject{{"status", 0}, {"datas", QJsonObject{{"zhujiang", portalList}, {"southRibao", southList}}}};
}

QJsonObject LiveScreenTest::portalChannel(const QJsonValue& id, const QString& name)
{
    return QJsonObject{{"id", id}, {"imageLink", "http://127.0.0.1:9/logo.png"}, {"name", name},
                       {"posterLink", "http://127.0.0.1:9/poster.jpg"}};
}

QJsonObject LiveScreenTest::southChannel(const QString& id, const QString& name)
{
    return QJsonObject{{"channelId", id}, {"channelLogo", ""}, {"channelName", name}, {"screenshotUrl", ""}};
}

void LiveScreenTest::answerChannelList(const QJsonObject& reply)
{
    backEnd.on(channelListPath(), Reply::json(reply));
}

QString LiveScreenTest::paramTextOf(const RecordedRequest& request)
{
    // An undecipherable body reads as "(undecipherable)", so a failing assertion shows that text
    // rather than an empty string.
    return FormCode::decipher(request.body).value_or(QStringLiteral("(undecipherable)"));
}

bool LiveScreenTest::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return waitUntil(condition, timeoutMs);
}
