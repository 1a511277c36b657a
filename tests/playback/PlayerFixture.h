#pragma once

#include "FMGVideoPlayView.h"
#include "FMGVideoPlayViewDelegate.h"
#include "FakePeer.h"
#include "YarroTest.h"
#include "window/ViewController.h"

#include <QList>
#include <QRectF>

#include <functional>

class FullViewController;

// A play page as far as the player sees it: it holds the player in a column, hears the
// delegate calls and moves the player into its own full-screen container and back.
class PlayerHost : public ViewController, public FMGVideoPlayViewDelegate
{
    Q_OBJECT
public:
    explicit PlayerHost(QWidget* parent = nullptr);

    void videoplayViewSwitchOrientation(bool fullScreen) override;
    void videoplayViewPlayNo(qint64 playNo) override;

    FMGVideoPlayView* player = nullptr;
    QWidget* column = nullptr;
    FullViewController* container = nullptr;
    QList<bool> orientationCalls;
    QList<qint64> playNoCalls;
};

// Tests of the player view: a host screen in the window, the view made as hosts make it, and
// the loopback peer serving the test streams under /media.
class PlayerTest : public YarroTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A real-time wait for the media engine; generous, for a loaded machine.
    static constexpr int kLong = 60000;
    // Waits in real time for condition while the manual clock moves on a second every 100 ms of
    // real time, so the player's once-a-second tick keeps running.
    bool waitTicking(const std::function<bool()>& condition, int timeoutMs = kLong);
    bool waitForStatus(MediaPlayer::Status status, int timeoutMs = kLong);
    QString mediaUrl(const QString& path) const;
    // Starts the address as the hosts do: address, play, button selected.
    void startPlaying(const QString& address);
    // The item has failed: the view's loading animation has stopped and it shows "播放失败".
    void expectFailureShown();

    FakePeer peer;
    PlayerHost* host = nullptr;
    FMGVideoPlayView* view = nullptr;
};
