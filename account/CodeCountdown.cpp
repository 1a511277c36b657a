/*
 * Drives a get-code button through a countdown. start sets the count and starts the Timer at
 * one-second steps, each tick lowers the count and rewrites the button, and the last tick calls
 * stop and then the expiry callback. The button is held through a QPointer, so ticks keep counting
 * even after it is gone.
 */
#include "CodeCountdown.h"

#include "HyperlinksButton.h"
#include "time/Timer.h"

CodeCountdown::CodeCountdown(HyperlinksButton* button, Look look, QObject* parent)
    : QObject(parent)
    , m_button(button)
    , m_look(look)
{
}

CodeCountdown::~CodeCountdown() = default;

void CodeCountdown::start(unsigned seconds)
{
    m_count = seconds;
    if (!m_timer)
        m_timer = new Timer(this);
    m_timer->start(1000, true, [this] { tick(); });
}

bool CodeCountdown::isRunning() const
{
    return m_timer && m_timer->isActive();
}

void CodeCountdown::tick()
{
    // The last second (and any count that has nothing left to take) ends the countdown.
    if (m_count <= 1) {
        // Worked example: start(60) makes ticks show 59 down to 1, and the 60th tick ends here
        // with the count at 0.
        m_count = 0;
        stop();
        if (m_expiry)
            m_expiry();
        return;
    }
    --m_count;
    if (!m_button)
        return;
    m_button->setEnabled(false);
    m_button->setTitle(QStringLiteral("还有%1秒").arg(m_count));
    // A Selected-look button carries its counting colours per state, so only its selection flips;
    // the others get the grey title directly. Both get the grey underline.
    if (m_look == Look::Selected)
        m_button->setSelected(true);
    else
        m_button->setTitleColor(countingColor());
    m_button->setLineColor(countingColor());
}

void CodeCountdown::stop()
{
    if (m_timer)
        m_timer->stop();
    if (!m_button)
        return;
    m_button->setEnabled(true);
    m_button->setTitle(idleTitle());
    if (m_look == Look::Selected)
        m_button->setSelected(false);
    else
        m_button->setTitleColor(idleColor());
    m_button->setLineColor(idleColor());
}
