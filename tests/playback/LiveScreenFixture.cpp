#include "LiveScreenFixture.h"

#include "MediaPlayer.h"
#include "TestWait.h"
#include "TripleDES.h"
#include "ViewController.h"
#include "Window.h"

#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>

void LiveScreenTest::SetUpTestSuite()
{
    MediaPlayer::setAudioOutput(QStringLiteral("null"));
}

void LiveScreenTest::SetUp()
{
    YarroTest::SetUp();
    setSetting("ApiBaseUrl", backEnd.url("/yarrovideo/1.1.2"));
    portal.install();
    south.install();
    portal.giveToken(QStringLiteral("guest-token"));
    root = new ViewController;
    window()->setRootViewController(root);
}

void LiveScreenTest::TearDown()
{
    YarroTest::TearDown();
}

void LiveScreenTest::presentScreen(ViewController* screen)
{
    root->presentViewController(screen, false);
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

QString LiveScreenTest::typeCodeOf(const RecordedRequest& request)
{
    const QUrlQuery form(QString::fromLatin1(request.body));
    const auto base64 = TripleDES::decodeString(form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
    const auto text = base64 ? TripleDES::decryptUseDES(*base64, TripleDES::DesKey()) : std::nullopt;
    return text ? *text : QStringLiteral("(undecipherable)");
}

bool LiveScreenTest::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return waitUntil(condition, timeoutMs);
}
