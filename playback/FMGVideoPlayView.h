#pragma once

#include "CFDanmakuDelegate.h"
#include "CFDanmakuView.h"
#include "FullViewController.h"
#include "PlayerBarsVisibility.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "views/View.h"
#include "window/ViewController.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class Button;
class FMGVideoPlayViewDelegate;
class ImageView;
class Label;
class ProgressView;
class Slider;
class Timer;

// The inline video player every play page embeds: the picture, a bottom tool bar (play/pause,
// position slider over the buffer bar, time text, full-screen toggle), a top bar with a back
// button, the loading animation and the +30 s / -30 s indicators. It plays one address at a time,
// moves on through a list of episode addresses by itself and ticks the progress once a second;
// when its bars come and go is a PlayerBarsVisibility's. A live item whose picture stands still
// while the player waits for its stream (see MediaPlayer::isWaiting) shows the loading animation.
//
// Its timers and delayed calls belong to the view: they stop when it is destroyed, and they are
// kept outside the widget tree, so moving the view into a full-screen container and back (and
// that container going away) does not stop them.
class FMGVideoPlayView : public View, public CFDanmakuDelegate
{
    Q_OBJECT
public:
    ~FMGVideoPlayView() override;

    // The only way to make the view: built with its controls, at the inline player size.
    static FMGVideoPlayView* videoPlayView(QWidget* parent = nullptr);

    // --- playback (engine) ---
    // The media player; the view keeps one for its whole life.
    MediaPlayer* player();
    // What shows the player's picture; it follows the view's bounds.
    VideoSurface* playerLayer() const { return m_playerLayer; }

    // Replaces the item with one for the address; playback starts with play on the player (or
    // goes on, when the player is playing). Only http and https addresses play: anything else
    // fails at once and the view shows that it failed. A start position above 0 starts the item
    // there (another quality of what plays, going on where it was).
    void setUrlString(const QString& urlString, double startSeconds = 0);
    QString urlString() const { return m_urlString; }
    // The episode list and the index of the episode now playing. An empty list keeps the one the
    // view has; the index is always taken.
    void initPlayUrlWith(const QStringList& urls, qint64 CurrentPlayNo);
    QStringList playUrlArr() const { return m_playUrlArr; }
    qint64 currentPlayNo() const { return m_currentPlayNo; }
    // Gives up what the view plays: the item is unloaded and its address, the episode list and
    // the index are forgotten, so neither play nor the automatic advance can bring any of it
    // back; the view stands paused and empty (no loading animation, failure or progress) until
    // the next setUrlString.
    void forgetStream();

    // Live mode (true) or not, and the loading animation; hosts call it once, before the first
    // address.
    void isSetFullscreen(bool live);

    void removeTimer();
    void removeProgressTimer();
    void addProgressTimer();
    // The once-a-second progress tick.
    void updateProgressInfo();
    // The time text: the player's current time and the item's duration; for an item without a
    // duration (a live channel) the time it has played, counted on through the restarts of the
    // stream's own clock (see countLivePlay).
    QString timeString() const;
    // "MM:SS/MM:SS"; minutes are not folded into hours; an unknown duration reads "00:00".
    static QString stringWithCurrentTime(double currentTime, std::optional<double> duration);
    // The end, in seconds, of the first loaded span of the current item (0 when none).
    double availableDuration() const;
    void moviePlayDidEnd();

    // The current item failed: the loading animation is stopped, the failed state shown and the
    // player paused, with the button at play.
    bool isShowingFailure() const;

    // --- the host ---
    // Not owned; a delegate that is a QObject is forgotten when it is destroyed.
    void setDelegate(FMGVideoPlayViewDelegate* delegate);
    FMGVideoPlayViewDelegate* delegate() const;
    void setContrainerViewController(ViewController* vc);
    ViewController* contrainerViewController() const { return m_contrainerViewController; }
    // A full-screen container made on first use and kept (hosts use their own).
    FullViewController* fullVc();
    // --- bullet comments ---
    // The bullet-comment engine over the picture; none until setupDanmakuView.
    CFDanmakuView* danmakuView() const { return m_danmakuView; }
    // Makes the engine over the whole view, with this view as its delegate.
    void setupDanmakuView();
    // Fills the engine's timeline from the bundled comment list "danmakufile".
    void setupDanmakuData();
    // The timeline of a comment list: entries with a text "m" and a "p" of "milliseconds,position";
    // other entries are left out. Each text gets a random colour and a random emoticon.
    static QList<CFDanmakuView::Danmaku> danmakusFromList(const QVariantList& list);
    // Moves the slider on by 1/1200; above 120 it goes back to 0.
    void onTimeCount();
    // The slider's value times 120 seconds; the engine is stopped when the slider stands at 1.
    double danmakuViewGetPlayTime(CFDanmakuView* danmakuView) override;
    bool danmakuViewIsBuffering(CFDanmakuView* danmakuView) override;

