#include "PlayerBarsVisibility.h"

#include "base/Log.h"
#include "time/Animation.h"
#include "time/Clock.h"
#include "time/Timer.h"
#include "views/OpacityEffect.h"
#include "views/ViewTag.h"

#include <QGraphicsOpacityEffect>

namespace {

// The end-of-list mark, and what the one toggle it swallows leaves in its place.
constexpr int kEndOfListTag = 100;
constexpr int kClearedTag = 20;

// The bars lie over the picture: each new frame is drawn under them, and the bars' own pictures
// are blended onto it as they are, not drawn again, while nothing in them changes.
QGraphicsOpacityEffect* opacityEffect(QWidget* bar)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(bar->graphicsEffect());
    if (!effect) {
        effect = new OpacityEffect(bar);
        effect->setOpacity(1.0);
        bar->setGraphicsEffect(effect);
    }
    return effect;
}

} // namespace

PlayerBarsVisibility::PlayerBarsVisibility(QWidget* toolBar, QWidget* topBar, QWidget* endOfListMark)
    : m_bars{toolBar, topBar}
    , m_endOfListMark(endOfListMark)
    , m_timeContext(std::make_unique<QObject>())
{
}

PlayerBarsVisibility::~PlayerBarsVisibility()
{
    m_showTimer.reset();
    m_tapTimer.reset();
    m_timeContext.reset();
}

double PlayerBarsVisibility::alphaOf(const QWidget* bar)
{
    if (!bar)
        return 0;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(bar->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void PlayerBarsVisibility::setAlpha(QWidget* bar, double alpha)
{
    opacityEffect(bar)->setOpacity(alpha);
    // A bar that cannot be seen lets touches through to the view.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents, alpha <= 0.01);
}

void PlayerBarsVisibility::stopFade()
{
    if (m_barFade)
        m_barFade->stop();
}

void PlayerBarsVisibility::fadeBars(double alpha)
{
    stopFade();
    // A bar takes touches while it can be seen: one coming in at once, one going out until it
    // has gone (a touch on a control still drawn is the control's, not a tap on the picture).
    const bool appearing = alpha > 0.01;
    const QList<QPointer<QWidget>> bars = m_bars;
    QList<double> from;
    for (const auto& bar : bars) {
        from.append(alphaOf(bar));
        if (appearing)
            bar->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        else
            setAlpha(bar, from.last());
    }
    m_barFade = Animation::run(m_timeContext.get(), fadeMs, [bars, from, alpha, appearing](double t) {
        for (int i = 0; i < bars.size(); ++i) {
            if (!bars[i])
                continue;
            const double now = from[i] + (alpha - from[i]) * t;
            if (appearing)
                opacityEffect(bars[i])->setOpacity(now);
            else
                setAlpha(bars[i], now);
        }
    });
}

void PlayerBarsVisibility::showToolView()
{
    if (tag(m_endOfListMark) == kEndOfListTag) {
        removeShowTimer();
        setTag(m_endOfListMark, kClearedTag);
        return;
    }
    fadeBars(m_isShowToolView ? 0.0 : barAlpha);
    m_isShowToolView = !m_isShowToolView;
}

void PlayerBarsVisibility::tapAction()
{
    if (m_isShowToolView)
        removeTapTimer();
    else
        addTapTimer();
    showToolView();
}

void PlayerBarsVisibility::addTapTimer()
{
    if (m_tapTimer)
        return;
    m_tapTimerFrozen = false;
    m_tapTimer = std::make_unique<Timer>();
    m_tapTimer->start(6000, false, [this] { hiddenToolV(); });
}

void PlayerBarsVisibility::removeTapTimer()
{
    m_tapTimer.reset();
    m_tapTimerFrozen = false;
}

void PlayerBarsVisibility::hiddenToolV()
{
    fadeBars(0.0);
    m_isShowToolView = false;
    yLog() << "_tapTimer";
    removeTapTimer();
}

void PlayerBarsVisibility::stopTapTimer(bool freeze)
{
    if (!m_tapTimer)
        return;
    if (freeze) {
        m_tapTimer->stop();
        m_tapTimerFrozen = true;
    } else {
        m_tapTimerFrozen = false;
        m_tapTimer->fire();
    }
}

void PlayerBarsVisibility::addShowTimer()
{
    if (m_showTimer)
        return;
    m_showTimer = std::make_unique<Timer>();
    m_showTimer->start(1000, true, [this] { updateShowTime(); });
}

void PlayerBarsVisibility::updateShowTime()
{
    yTick() << "updateShowTime";
    m_showToolTime += 1;
    if (m_showToolTime > 2) {
        tapAction();
        removeShowTimer();
        m_showToolTime = 0;
    }
}

void PlayerBarsVisibility::removeShowTimer()
{
    m_showTimer.reset();
}

void PlayerBarsVisibility::hidden()
{
    stopFade();
    for (const auto& bar : m_bars)
        setAlpha(bar, 0);
}

void PlayerBarsVisibility::standAfterEndOfList()
{
    setTag(m_endOfListMark, kEndOfListTag);
    stopFade();
    for (const auto& bar : m_bars)
        setAlpha(bar, barAlpha);
    removeShowTimer();
}

void PlayerBarsVisibility::pointerMoved()
{
    if (!m_isShowToolView) {
        tapAction();
        m_pointerShowedAt = Clock::current().now();
    } else if (m_tapTimer && !m_tapTimerFrozen) {
        removeTapTimer();
        addTapTimer();
    }
}

void PlayerBarsVisibility::clickAction()
{
    // A click that comes with the pointer (the bars it brought still fading in) is the click that
    // showed them, and does not put them away again.
    if (m_pointerShowedAt && m_isShowToolView && Clock::current().now() - *m_pointerShowedAt < fadeMs)
        return;
    tapAction();
}
