/*
 * Plays a video address in a view with a tool bar (play/pause, seek slider over a buffer bar, time
 * label, full-screen switch), a top back bar, seek indicators, a loading animation, a failure box,
 * and optional bullet comments and logo. videoPlayView builds it: buildViews makes the views, then
 * awakeFromNib styles and wires them. setUrlString hands an address to a lazily made MediaPlayer,
 * whose status signal starts a one-second timer. On each tick, updateProgressInfo refreshes the
 * time label and slider and, in an item's last two seconds, starts the next address of
 * m_playUrlArr and tells the delegate. Items with no usable duration are treated as live, and
 * their played time is counted here.
 */
#include "FMGVideoPlayView.h"

#include "CFDanmaku.h"
#include "FMGVideoPlayViewDelegate.h"
#include "FullViewController.h"
#include "Json.h"
#include "PlayerBarsVisibility.h"
#include "ScreenMetrics.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "media/VideoSurface.h"
#include "storage/PropertyList.h"
#include "time/Animation.h"
#include "time/Clock.h"
#include "time/Timer.h"
#include "views/AttributedString.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ProgressView.h"
#include "views/Slider.h"
#include "window/Screen.h"
#include "window/ViewController.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <cmath>

namespace {

constexpr double kToolBarHeight = 40;
constexpr double kBackBarHeight = 40;
constexpr double kButtonSide = 40;
constexpr double kTimeLabelWidth = 84;
constexpr double kIndicatorWidth = 80;
constexpr double kIndicatorHeight = 60;
constexpr double kAnimationSide = 150;
constexpr double kFailureBoxHeight = 30;
constexpr double kFailureBoxPadding = 16;
const QColor kFailureBoxColor(0, 0, 0, 166);

// Seconds of a known, usable duration; nothing for an unknown (live) or broken one.
std::optional<double> usableDuration(const std::optional<double>& duration)
{
    // A duration counts only when it is finite and above zero. nullopt, NaN, infinity, 0 and -3
    // all give nothing, which the rest of the file reads as a live item.
    if (duration && std::isfinite(*duration) && *duration > 0)
        return duration;
    return std::nullopt;
}

qint64 wholeSeconds(double seconds)
{
    // Truncates toward zero, so 125.9 gives 125; NaN, infinity and anything not above zero give 0.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return qint64(seconds);
}

QString minutesAndSeconds(double seconds)
{
    const qint64 t = wholeSeconds(seconds);
    // 125.9 s gives "02:05". Minutes are not carried into hours, so 3725 s gives "62:05".
    return QString::asprintf("%02lld:%02lld", t / 60, t % 60);
}

} // namespace

FMGVideoPlayView::FMGVideoPlayView(QWidget* parent)
    : View(parent)
    , m_timeContext(std::make_unique<QObject>())
{
    setObjectName(QStringLiteral("FMGVideoPlayView"));
    setBackgroundColor(Qt::black);
    // The pointer moving over the picture brings the bars (mouseMoveEvent).
    setMouseTracking(true);
}

FMGVideoPlayView::~FMGVideoPlayView()
{
    // Timers and fades first, so nothing runs against a half-destroyed view; then the player,
    // whose signals reach this view.
    m_progressTimer.reset();
    m_bars.reset();
    m_timeContext.reset();
    if (m_player) {
        // Signals the player sends while it is deleted no longer reach this view, and the surface
        // lets go of the player before it goes.
        disconnect(m_player, nullptr, this, nullptr);
        if (m_playerLayer)
            m_playerLayer->setPlayer(nullptr);
        delete m_player;
        m_player = nullptr;
    }
}

FMGVideoPlayView* FMGVideoPlayView::videoPlayView(QWidget* parent)
{
    auto* view = new FMGVideoPlayView(parent);
    // awakeFromNib styles and wires the views that buildViews made, so the order matters.
    view->buildViews();
    view->awakeFromNib();
    return view;
}

// ---------------------------------------------------------------------------------------------
// Building