    // --- controls ---
    View* backView() const { return m_backView; }
    Button* backButton() const { return m_backButton; }
    ImageView* imageView() const { return m_imageView; }
    View* toolView() const { return m_toolView; }
    Slider* progressSlider() const { return m_progressSlider; }
    Button* playOrPauseBtn() const { return m_playOrPauseBtn; }
    Button* fullScreenBtn() const { return m_fullScreenBtn; }
    Label* timeLabel() const { return m_timeLabel; }
    ProgressView* videoProgress() const { return m_videoProgress; }
    ImageView* forwardImageView() const { return m_forwardImageView; }
    ImageView* backImageView() const { return m_backImageView; }
    ImageView* logoImageView() const { return m_logoImageView; }
    Label* failureLabel() const { return m_failureLabel; }

    // The timers while they exist (null otherwise).
    Timer* progressTimer() const { return m_progressTimer.get(); }
    Timer* showTimer() const { return m_bars->showTimer(); }
    Timer* tapTimer() const { return m_bars->tapTimer(); }
    // The pending auto-hide is held back (stopTapTimer(true)).
    bool isTapTimerFrozen() const { return m_bars->isTapTimerFrozen(); }

    bool isShowToolView() const { return m_bars->isShowToolView(); }
    double showToolTime() const { return m_bars->showToolTime(); }
    bool backBtnSwitchOrientation() const { return m_backBtnSwitchOrientation; }
    QList<QPixmap> loadAnimation() const { return m_loadAnimation; }
    // Null until isSetFullscreen.
    ImageView* animationImg() const { return m_animationImg; }
    bool isLivefull() const { return m_isLivefull; }
    bool isXuJifull() const { return m_isXuJifull; }
    bool isKeepPlay() const { return m_isKeepPlay; }

    // The landscape screen size taken when the view was made, and the inline player size.
    double newSCREENW() const { return m_newSCREENW; }
    double newSCREENH() const { return m_newSCREENH; }
    double inlineWidth() const;
    double inlineHeight() const;
    // Where the loading animation stands in the inline player and in full screen (and live).
    QRectF inlineAnimationFrame() const;
    QRectF fullScreenAnimationFrame() const;

    // The opacity of a bar (tool bar or top bar) as now drawn, and setting it without a fade. A
    // bar that cannot be seen (0.01 or less) lets touches through to the view; the bars fade in
    // taking touches from the start, and fade out taking them until they have gone.
    static double alphaOf(const QWidget* bar) { return PlayerBarsVisibility::alphaOf(bar); }
    static void setAlpha(QWidget* bar, double alpha) { PlayerBarsVisibility::setAlpha(bar, alpha); }

    // Toggles the tool bars (the argument is not read: every call toggles).
    void showToolView(bool) { m_bars->showToolView(); }
    void tapAction() { m_bars->tapAction(); }
    void addTapTimer() { m_bars->addTapTimer(); }
    void removeTapTimer() { m_bars->removeTapTimer(); }
    void hiddenToolV() { m_bars->hiddenToolV(); }
    // true holds a pending auto-hide back; false lets it happen now. Nothing without one.
    void stopTapTimer(bool freeze) { m_bars->stopTapTimer(freeze); }
    void addShowTimer() { m_bars->addShowTimer(); }
    void updateShowTime() { m_bars->updateShowTime(); }
    void removeShowTimer() { m_bars->removeShowTimer(); }
    void hidden() { m_bars->hidden(); }
    // The play/pause button (null: pause and unselect the button). Play after the end of the
    // list starts the last address again from its beginning; play after a failure tries the
    // item again, from where it stopped. With nothing to play the button stays at play.
    void playOrPause(Button* sender);
    void startSlider();
    void sliderValueChange();
    void slider();
    void swipeAction();
    void swipeRight();
    void swipeToRight(bool forward);
    // Where a jump from currentTime goes: 30 s on or back, kept inside a known duration (one
    // second before its end at most) and never before the start.
    static double jumpTarget(double currentTime, std::optional<double> duration, bool forward);
    // The full-screen toggle of the tool bar, and the back button of the top bar.
    void switchOrientation(Button* sender);
    void switchOrientationBtn();

