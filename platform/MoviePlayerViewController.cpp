/*
 * Shows one movie full-window: a MediaPlayer for the content address, a VideoSurface filling the
 * view, and translucent bars with a done button, a play/pause button, a position slider and a time
 * label. The player exists from construction, but the controls only after viewDidLoad, so
 * setControlStyle and layoutControls do nothing to the controls until then. prepareToPlay loads
 * the address once. Every end of playback goes through finish: the item ending, the item failing,
 * or the done button.
 */
#include "MoviePlayerViewController.h"

#include "Button.h"
#include "Label.h"
#include "MediaPlayer.h"
#include "NotificationCenter.h"
#include "Resources.h"
#include "Slider.h"
#include "Timer.h"
#include "VideoSurface.h"
#include "View.h"

#include <QPalette>
#include <QResizeEvent>

#include <cmath>

namespace {

constexpr double kBarHeight = 44;

QString clockText(double seconds)
{
    // Negative, NaN or infinite times show as 00:00; 125.7 s truncates to 125 and gives "02:05".
    // Minutes do not wrap at an hour, so 3725 s gives "62:05".
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString reasonText(MoviePlayerViewController::FinishReason reason)
{
    switch (reason) {
    case MoviePlayerViewController::FinishReason::Ended:
        return QStringLiteral("ended");
    case MoviePlayerViewController::FinishReason::Error:
        return QStringLiteral("error");
    case MoviePlayerViewController::FinishReason::UserExited:
        // Falls through to the shared return, which also covers any value outside the enum.
        break;
    }
    return QStringLiteral("userExited");
}

} // namespace

const QString MoviePlayerViewController::playbackDidFinishNotification =
    QStringLiteral("MoviePlayerPlaybackDidFinishNotification");

MoviePlayerViewController::MoviePlayerViewController(const QUrl& contentUrl, QWidget* parent)
    : ViewController(parent)
    , m_contentUrl(contentUrl)
{
    setObjectName(QStringLiteral("moviePlayer"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    m_player = new MediaPlayer(this);
    connect(m_player, &MediaPlayer::itemDidPlayToEnd, this, [this] { finish(FinishReason::Ended); });
    connect(m_player, &MediaPlayer::statusChanged, this, [this](MediaPlayer::Status status) {
        // Only Failed ends playback; Unknown and ReadyToPlay are ignored.
        if (status == MediaPlayer::Status::Failed)
            finish(FinishReason::Error);
    });
}

MoviePlayerViewController::~MoviePlayerViewController() = default;

void MoviePlayerViewController::viewDidLoad()
{
    m_surface = new VideoSurface(this);
    m_surface->setObjectName(QStringLiteral("movieSurface"));
    m_surface->setPlayer(m_player);
    m_surface->show();

    m_topBar = new View(QRectF(), this);
    m_topBar->setBackgroundColor(QColor(0, 0, 0, 140));
    m_doneButton = new Button(m_topBar);
    m_doneButton->setObjectName(QStringLiteral("doneButton"));
    m_doneButton->setTitle(QStringLiteral("完成"));
    m_doneButton->setTitleColor(Qt::white);
    m_doneButton->setTapAction([this] { finish(FinishReason::UserExited); });

    m_bottomBar = new View(QRectF(), this);
    m_bottomBar->setBackgroundColor(QColor(0, 0, 0, 140));
    m_playButton = new Button(m_bottomBar);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setImage(Resources::image(QStringLiteral("player_play")));
    m_playButton->setImage(Resources::image(QStringLiteral("player_pause")), Button::Selected);
    m_playButton->setTapAction([this] { togglePlay(); });
    m_slider = new Slider(m_bottomBar);
    m_slider->setObjectName(QStringLiteral("positionSlider"));
    connect(m_slider, &Slider::valueChanged, this, [this](double value) {
        // The slider holds a fraction of the duration: 0.25 of a 200 s item seeks to 50 s. While
        // the duration is unknown (not ready yet, or live), moving the slider does nothing.
        if (const std::optional<double> duration = m_player->duration())
            m_player->seek(value * *duration, this);
    });
    m_timeLabel = new Label(m_bottomBar);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    m_timeLabel->setTextColor(Qt::white);
    m_timeLabel->setFont(Label::systemFont(12));

    m_positionTimer = new Timer(this);
    m_positionTimer->start(500, true, [this] { updatePosition(); });
    // Applies a style chosen before the view loaded, when setControlStyle could only store it.
    setControlStyle(m_controlStyle);
    layoutControls();
}

void MoviePlayerViewController::setControlStyle(ControlStyle style)
{
    m_controlStyle = style;
    // Before viewDidLoad there are no bars yet; the stored style is applied later.
    if (!m_topBar)
        return;
    // The top bar with the done button shows only in Fullscreen; the bottom bar shows in every
    // style but None.
    m_topBar->setVisible(style == ControlStyle::Fullscreen);
    m_bottomBar->setVisible(style != ControlStyle::None);
}

void MoviePlayerViewController::prepareToPlay()
{
    // Repeated calls neither reload the item nor restart a paused player.
    if (m_prepared)
        return;
    m_prepared = true;
    m_player->replaceCurrentItem(m_contentUrl);
    if (m_shouldAutoplay)
        m_player->play();
    // A selected play button means playing, so it shows the pause image.
    if (m_playButton)
        m_playButton->setSelected(m_shouldAutoplay);
}

void MoviePlayerViewController::togglePlay()
{
    if (m_player->rate() > 0)
        m_player->pause();
    else
        m_player->play();
    // Reads the rate back from the player rather than assuming the toggle took effect.
    m_playButton->setSelected(m_player->rate() > 0);
}

void MoviePlayerViewController::updatePosition()
{
    const double now = m_player->currentTime();
    const std::optional<double> duration = m_player->duration();
    // Blocks valueChanged so that moving the slider to the player's position does not issue a seek
    // back to it.
    const QSignalBlocker blocker(m_slider);
    // 30 s into a 120 s item gives 0.25; with an unknown or zero duration the slider rests at 0.
    m_slider->setValue(duration && *duration > 0 ? now / *duration : 0);
    m_timeLabel->setText(clockText(now) + QStringLiteral(" / ") + clockText(duration.value_or(0)));
}

void MoviePlayerViewController::finish(FinishReason reason)
{
    // The end-of-item signal, a failure and the done button can all arrive; only the first reason
    // is posted and emitted.
    if (m_finished)
        return;
    m_finished = true;
    m_player->pause();
    if (m_positionTimer)
        m_positionTimer->stop();
    NotificationCenter::defaultCenter().post(playbackDidFinishNotification, this,
                                             {{QStringLiteral("reason"), reasonText(reason)}});
    emit playbackDidFinish(reason);
}

void MoviePlayerViewController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layoutControls();
}

void MoviePlayerViewController::layoutControls()
{
    // Before viewDidLoad none of the controls exist.
    if (!m_surface)
        return;
    const double w = width();
    const double h = height();
    m_surface->setGeometry(rect());
    m_topBar->setFrame(QRectF(0, 0, w, kBarHeight));
    m_doneButton->setGeometry(10, 6, 60, 32);
    m_bottomBar->setFrame(QRectF(0, h - kBarHeight, w, kBarHeight));
    m_playButton->setGeometry(10, 6, 32, 32);
    // The slider fills the gap between the play button (52 px from the left) and the 130 px kept
    // for the label; a 400 px width gives 218 px, and narrow views clamp it at 0.
    m_slider->setGeometry(QRectF(52, 12, std::max(0.0, w - 52 - 130), 20).toRect());
    m_timeLabel->setFrame(QRectF(w - 120, 12, 110, 20));
}