void FMGVideoPlayView::buildViews()
{
    // What the interface file held: the picture, the tool bar with its controls, the seek
    // indicators. The rest is made in awakeFromNib.
    const ScreenMetrics metrics = ScreenMetrics::current();
    // The inline size is the screen width minus the left column and 1.5 points, at 16:9. A
    // 1000-point screen with a 125-point column gives 873.5 by about 491.3.
    const double w = metrics.newSCREENW - leftViewWidthFor(metrics.newSCREENW) - 1.5;
    setFrame(QRectF(0, 0, w, w * 9 / 16));

    m_imageView = new ImageView(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setBackgroundColor(Qt::black);

    m_forwardImageView = new ImageView(this);
    m_forwardImageView->setObjectName(QStringLiteral("forwardImageView"));
    m_forwardImageView->setImage(Resources::image(QStringLiteral("player_forward")));
    m_forwardImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    m_backImageView = new ImageView(this);
    m_backImageView->setObjectName(QStringLiteral("backImageView"));
    m_backImageView->setImage(Resources::image(QStringLiteral("player_rewind")));
    m_backImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);

    // White on a dark box of its own, readable over the brightest picture the failed item left.
    m_failureLabel = new Label(this);
    m_failureLabel->setObjectName(QStringLiteral("failureLabel"));
    m_failureLabel->setText(QStringLiteral("播放失败"));
    m_failureLabel->setTextColor(Qt::white);
    m_failureLabel->setFont(Label::systemFont(15));
    m_failureLabel->setTextAlignment(Qt::AlignCenter);
    m_failureLabel->setBackgroundColor(kFailureBoxColor);
    m_failureLabel->setCornerRadius(kFailureBoxHeight / 2);
    m_failureLabel->hide();

    m_toolView = new View(this);
    m_toolView->setObjectName(QStringLiteral("toolView"));

    m_playOrPauseBtn = new Button(m_toolView);
    m_playOrPauseBtn->setObjectName(QStringLiteral("playOrPauseBtn"));
    m_playOrPauseBtn->setImage(Resources::image(QStringLiteral("player_play")), Button::Normal);
    m_playOrPauseBtn->setImage(Resources::image(QStringLiteral("player_pause")), Button::Selected);
    // The button's selected state means playing; playOrPause flips it on each tap.
    m_playOrPauseBtn->setTapAction([this] { playOrPause(m_playOrPauseBtn); });

    m_videoProgress = new ProgressView(m_toolView);
    m_videoProgress->setObjectName(QStringLiteral("videoProgress"));
    m_videoProgress->setTrackColor(QColor(255, 255, 255, 40));

    m_progressSlider = new Slider(m_toolView);
    m_progressSlider->setObjectName(QStringLiteral("progressSlider"));
    // A drag stops the progress timer as it begins, so the one-second update does not move the
    // thumb under the pointer. Each change then shows the target time, and the release seeks
    // there.
    connect(m_progressSlider, &Slider::touchDown, this, &FMGVideoPlayView::startSlider);
    connect(m_progressSlider, &Slider::valueChanged, this, &FMGVideoPlayView::sliderValueChange);
    connect(m_progressSlider, &Slider::touchUp, this, &FMGVideoPlayView::slider);

    m_timeLabel = new Label(m_toolView);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    m_timeLabel->setTextColor(Qt::white);
    m_timeLabel->setFont(Label::systemFont(11));
    m_timeLabel->setTextAlignment(Qt::AlignHCenter);
    m_timeLabel->setText(stringWithCurrentTime(0, 0.0));

    m_fullScreenBtn = new Button(m_toolView);
    m_fullScreenBtn->setObjectName(QStringLiteral("fullScreenBtn"));
    m_fullScreenBtn->setImage(Resources::image(QStringLiteral("player_fullscreen")), Button::Normal);
    m_fullScreenBtn->setImage(Resources::image(QStringLiteral("player_shrink")), Button::Selected);
    m_fullScreenBtn->setTapAction([this] { switchOrientation(m_fullScreenBtn); });

    // Views made later (the surface, the back bar, the comment view) are laid out here too, since
    // layoutSubviews skips whatever does not exist yet.
    layoutSubviews();
}

void FMGVideoPlayView::awakeFromNib()
{
    const ScreenMetrics metrics = ScreenMetrics::current();
    m_newSCREENW = metrics.newSCREENW;
    m_newSCREENH = metrics.newSCREENH;

    // The picture: a surface for the player inside the image view.
    auto* surface = new VideoSurface(m_imageView);
    surface->setObjectName(QStringLiteral("playerLayer"));
    surface->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The bars, labels and animations over the picture are the view's: each frame is shown with
    // them as last drawn, without drawing them again.
    surface->setOverlayHost(this);
    // m_playerLayer is set before player() runs, so the player is handed to the surface whether it
    // is made now or was made earlier.
    m_playerLayer = surface;
    surface->setPlayer(player());

    // The top bar and its back button.
    m_backView = new View(QRectF(0, 0, m_newSCREENW, kBackBarHeight), this);
    m_backView->setObjectName(QStringLiteral("backView"));
    m_backButton = new Button(m_backView);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setGeometry(5, 0, 60, 40);
    m_backButton->setImage(Resources::image(QStringLiteral("player_back")), Button::Normal);
    m_backButton->setImageEdgeInsets(QMarginsF(10, 0, 10, 0));
    m_backButton->setTapAction([this] { switchOrientationBtn(); });

    m_forwardImageView->setOpacity(0);
    m_backImageView->setOpacity(0);
    m_backView->hide();
    m_backView->setBackgroundColor(Qt::black);
    m_toolView->setBackgroundColor(Qt::black);
    // The slider carries the end-of-list mark.
    m_bars = std::make_unique<PlayerBarsVisibility>(m_toolView, m_backView, m_progressSlider);
    setAlpha(m_backView, 1.0);
    setAlpha(m_toolView, 1.0);

    // While m_isKeepPlay is set, each progress update stops the loading animation; it is set once
    // the next episode has been started.
    m_isKeepPlay = false;
    m_videoProgress->setProgress(0);
    m_videoProgress->setProgressImage(Resources::image(QStringLiteral("MinimumTrackImage")));
    m_progressSlider->setThumbImage(Resources::image(QStringLiteral("thumbImage")));
    m_progressSlider->setMaximumTrackImage(Resources::image(QStringLiteral("MaximumTrackImage")));
    m_progressSlider->setMinimumTrackImage(Resources::image(QStringLiteral("MinimumTrackImage")));
    m_playOrPauseBtn->setSelected(false);

    layoutSubviews();
    showToolView(true);
}

