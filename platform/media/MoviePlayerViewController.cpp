/*
 * Runs a full-screen movie screen around one MediaPlayer that is created lazily. The player and
 * the video surface can come into being in either order: prepareToPlay and viewDidLoad each hand
 * the player to the surface if the other already exists. The player's end, failure and rate
 * signals feed finish and updatePlayPause. Done and the full-screen exit route through finish,
 * which emits playbackDidFinish before any dismissal.
 */
#include "media/MoviePlayerViewController.h"

#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "views/Button.h"
#include "views/Label.h"

#include <QPalette>

namespace {
const QString playTitle = QStringLiteral("▶");
const QString pauseTitle = QStringLiteral("❚❚");
}

MoviePlayerViewController::MoviePlayerViewController(const QUrl& contentUrl, QWidget* parent)
    : ViewController(parent)
    , m_contentUrl(contentUrl)
{
    setObjectName("MoviePlayerViewController");
}

MoviePlayerViewController::~MoviePlayerViewController() = default;

void MoviePlayerViewController::prepareToPlay()
{
    // Repeated calls do nothing, so play can always go through here and the item is loaded only
    // once.
    if (m_player)
        return;
    m_player = new MediaPlayer(this);
    connect(m_player, &MediaPlayer::itemDidPlayToEnd, this, [this] { finish(FinishReason::PlaybackEnded); });
    connect(m_player, &MediaPlayer::statusChanged, this, [this](MediaPlayer::Status status) {
        if (status == MediaPlayer::Status::Failed)
            finish(FinishReason::PlaybackError);
    });
    connect(m_player, &MediaPlayer::rateChanged, this, [this] { updatePlayPause(); });
    // The surface exists only after viewDidLoad; if the view loads later, viewDidLoad does this
    // hand-off instead.
    if (m_surface)
        m_surface->setPlayer(m_player);
    if (m_shouldAutoplay)
        m_player->play();
    // Last: a refused address fails at once, and whoever hears of it finds the player set up.
    m_player->replaceCurrentItem(m_contentUrl);
}

void MoviePlayerViewController::play()
{
    prepareToPlay();
    m_player->play();
}

void MoviePlayerViewController::pause()
{
    if (m_player)
        m_player->pause();
}

void MoviePlayerViewController::viewDidLoad()
{
    // The whole screen is a full-screen state, left with Done.
    setFullScreenState(true, [this] { m_doneButton->click(); });
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    m_surface = new VideoSurface(this);
    m_surface->setObjectName("movieSurface");
    if (m_player)
        m_surface->setPlayer(m_player);

    m_doneButton = new Button(this);
    m_doneButton->setObjectName("doneButton");
    m_doneButton->setTitle("完成");
    m_doneButton->setTitleColor(Qt::white);
    m_doneButton->setTitleFont(Label::systemFont(15));
    m_doneButton->setTapAction([this] { finish(FinishReason::UserExited); });

    m_playPauseButton = new Button(this);
    m_playPauseButton->setObjectName("playPauseButton");
    m_playPauseButton->setTitleColor(Qt::white);
    m_playPauseButton->setTitleFont(Label::systemFont(20));
    m_playPauseButton->setTapAction([this] {
        // A rate above zero means playing; with no player yet, play creates and loads it.
        if (m_player && m_player->rate() > 0)
            pause();
        else
            play();
    });
    updatePlayPause();
    layOut();
}

void MoviePlayerViewController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layOut();
}

void MoviePlayerViewController::layOut()
{
    // Before viewDidLoad none of the children exist, and a resize can arrive earlier.
    if (!m_surface)
        return;
    m_surface->setGeometry(rect());
    m_doneButton->setGeometry(8, 0, 60, 44);
    // Centres a 44-point button 8 points above the bottom edge; in a 400 by 300 view it sits at x
    // 178, y 248.
    m_playPauseButton->setGeometry(width() / 2 - 22, height() - 52, 44, 44);
}

void MoviePlayerViewController::updatePlayPause()
{
    // The title shows the action a tap takes: the pause glyph while playing, otherwise the play
    // glyph.
    if (m_playPauseButton)
        m_playPauseButton->setTitle(m_player && m_player->rate() > 0 ? pauseTitle : playTitle);
}

void MoviePlayerViewController::finish(FinishReason reason)
{
    emit playbackDidFinish(reason);
    // Done closes the player unless whoever heard of it has done so.
    if (reason == FinishReason::UserExited && presentingViewController() && !isBeingDismissed())
        dismissViewController(true);
}
