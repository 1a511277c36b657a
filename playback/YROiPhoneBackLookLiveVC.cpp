/*
 * Builds the catch-up screen in viewDidLoad: a title bar whose back button dismisses the screen,
 * and a background with a notice label. openPlayer and openLocalMovie each create a movie player,
 * watch it for the end of playback, prepare it and present it over this controller. A finish
 * recorded in m_finished dismisses the player, whether it arrives before the presentation
 * completes or after.
 */
#include "YROiPhoneBackLookLiveVC.h"

#include "LiveTitleBar.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "base/Settings.h"
#include "media/MoviePlayerViewController.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/View.h"
#include "window/Screen.h"

#include <QUrl>

YROiPhoneBackLookLiveVC::YROiPhoneBackLookLiveVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName(QStringLiteral("YROiPhoneBackLookLiveVC"));
    initDataArr();
}

YROiPhoneBackLookLiveVC::~YROiPhoneBackLookLiveVC() = default;

MoviePlayerViewController* YROiPhoneBackLookLiveVC::player() const
{
    return m_player;
}

void YROiPhoneBackLookLiveVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    initBaseViewUI();
}

void YROiPhoneBackLookLiveVC::initBaseViewUI()
{
    initTopUI();
    initBottomUI();
}

void YROiPhoneBackLookLiveVC::initTopUI()
{
    m_backButton = LiveTitleBar::add(this, Screen::bounds().width(), baseBackgroundColor(), QStringLiteral("回看"), 15,
                                     [this] { gobackAction(); });
}

void YROiPhoneBackLookLiveVC::initBottomUI()
{
    const QRectF screen = Screen::bounds();
    const double w = screen.width();
    const double h = screen.height();
    // Full width, below the 44-point bar.
    m_background = new ImageView(QRectF(0, 44, w, h - 44), this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setImage(Resources::image(QStringLiteral("bg_all_big.jpg")));
    m_background->setUserInteractionEnabled(true);
    m_background->show();

    // Centred on the background's centre as the screen places it: 44 points below its middle.
    m_noticeLabel = new Label(QRectF(0, 0, 200, 20), m_background);
    m_noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    m_noticeLabel->setFont(Label::systemFont(20));
    m_noticeLabel->setTextColor(QColor(140, 137, 159));
    m_noticeLabel->setTextAlignment(Qt::AlignHCenter);
    m_noticeLabel->setText(QStringLiteral("敬请期待"));
    // A 375×667 screen gives frame (0,44,375,623) with centre (187.5,355.5); in the background's
    // coordinates that is 44 below its middle at 311.5.
    m_noticeLabel->setCenter(m_background->frame().center());
    m_noticeLabel->show();
}

void YROiPhoneBackLookLiveVC::gobackAction()
{
    // Without a presenting controller, nothing happens.
    if (ViewController* presenting = presentingViewController())
        presenting->dismissViewController(true);
}

void YROiPhoneBackLookLiveVC::openPlayer(const QString& address)
{
    auto* movie = new MoviePlayerViewController(QUrl(address));
    // m_player is a QPointer, so it becomes null once the player is destroyed.
    m_player = movie;
    movie->setShouldAutoplay(true);
    // Connected before prepareToPlay, so a finish during preparation is recorded too.
    watch(movie);
    movie->prepareToPlay();
    present(movie);
}

void YROiPhoneBackLookLiveVC::testAction()
{
    // The fallback address is used when the setting is missing.
    openPlayer(Settings::instance().value(QStringLiteral("BackLookSampleVideo"),
                                          QStringLiteral("https://127.0.0.1/sample.mp4")));
}

void YROiPhoneBackLookLiveVC::openLocalMovie()
{
    const QString path = Resources::path(QStringLiteral("gfxm3.m3u8"));
    yLog() << "--->>>>" + path;
    auto* movie = new MoviePlayerViewController(QUrl::fromLocalFile(path));
    watch(movie);
    movie->prepareToPlay();
    present(movie);
}

void YROiPhoneBackLookLiveVC::watch(MoviePlayerViewController* movie)
{
    connect(movie, &MoviePlayerViewController::playbackDidFinish, this, [this, movie] {
        // Recorded so that present's completion can still dismiss a movie that finished before it
        // was shown.
        m_finished.insert(movie);
        movieFinishedCallback(movie);
    });
}

void YROiPhoneBackLookLiveVC::present(MoviePlayerViewController* movie)
{
    const QPointer<MoviePlayerViewController> watched(movie);
    // A movie that could not even start has finished before it was shown.
    presentViewController(movie, true, [this, watched] {
        // watched is checked because the player may be destroyed while it is being presented.
        if (watched && m_finished.contains(watched.data()))
            movieFinishedCallback(watched);
    });
    // The player fills this controller's rect.
    movie->setGeometry(rect());
}

void YROiPhoneBackLookLiveVC::movieFinishedCallback(MoviePlayerViewController* movie)
{
    // Disconnected first, so later finish signals from the same movie are ignored.
    disconnect(movie, &MoviePlayerViewController::playbackDidFinish, this, nullptr);
    // Dismisses only while this movie is still presented and not already going. A finish that
    // arrives during presentation is handled by present's completion.
    if (movie && presentedViewController() == movie && !movie->isBeingDismissed())
        dismissViewController(true);
}