void FMGVideoPlayView::layoutSubviews()
{
    const QRect area = rect();
    if (m_imageView)
        m_imageView->setGeometry(area);
    if (m_playerLayer)
        m_playerLayer->setGeometry(QRect(QPoint(0, 0), area.size()));
    if (m_danmakuView)
        m_danmakuView->setFrame(QRectF(area));

    const double w = area.width();
    const double h = area.height();
    if (m_toolView) {
        m_toolView->setFrame(QRectF(0, h - kToolBarHeight, w, kToolBarHeight));
        m_playOrPauseBtn->setGeometry(0, 0, int(kButtonSide), int(kButtonSide));
        m_fullScreenBtn->setGeometry(int(w - kButtonSide), 0, int(kButtonSide), int(kButtonSide));
        m_timeLabel->setFrame(QRectF(w - kButtonSide - kTimeLabelWidth, 0, kTimeLabelWidth, kToolBarHeight));
        // Worked for a view 873.5 wide: the slider starts at x 44 and is 699.5 wide (cut to 699),
        // the time label sits at 749.5, and the full-screen button at 833.
        const double sliderX = kButtonSide + 4;
        const double sliderWidth = std::max(0.0, w - sliderX - kButtonSide - kTimeLabelWidth - 6);
        m_progressSlider->setGeometry(int(sliderX), 0, int(sliderWidth), int(kToolBarHeight));
        // The buffer bar runs under the slider's track at half its height.
        const double thumb = m_progressSlider->thumbRect().width();
        // The buffer bar starts half a thumb into the slider and is one thumb shorter, so its ends
        // lie under the thumb's centre at 0 and 1. With a 20-wide thumb it sits at x 54 and is 679
        // wide.
        m_videoProgress->setGeometry(int(sliderX + thumb / 2), int(kToolBarHeight / 2 - 1),
                                     int(std::max(0.0, sliderWidth - thumb)), 1);
    }
    if (m_forwardImageView) {
        const double y = (h - kIndicatorHeight) / 2;
        m_forwardImageView->setFrame(QRectF(w * 3 / 4 - kIndicatorWidth / 2, y, kIndicatorWidth, kIndicatorHeight));
        m_backImageView->setFrame(QRectF(w / 4 - kIndicatorWidth / 2, y, kIndicatorWidth, kIndicatorHeight));
    }
    if (m_failureLabel) {
        // The failure box is the text width plus 16 on each side, no wider than the view, 30 high
        // and centred.
        const double boxWidth = std::min(w, m_failureLabel->sizeThatFits(0).width() + 2 * kFailureBoxPadding);
        m_failureLabel->setFrame(QRectF((w - boxWidth) / 2, (h - kFailureBoxHeight) / 2, boxWidth, kFailureBoxHeight));
    }
}

void FMGVideoPlayView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    layoutSubviews();
}

void FMGVideoPlayView::changeEvent(QEvent* event)
{
    View::changeEvent(event);
    if (event->type() == QEvent::ParentChange && m_animationImg && m_animationImg->isAnimating()) {
        // A screen that goes away stops the timers of every view in it, this view's loading
        // animation among them when the view was inside; it goes on here.
        m_animationImg->stopAnimating();
        m_animationImg->startAnimating();
    }
}

// ---------------------------------------------------------------------------------------------
// Playback

MediaPlayer* FMGVideoPlayView::player()
{
    if (!m_player) {
        // The player is made on first use and connected at once. It has this view as parent, but
        // the destructor deletes it itself after disconnecting.
        m_player = new MediaPlayer(this);
        connectPlayer();
        if (m_playerLayer)
            m_playerLayer->setPlayer(m_player);
    }
    return m_player;
}

void FMGVideoPlayView::connectPlayer()
{
    connect(m_player, &MediaPlayer::statusChanged, this, &FMGVideoPlayView::itemStatusChanged);
    connect(m_player, &MediaPlayer::loadedTimeRangesChanged, this, &FMGVideoPlayView::loadedTimeRangesChanged);
    connect(m_player, &MediaPlayer::itemDidPlayToEnd, this, &FMGVideoPlayView::moviePlayDidEnd);
    connect(m_player, &MediaPlayer::waitingChanged, this, &FMGVideoPlayView::playerWaitingChanged);
}

bool FMGVideoPlayView::showsWaiting() const
{
    // Only an item with no usable duration (live) is shown as waiting.
    return m_player && m_player->isWaiting() && !usableDuration(m_player->duration());
}

void FMGVideoPlayView::playerWaitingChanged()
{
    // A live item whose picture stands still (its stream lost and opened again) shows that it
    // waits, with the loading animation of an item not yet ready, until the picture moves on.
    const bool waiting = showsWaiting();
    // Only a change of the waiting state does anything.
    if (waiting == m_showingWaiting)
        return;
    m_showingWaiting = waiting;
    // When waiting ends, the animation stops only if the item is ready and has not failed; an item
    // still loading keeps its animation.
    if (waiting)
        startLoadingAnimation();
    else if (!m_failed && m_player->status() == MediaPlayer::Status::ReadyToPlay)
        stopLoadingAnimation();
}

