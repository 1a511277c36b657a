/*
 * Provides the host screen and the fixture for the player tests. PlayerHost keeps the player in a
 * column widget. When the player asks for full screen, the host presents a new full-screen
 * container and moves the player into it; when it asks to leave, the host dismisses the container
 * and puts the player back in the column at its inline size. PlayerTest makes the host the
 * window's root and builds the player view in the column the way host screens do. It also offers
 * waits that move both real time and the manual clock.
 */
#include "PlayerFixture.h"

#include "FullView.h"
#include "FullViewController.h"
#include "PeerSettle.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "window/Window.h"

#include <QElapsedTimer>

PlayerHost::PlayerHost(QWidget* parent)
    : ViewController(parent)
{
    column = new QWidget(this);
    column->setObjectName(QStringLiteral("column"));
    column->show();
}

void PlayerHost::videoplayViewSwitchOrientation(bool fullScreen)
{
    // Records every call in order for the tests to check.
    orientationCalls.append(fullScreen);
    if (fullScreen) {
        player->backView()->show();
        container = new FullViewController;
        // The player moves only in the completion, after the container has been presented.
        presentViewController(container, false, [this] {
            player->setParent(container->view());
            player->setGeometry(container->view()->rect());
            player->show();
        });
    } else {
        player->backView()->hide();
        dismissViewController(false, [this] {
            player->setParent(column);
            // y = 5 matches the inline frame set in SetUp.
            player->setFrame(QRectF(0, 5, player->inlineWidth(), player->inlineHeight()));
            player->show();
        });
    }
}

void PlayerHost::videoplayViewPlayNo(qint64 playNo)
{
    playNoCalls.append(playNo);
}

void PlayerTest::SetUpTestSuite()
{
    MediaPlayer::setAudioOutput(QStringLiteral("null"));
}

void PlayerTest::SetUp()
{
    YarroTest::SetUp();
    host = new PlayerHost;
    window()->setRootViewController(host);
    host->column->setGeometry(0, 0, int(window()->width()), int(window()->height()));

    // As the hosts make it: frame, delegate, bars hidden again, the loading animation.
    view = FMGVideoPlayView::videoPlayView(host->column);
    host->player = view;
    view->setDelegate(host);
    view->setContrainerViewController(host);
    view->setFrame(QRectF(0, 5, view->inlineWidth(), view->inlineHeight()));
    view->showToolView(false);
    view->isSetFullscreen(false);
    view->show();
    // Lets the fade started by showToolView(false) finish, so each test starts with the bars
    // settled.
    advance(FMGVideoPlayView::fadeMs);
}

bool PlayerTest::waitTicking(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Each round waits up to 100 ms of real time, and the manual clock jumps 1000 ms if the
    // condition is still false. The real-time limit is checked before each round, so the wait can
    // overrun by one round.
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        if (!waitUntil(condition, 100))
            advance(1000);
    }
    return true;
}

bool PlayerTest::waitForStatus(MediaPlayer::Status status, int timeoutMs)
{
    return waitUntil([&] { return view->player()->status() == status; }, timeoutMs);
}

QString PlayerTest::mediaUrl(const QString& path) const
{
    return peer.url("/media/" + path);
}

void PlayerTest::startPlaying(const QString& address)
{
    view->setUrlString(address);
    view->player()->play();
    view->playOrPauseBtn()->setSelected(true);
}

void PlayerTest::expectFailureShown()
{
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::Failed));
    EXPECT_FALSE(view->animationImg()->isAnimating());
    EXPECT_TRUE(view->isShowingFailure());
    EXPECT_TRUE(view->failureLabel()->isVisible());
    EXPECT_EQ(view->failureLabel()->text(), QStringLiteral("播放失败"));
}

void PlayerTest::TearDown()
{
    // Nothing the peer has answered is left in flight when the test ends.
    PeerSettle::settle(peer);
    YarroTest::TearDown();
}