    double leftViewWidth() const;
    static double leftViewWidthFor(double screenWidth);
    // "movie" adds the station logo; any other type nothing.
    void setPlayViewType(const QString& type);

    // A swipe is a horizontal drag at least this long.
    static constexpr int swipeDistance = 40;
    static constexpr double barAlpha = PlayerBarsVisibility::barAlpha;
    static constexpr qint64 fadeMs = PlayerBarsVisibility::fadeMs;

protected:
    explicit FMGVideoPlayView(QWidget* parent = nullptr);

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void awakeFromNib();
    void buildViews();
    void layoutSubviews();
    void connectPlayer();
    void itemStatusChanged(MediaPlayer::Status status);
    // A live item's picture stands still while the player waits for its stream.
    bool showsWaiting() const;
    void playerWaitingChanged();
    // The list has an address after the one now playing.
    bool hasNextEpisode() const;
    void loadedTimeRangesChanged();
    void showFailure();
    // Where a failed item starts when tried again.
    double retryPosition() const;
    void startLoadingAnimation();
    void stopLoadingAnimation();
    void moveLoadingAnimation(const QRectF& frame);
    void seekTo(double seconds);
    // Counts on the time an item without a duration has played, at each tick: by how far the
    // player's time went on since the tick before, no further than the time between the ticks
    // lets it. A live stream's clock may start again (at a discontinuity), and the player's
    // time then falls back, even below zero: that counts as nothing, as does a jump ahead.
    void countLivePlay();
    // Counts a jump the user made in an item without a duration, once the player has made it.
    void countLiveJump();
    void forgetLivePlay();
    void reachedEndOfList();
    // Unloads the item and shows the paused player at its start.
    void unloadItem();
    void flashIndicator(ImageView* indicator);

    // --- engine ---
    MediaPlayer* m_player = nullptr;
    QPointer<VideoSurface> m_playerLayer;
    QString m_urlString;
    double m_startSeconds = 0;  // where the item was asked to start
    QStringList m_playUrlArr;
    qint64 m_currentPlayNo = 0;
    FMGVideoPlayViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QPointer<ViewController> m_contrainerViewController;
    QPointer<FullViewController> m_fullVc;
    QPointer<CFDanmakuView> m_danmakuView;

    // --- views ---
    View* m_backView = nullptr;
    Button* m_backButton = nullptr;
    ImageView* m_imageView = nullptr;
    View* m_toolView = nullptr;
    Slider* m_progressSlider = nullptr;
    Button* m_playOrPauseBtn = nullptr;
    Button* m_fullScreenBtn = nullptr;
    Label* m_timeLabel = nullptr;
    ProgressView* m_videoProgress = nullptr;
    ImageView* m_forwardImageView = nullptr;
    ImageView* m_backImageView = nullptr;
    ImageView* m_logoImageView = nullptr;
    ImageView* m_animationImg = nullptr;
    Label* m_failureLabel = nullptr;

    // --- timers (outside the widget tree; see the class comment) ---
    std::unique_ptr<QObject> m_timeContext;
    std::unique_ptr<Timer> m_progressTimer;
    // Made with the top bar in awakeFromNib.
    std::unique_ptr<PlayerBarsVisibility> m_bars;

    bool m_backBtnSwitchOrientation = false;
    QList<QPixmap> m_loadAnimation;
    bool m_isLivefull = false;
    bool m_isXuJifull = false;
    bool m_isKeepPlay = false;
    bool m_failed = false;
    bool m_showingWaiting = false;  // the loading animation runs for a waiting live item

    // What countLivePlay counts: seconds played, and the player's time and the clock at the
    // tick before.
    double m_livePlayed = 0;
    std::optional<double> m_liveSeen;
    qint64 m_liveSeenAt = 0;

    double m_newSCREENW = 0;
    double m_newSCREENH = 0;

    QPoint m_pressPos;
    bool m_pressed = false;
};