void FMGVideoPlayView::setUrlString(const QString& urlString, double startSeconds)
{
    // Each new address starts with the loading animation, no failure box and a fresh live count.
    startLoadingAnimation();
    forgetLivePlay();
    m_urlString = urlString;
    m_startSeconds = startSeconds;
    m_failed = false;
    m_failureLabel->hide();
    player()->replaceCurrentItem(urlString, startSeconds);
    // A refused address fails at once; when the item before had failed too, the status does not
    // change and no signal comes.
    if (player()->status() == MediaPlayer::Status::Failed && !m_failed)
        itemStatusChanged(MediaPlayer::Status::Failed);
}

void FMGVideoPlayView::initPlayUrlWith(const QStringList& urls, qint64 CurrentPlayNo)
{
    // An empty list keeps the old list, but the index is always taken; hasNextEpisode is what
    // keeps later use inside the list.
    if (!urls.isEmpty())
        m_playUrlArr = urls;
    m_currentPlayNo = CurrentPlayNo;
}

void FMGVideoPlayView::isSetFullscreen(bool live)
{
    m_isLivefull = live;
    m_loadAnimation.clear();
    // The 13 frames are loaded again on every call; the animation view is made once and reused.
    for (int i = 1; i <= 13; ++i)
        m_loadAnimation.append(Resources::image(QStringLiteral("donghua%1").arg(i)));
    if (!m_animationImg) {
        m_animationImg = new ImageView(this);
        m_animationImg->setObjectName(QStringLiteral("animationImg"));
    }
    m_animationImg->setFrame(inlineAnimationFrame());
    // A live full-screen view hides the buffer bar and puts the animation in the full-screen
    // frame.
    if (m_isLivefull) {
        m_videoProgress->hide();
        m_animationImg->setFrame(fullScreenAnimationFrame());
    }
    m_animationImg->setAnimationImages(m_loadAnimation);
    m_animationImg->setAnimationDuration(3000);
    m_animationImg->show();
    // Above the picture, below the bars.
    m_animationImg->stackUnder(m_toolView);
}

void FMGVideoPlayView::itemStatusChanged(MediaPlayer::Status status)
{
    // A new item starts unknown; only what becomes of it counts.
    if (status == MediaPlayer::Status::Unknown)
        return;
    // The progress timer is dropped first, so readiness leaves exactly one running and any other
    // status leaves none. Every status other than Unknown and ReadyToPlay counts as a failure.
    removeProgressTimer();
    if (status == MediaPlayer::Status::ReadyToPlay) {
        addProgressTimer();
    } else {
        showFailure();
    }
}

void FMGVideoPlayView::showFailure()
{
    // A later play tap checks m_failed to try the item again from retryPosition.
    m_failed = true;
    yLog() << "----播放失败:" << player()->errorText();
    stopLoadingAnimation();
    m_failureLabel->show();
    m_failureLabel->raise();
    // Nothing plays: the button offers play, which tries the item again.
    player()->pause();
    m_playOrPauseBtn->setSelected(false);
}

double FMGVideoPlayView::retryPosition() const
{
    // An item that had played in part goes on where it stopped; one that never loaded starts
    // where it was asked to.
    if (m_player && usableDuration(m_player->duration()))
        return m_player->currentTime();
    return m_startSeconds;
}

bool FMGVideoPlayView::isShowingFailure() const
{
    // The box counts as showing only when the flag and the label agree; setUrlString and
    // forgetStream reset both.
    return m_failed && m_failureLabel && !m_failureLabel->isHidden();
}

void FMGVideoPlayView::loadedTimeRangesChanged()
{
    // A live full-screen view has its buffer bar hidden, so it is left alone.
    if (m_isLivefull)
        return;
    const double available = availableDuration();
    const auto duration = usableDuration(player()->duration());
    // The bar shows the end of the loaded data as a part of the duration: data loaded from 10 s
    // for 20 s of a 120 s item gives 0.25.
    if (available > 0 && duration)
        m_videoProgress->setProgress(available / *duration);
}

double FMGVideoPlayView::availableDuration() const
{
    if (!m_player)
        return 0;
    const QList<MediaPlayer::TimeRange> ranges = m_player->loadedTimeRanges();
    if (ranges.isEmpty())
        return 0;
    // Only the first loaded range counts, and its end is its start plus its length.
    const float start = float(ranges.first().start);
    const float length = float(ranges.first().duration);
    return double(start + length);
}

void FMGVideoPlayView::removeTimer()
{
    removeProgressTimer();
}

void FMGVideoPlayView::removeProgressTimer()
{
    m_progressTimer.reset();
}

void FMGVideoPlayView::addProgressTimer()
{
    // The loading animation stops once play can go on, except for a live item shown as waiting. A
    // timer already running is kept, so repeated calls from the controls never stack timers.
    if (!showsWaiting())
        stopLoadingAnimation();
    if (m_progressTimer)
        return;
    m_progressTimer = std::make_unique<Timer>();
    m_progressTimer->start(1000, true, [this] { updateProgressInfo(); });
}

