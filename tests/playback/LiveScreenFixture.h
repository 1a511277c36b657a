#pragma once

#include "FakeLivePortal.h"
#include "FakePeer.h"
#include "FakeRegionalSource.h"
#include "YarroTest.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>

#include <functional>

class ViewController;

// Tests of the live screens: the video back end (channel lists), the live-TV portal and the
// regional live source on the loopback, a root screen in the window to present from, and the
// media engine without sound. The network and the media engine run in real time (generous waits,
// no timing assertions); the screens' own timers run on the manual clock.
class LiveScreenTest : public YarroTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Presents a screen over the root, without animation, and lets it load.
    template <class Screen>
    Screen* present(Screen* screen)
    {
        presentScreen(screen);
        return screen;
    }
    void presentScreen(ViewController* screen);

    // A channel-list reply of the back end.
    static QJsonObject channelListReply(const QList<QJsonObject>& zhujiang, const QList<QJsonObject>& southRibao = {});
    static QJsonObject portalChannel(const QJsonValue& id, const QString& name);
    static QJsonObject southChannel(const QString& id, const QString& name);
    // The back end answers channel-list requests with reply.
    void answerChannelList(const QJsonObject& reply);
    static QString channelListPath() { return QStringLiteral("/yarrovideo/1.1.2/channelList"); }
    // The parameter text of a channel-list request ("type=<code>"), read back from its cipher.
    static QString paramTextOf(const RecordedRequest& request);

    // Real-time waits for replies and the media engine.
    static constexpr int kLong = 60000;
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = kLong);

    FakePeer backEnd;
    FakeLivePortal portal;
    FakeRegionalSource south;
    ViewController* root = nullptr;
};
