#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Animation;
class Timer;

// When the player's two bars (the bottom tool bar and the top bar) are seen: the one-second fade
// that toggles them, the 6 s auto-hide that a tap starts (which a pause or a host's overlay holds
// back), the show timer that toggles them on its third tick after play, the one toggle swallowed
// after the end of the episode list, and the bars the pointer brings up.
//
// The bars are the player's; this only sets how they are drawn and whether they take touches. Its
// timers and fades are kept outside the widget tree, so moving the bars with the player into a
// full-screen container and back does not stop them; they stop when this is destroyed.
class PlayerBarsVisibility
{
public:
    // endOfListMark is the control whose tag carries the end-of-list mark (hosts and tests read
    // it there).
    PlayerBarsVisibility(QWidget* toolBar, QWidget* topBar, QWidget* endOfListMark);
    ~PlayerBarsVisibility();

    // The opacity of a bar as now drawn, and setting it without a fade. A bar that cannot be seen
    // (0.01 or less) lets touches through to what lies under it; the bars fade in taking touches
    // from the start, and fade out taking them until they have gone.
    static double alphaOf(const QWidget* bar);
    static void setAlpha(QWidget* bar, double alpha);

    static constexpr double barAlpha = 0.8;
    static constexpr qint64 fadeMs = 1000;

    // Toggles the bars, fading them in to barAlpha or out to 0, unless the end-of-list mark is
    // set: that toggle is swallowed (the show timer stops) and the mark cleared.
    void showToolView();
    // A tap on the picture: the auto-hide starts with bars coming in and stops with bars going.
    void tapAction();
    void addTapTimer();
    void removeTapTimer();
    void hiddenToolV();
    // true holds a pending auto-hide back; false lets it happen now. Nothing without one.
    void stopTapTimer(bool freeze);
    void addShowTimer();
    void updateShowTime();
    void removeShowTimer();
    // Both bars to 0 at once.
    void hidden();
    // The end of the list: the bars stand at barAlpha at once, the show timer stops and the next
    // toggle is swallowed, so they stay.
    void standAfterEndOfList();

    // The pointer moved over the picture without a button: hidden bars come as with a tap, shown
    // ones stay up for the whole auto-hide delay from this move (unless it is held back).
    void pointerMoved();
    // A click on the picture: a tap, unless it comes with the pointer that brought the bars up
    // (they still fade in), which leaves them up.
    void clickAction();

    bool isShowToolView() const { return m_isShowToolView; }
    double showToolTime() const { return m_showToolTime; }
    Timer* tapTimer() const { return m_tapTimer.get(); }
    Timer* showTimer() const { return m_showTimer.get(); }
    bool isTapTimerFrozen() const { return m_tapTimerFrozen; }

private:
    void fadeBars(double alpha);
    void stopFade();

    QList<QPointer<QWidget>> m_bars;
    QPointer<QWidget> m_endOfListMark;

    std::unique_ptr<QObject> m_timeContext;
    std::unique_ptr<Timer> m_showTimer;
    std::unique_ptr<Timer> m_tapTimer;
    bool m_tapTimerFrozen = false;
    QPointer<Animation> m_barFade;

    bool m_isShowToolView = false;
    double m_showToolTime = 0;
    // When the pointer moving over the picture last brought the bars up.
    std::optional<qint64> m_pointerShowedAt;
};