void FMGVideoPlayView::updateProgressInfo()
{
    // After an episode switch, this stops the loading animation every second, whether or not the
    // new item is ready yet.
    if (m_isKeepPlay)
        stopLoadingAnimation();
    // The live count is brought up to date before timeString reads it.
    countLivePlay();
    m_timeLabel->setText(timeString());

    const double current = player()->currentTime();
    const auto duration = usableDuration(player()->duration());
    // The slider holds the part of the duration played, 0 to 1; live items keep it at 0.
    m_progressSlider->setValue(duration ? current / *duration : 0.0);

    const qint64 D = duration ? wholeSeconds(*duration) : 0;
    const qint64 C = wholeSeconds(current);
    yTick() << QStringLiteral("----时间:%1=====:%2").arg(D).arg(C);
    // The next episode begins while this one plays its last two seconds. The last item (or one
    // without a list) plays to its end, where the list ends (moviePlayDidEnd).
    if (!(C >= D - 2 && D >= 2) || !hasNextEpisode())
        return;

    m_currentPlayNo += 1;
    m_isKeepPlay = true;
    // The animation goes where the current layout wants it, and the button shows playing since the
    // next item plays at once.
    moveLoadingAnimation(m_isXuJifull ? fullScreenAnimationFrame() : inlineAnimationFrame());
    setUrlString(m_playUrlArr.at(m_currentPlayNo));
    m_playOrPauseBtn->setSelected(true);
    if (FMGVideoPlayViewDelegate* d = delegate())
        d->videoplayViewPlayNo(m_currentPlayNo);
}

bool FMGVideoPlayView::hasNextEpisode() const
{
    // True only for an index inside the list: with 3 addresses, index 2 has no next one and index
    // -1 has address 0 next.
    return m_currentPlayNo + 1 >= 0 && m_currentPlayNo + 1 < m_playUrlArr.size();
}

void FMGVideoPlayView::reachedEndOfList()
{
    // The view gives up what it played: the item is unloaded and the player stands like a new
    // one, paused; a later setUrlString and play start it again.
    unloadItem();
    m_bars->standAfterEndOfList();
}

void FMGVideoPlayView::forgetStream()
{
    // Everything about the stream goes. A play tap after this finds nothing to play and leaves the
    // button at play.
    m_urlString.clear();
    m_startSeconds = 0;
    m_playUrlArr.clear();
    m_currentPlayNo = 0;
    m_isKeepPlay = false;
    unloadItem();
    stopTapTimer(true);
    removeShowTimer();
    stopLoadingAnimation();
    m_failed = false;
    m_failureLabel->hide();
    m_videoProgress->setProgress(0);
}

void FMGVideoPlayView::unloadItem()
{
    // The item is cleared and paused, and the slider, button, time label and live count go back to
    // empty. m_urlString is kept, so a play tap can load it again.
    if (m_player) {
        m_player->clearCurrentItem();
        m_player->pause();
    }
    m_progressSlider->setValue(0);
    m_playOrPauseBtn->setSelected(false);
    removeProgressTimer();
    forgetLivePlay();
    m_timeLabel->setText(QStringLiteral("00:00/00:00"));
}

QString FMGVideoPlayView::timeString() const
{
    if (!m_player)
        return stringWithCurrentTime(0, std::nullopt);
    const std::optional<double> duration = m_player->duration();
    // A live item shows its counted play time over "00:00", since its duration is unknown.
    if (!usableDuration(duration))
        return stringWithCurrentTime(m_livePlayed, duration);
    return stringWithCurrentTime(m_player->currentTime(), duration);
}

void FMGVideoPlayView::countLivePlay()
{
    // Items of known length need no count, so it is reset for them.
    if (!m_player || usableDuration(m_player->duration())) {
        forgetLivePlay();
        return;
    }
    const double time = m_player->currentTime();
    const qint64 at = Clock::current().now();
    if (!m_liveSeen) {
        // Where the item stands when first seen (an item asked to start further in, say).
        m_livePlayed = std::isfinite(time) ? std::max(0.0, time) : 0.0;
    } else if (const double step = time - *m_liveSeen; step > 0) {
        // Each forward step counts only as far as the wall clock allows at the play rate (at least
        // 1×), plus half a second. Seen at 100 s and a second later at 160 s, this adds 1.5 s, not
        // 60. A step back adds nothing.
        const double most = double(at - m_liveSeenAt) / 1000 * std::max(1.0, m_player->rate()) + 0.5;
        m_livePlayed += std::min(step, most);
    }
    m_liveSeen = time;
    m_liveSeenAt = at;
}

void FMGVideoPlayView::countLiveJump()
{
    if (!m_player || !m_liveSeen)
        return;
    // Whole, and back as well as on: the user moved the item, the stream's clock did not step.
    const double time = m_player->currentTime();
    // With 40 s counted, a seek from 100 s back to 70 s leaves 10 s; the count never goes below 0.
    m_livePlayed = std::max(0.0, m_livePlayed + (time - *m_liveSeen));
    m_liveSeen = time;
    m_liveSeenAt = Clock::current().now();
}

void FMGVideoPlayView::forgetLivePlay()
{
    m_livePlayed = 0;
    m_liveSeen.reset();
}

QString FMGVideoPlayView::stringWithCurrentTime(double currentTime, std::optional<double> duration)
{
    // A missing or non-finite duration shows as 00:00, so 125 s of a 600 s item reads
    // "02:05/10:00".
    const QString durationText = duration && std::isfinite(*duration) ? minutesAndSeconds(*duration)
                                                                       : QStringLiteral("00:00");
    return QStringLiteral("%1/%2").arg(minutesAndSeconds(currentTime), durationText);
}

void FMGVideoPlayView::moviePlayDidEnd()
{
    yLog() << "播放结束";
    // The last item of the list, or one without a list, has played to its last frame: the list
    // ends here. An item shorter than two seconds (or one whose next episode has not begun)
    // goes back to its start.
    const auto duration = m_player ? usableDuration(m_player->duration()) : std::nullopt;
    if (duration && wholeSeconds(*duration) >= 2 && !hasNextEpisode()) {
        // The index moves past the last address, so hasNextEpisode stays false until a new list is
        // set.
        m_currentPlayNo += 1;
        reachedEndOfList();
        return;
    }
    // The seek may finish after the view is gone; the QPointer makes that late call do nothing.
    QPointer<FMGVideoPlayView> self(this);
    player()->seek(0, this, [self](bool) {
        if (!self)
            return;
        self->m_progressSlider->setValue(0);
        self->m_playOrPauseBtn->setSelected(false);
    });
}

void FMGVideoPlayView::seekTo(double seconds)
{
    // NaN or infinity is ignored, and a negative time becomes 0.
    if (!std::isfinite(seconds))
        return;
    player()->seek(std::max(0.0, seconds));
}

// ---------------------------------------------------------------------------------------------
// Loading animation

double FMGVideoPlayView::inlineWidth() const
{
    // The same size buildViews gives, from the screen width stored in awakeFromNib.
    return m_newSCREENW - leftViewWidth() - 1.5;
}

double FMGVideoPlayView::inlineHeight() const
{
    return inlineWidth() * 9 / 16;
}

QRectF FMGVideoPlayView::inlineAnimationFrame() const
{
    // The 150-point box is centred in the inline picture: 873.5 by 491.3 puts it at x 361.75 and y
    // about 170.7.
    return {inlineWidth() / 2 - 75, inlineHeight() / 2 - 75, kAnimationSide, kAnimationSide};
}

QRectF FMGVideoPlayView::fullScreenAnimationFrame() const
{
    return {inlineWidth() / 2 - 15, inlineHeight() / 2 - 35, kAnimationSide, kAnimationSide};
}

void FMGVideoPlayView::startLoadingAnimation()
{
    if (m_animationImg)
        m_animationImg->startAnimating();
}

void FMGVideoPlayView::stopLoadingAnimation()
{
    if (m_animationImg)
        m_animationImg->stopAnimating();
}

void FMGVideoPlayView::moveLoadingAnimation(const QRectF& frame)
{
    if (m_animationImg)
        m_animationImg->setFrame(frame);
}

// ---------------------------------------------------------------------------------------------
// Bullet comments

void FMGVideoPlayView::setupDanmakuView()
{
    // Any earlier comment view is deleted first; with none, data() is null and the delete does
    // nothing. The engine gets 6.5 s crossings, 2.5 s centred comments, 17-point rows, 8 scrolling
    // rows and one centred row per area, with the row margin left at 0. This view answers its
    // play-time questions.
    delete m_danmakuView.data();
    auto* danmaku = new CFDanmakuView(QRectF(QPointF(0, 0), boundsSize()), this);
    danmaku->setDuration(6.5);
    danmaku->setCenterDuration(2.5);
    danmaku->setLineHeight(17);
    danmaku->setMaxShowLineCount(8);
    danmaku->setMaxCenterLineCount(1);
    danmaku->setDelegate(this);
    danmaku->show();
    danmaku->raise();
    m_danmakuView = danmaku;
}

void FMGVideoPlayView::setupDanmakuData()
{
    const QString path = Resources::path(QStringLiteral("danmakufile"));
    // A missing resource or an unreadable file gives an empty timeline. The comment view must
    // already exist (setupDanmakuView), or the data is not used.
    const std::optional<QVariant> list = path.isEmpty() ? std::nullopt : PropertyList::readFile(path);
    const QList<CFDanmakuView::Danmaku> danmakus = danmakusFromList(list ? list->toList() : QVariantList{});
    if (m_danmakuView)
        m_danmakuView->prepareDanmakus(danmakus);
}

QList<CFDanmakuView::Danmaku> FMGVideoPlayView::danmakusFromList(const QVariantList& list)
{
    const QFont font = Label::systemFont(15);
    const double lineHeight = QFontMetricsF(font).height();
    auto* random = QRandomGenerator::global();
    QList<CFDanmakuView::Danmaku> danmakus;
    for (const QVariant& entry : list) {
        const QVariantMap fields = entry.toMap();
        const QVariant text = fields.value(QStringLiteral("m"));
        const QVariant timing = fields.value(QStringLiteral("p"));
        // Entries need "m" and "p" as strings, and "p" needs at least two comma-separated fields;
        // other entries are skipped.
        if (text.typeId() != QMetaType::QString || timing.typeId() != QMetaType::QString)
            continue;
        const QStringList parts = timing.toString().split(QLatin1Char(','));
        if (parts.size() < 2)
            continue;
        auto danmaku = std::make_shared<CFDanmaku>();
        // Each comment gets a random colour and, after its text, one of 90 emoticon pictures
        // picked at random, 1.5 line heights square and placed at y -0.3 line heights.
        const QColor color(int(random->bounded(256)), int(random->bounded(256)), int(random->bounded(256)));
        danmaku->contentStr.append(text.toString(), font, color);
        const QString smile = QStringLiteral("smile_%1").arg(random->bounded(90));
        danmaku->contentStr.appendImage(Resources::image(smile),
                                        QRectF(0, -0.3 * lineHeight, 1.5 * lineHeight, 1.5 * lineHeight));
        // The first field is divided by 1000 into seconds. The second gives the position; values
        // other than 0 to 2 never show.
        danmaku->timePoint = Screen::leadingNumber(parts.at(0)) / 1000;
        danmaku->position = Json::integerValue(QJsonValue(parts.at(1)));
        danmakus.append(danmaku);
    }
    return danmakus;
}

void FMGVideoPlayView::onTimeCount()
{
    m_progressSlider->setValue(m_progressSlider->value() + 1.0 / 1200);
    if (m_progressSlider->value() > 120)
        m_progressSlider->setValue(0);
}

double FMGVideoPlayView::danmakuViewGetPlayTime(CFDanmakuView*)
{
    // The comments' play time comes from the slider, not the player: its value times 120 s, so
    // 0.25 gives 30 s. A slider at exactly 1.0 stops the engine, which clears its timeline.
    if (m_progressSlider->value() == 1.0 && m_danmakuView)
        m_danmakuView->stop();
    return m_progressSlider->value() * 120;
}

bool FMGVideoPlayView::danmakuViewIsBuffering(CFDanmakuView*)
{
    // Never buffering, so every tick counts down the comments on screen.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Host

void FMGVideoPlayView::setDelegate(FMGVideoPlayViewDelegate* delegate)
{
    // A QObject delegate is watched through a QPointer, and delegate() returns null once it is
    // destroyed. Any other delegate is kept as a plain pointer and must outlive the view.
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

FMGVideoPlayViewDelegate* FMGVideoPlayView::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void FMGVideoPlayView::setContrainerViewController(ViewController* vc)
{
    m_contrainerViewController = vc;
}

FullViewController* FMGVideoPlayView::fullVc()
{
    // Made once, hidden, with this view as its parent.
    if (!m_fullVc) {
        m_fullVc = new FullViewController(this);
        m_fullVc->hide();
    }
    return m_fullVc;
}

double FMGVideoPlayView::leftViewWidth() const
{
    return leftViewWidthFor(m_newSCREENW);
}

double FMGVideoPlayView::leftViewWidthFor(double screenWidth)
{
    // One of four widths, picked by ScreenMetrics::byWidth for the given screen width; the height
    // passed is 0.
    return ScreenMetrics{screenWidth, 0}.byWidth(115.0, 125.0, 135.0, 145.0);
}

void FMGVideoPlayView::setPlayViewType(const QString& type)
{
    // Only "movie" adds the logo, at the top left and raised above the views made so far.
    if (type != QLatin1String("movie"))
        return;
    m_logoImageView = new ImageView(QRectF(20, 30, 54, 13.5), this);
    m_logoImageView->setObjectName(QStringLiteral("logotaibiao"));
    m_logoImageView->setImage(Resources::image(QStringLiteral("logotaibiao")));
    m_logoImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    m_logoImageView->setUserInteractionEnabled(true);
    m_logoImageView->show();
    m_logoImageView->raise();
}

// ---------------------------------------------------------------------------------------------
// Controls

void FMGVideoPlayView::playOrPause(Button* sender)
{
    bool play = false;
    // A null sender only pauses: play stays false and the button is set to play.
    if (sender) {
        sender->setSelected(!sender->isSelected());
        play = sender->isSelected();
    } else {
        m_playOrPauseBtn->setSelected(false);
    }
    // play is true only when a sender was given, so sender is not null below.
    if (play && m_urlString.isEmpty() && !player()->hasItem()) {
        // Nothing to play (none given yet, or forgotten): the button stays at play.
        sender->setSelected(false);
        return;
    }
    if (play) {
        removeTapTimer();
        // The end of the list gave up the item: what played last plays again, from its start.
        // A failed item is tried again.
        if (!player()->hasItem() && !m_urlString.isEmpty())
            setUrlString(m_urlString);
        else if (m_failed && !m_urlString.isEmpty())
            setUrlString(m_urlString, retryPosition());
        player()->play();
        addShowTimer();
        addProgressTimer();
    } else {
        stopTapTimer(true);
        player()->pause();
        removeShowTimer();
        removeProgressTimer();
    }
}

void FMGVideoPlayView::startSlider()
{
    removeProgressTimer();
}

void FMGVideoPlayView::sliderValueChange()
{
    removeProgressTimer();
    removeShowTimer();
    // A slider moved to the very end snaps back to 0. Meanwhile the time label shows the place the
    // thumb points at; a live item shows 00:00/00:00.
    if (m_progressSlider->value() == 1.0)
        m_progressSlider->setValue(0);
    const auto duration = usableDuration(player()->duration());
    const double at = duration ? *duration * m_progressSlider->value() : 0.0;
    m_timeLabel->setText(stringWithCurrentTime(at, player()->duration()));
    addProgressTimer();
    addShowTimer();
}

void FMGVideoPlayView::slider()
{
    yLog() << "Slider";
    // The progress timer comes back before the seek. Releasing at 0.5 of a 600 s item seeks to 300
    // s.
    addProgressTimer();
    // Without a known duration (a live stream) there is no place to go to.
    if (const auto duration = usableDuration(player()->duration()))
        seekTo(*duration * m_progressSlider->value());
}

void FMGVideoPlayView::swipeAction()
{
    swipeToRight(true);
}

void FMGVideoPlayView::swipeRight()
{
    swipeToRight(false);
}

void FMGVideoPlayView::flashIndicator(ImageView* indicator)
{
    QPointer<ImageView> target(indicator);
    const double from = indicator->opacity();
    // The indicator fades from its current opacity up to fully opaque over fadeMs, then drops to 0
    // however the fade ended. The QPointer covers an indicator deleted meanwhile.
    Animation::run(m_timeContext.get(), fadeMs, [target, from](double t) {
        if (target)
            target->setOpacity(from + (1.0 - from) * t);
    }, [target](bool) {
        if (target)
            target->setOpacity(0);
    });
}

double FMGVideoPlayView::jumpTarget(double currentTime, std::optional<double> duration, bool forward)
{
    // At 100 s of a 120 s item, forward gives 130, which is clamped to 119; back from 20 s gives
    // -10, which becomes 0. A live item has no upper bound.
    double target = forward ? currentTime + 30 : currentTime - 30;
    duration = usableDuration(duration);
    if (duration && target >= *duration)
        target = *duration - 1;
    else if (target <= 0)
        target = 0;
    // An item shorter than a second would give a place before its start.
    return std::isfinite(target) ? std::max(0.0, target) : 0.0;
}

void FMGVideoPlayView::swipeToRight(bool forward)
{
    const double t = player()->currentTime();
    flashIndicator(forward ? m_forwardImageView : m_backImageView);
    const double target = jumpTarget(t, player()->duration(), forward);
    // A live item seeks and adds the jump to its count once the seek finishes. Either way, the
    // time label and slider are refreshed at once.
    if (!usableDuration(player()->duration())) {
        // A live item's count follows the jump (as far as the player could go) once it is made.
        QPointer<FMGVideoPlayView> self(this);
        player()->seek(target, this, [self](bool finished) {
            if (self && finished)
                self->countLiveJump();
        });
    } else {
        seekTo(target);
    }
    updateProgressInfo();
}

void FMGVideoPlayView::switchOrientation(Button* sender)
{
    if (!sender)
        sender = m_fullScreenBtn;
    // The back button went inline but left this button selected. Traced: selected is true, the
    // flag turns it false, the frame below is the full-screen one, the flip makes it true, and the
    // delegate is told full screen. Without the flag, the same tap would ask for inline again.
    if (m_backBtnSwitchOrientation) {
        sender->setSelected(!sender->isSelected());
        m_backBtnSwitchOrientation = false;
    }
    yLog() << QStringLiteral("---切换selected:%1").arg(int(sender->isSelected()));
    // The animation takes the frame of the layout being entered: a selected button (full screen)
    // means going inline.
    moveLoadingAnimation(sender->isSelected() ? inlineAnimationFrame() : fullScreenAnimationFrame());
    sender->setSelected(!sender->isSelected());
    m_isXuJifull = sender->isSelected();
    if (FMGVideoPlayViewDelegate* d = delegate())
        d->videoplayViewSwitchOrientation(m_isXuJifull);
}

void FMGVideoPlayView::switchOrientationBtn()
{
    // The back button always goes inline, leaving the full-screen button as it was; the flag
    // corrects that on its next tap.
    if (FMGVideoPlayViewDelegate* d = delegate())
        d->videoplayViewSwitchOrientation(false);
    m_backBtnSwitchOrientation = true;
    m_isXuJifull = false;
    moveLoadingAnimation(inlineAnimationFrame());
}

// ---------------------------------------------------------------------------------------------
// Touches: a tap on the view toggles the bars; a horizontal swipe to the left goes 30 s on, one
// to the right 30 s back. A mouse moved over the view without a button shows hidden bars as a tap
// does, and keeps shown bars up for the whole auto-hide delay from its last move; a click on the
// picture while the bars it brought still fade in leaves them up.

void FMGVideoPlayView::mouseMoveEvent(QMouseEvent* event)
{
    // Only moves with no button pressed count as hover; drags go to the base class.
    if (event->buttons() != Qt::NoButton) {
        View::mouseMoveEvent(event);
        return;
    }
    m_bars->pointerMoved();
    event->accept();
}

void FMGVideoPlayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        View::mousePressEvent(event);
        return;
    }
    // Only a left press is recorded, for the release to measure.
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    event->accept();
}

void FMGVideoPlayView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a recorded left press goes to the base class.
    if (!m_pressed || event->button() != Qt::LeftButton) {
        View::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    const QPoint moved = event->position().toPoint() - m_pressPos;
    // A swipe must be at least swipeDistance sideways and more sideways than up or down. A release
    // at (-80, 20) from the press, with swipeDistance at most 80, goes 30 s on.
    if (std::abs(moved.x()) >= swipeDistance && std::abs(moved.x()) > std::abs(moved.y())) {
        if (moved.x() < 0)
            swipeAction();
        else
            swipeRight();
    } else if (moved.manhattanLength() < 10) {
        // A release under 10 points away (Manhattan) is a click. One further away but too short or
        // too steep for a swipe does nothing.
        m_bars->clickAction();
    }
}
