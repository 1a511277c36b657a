#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class HyperlinksButton;
class Timer;

// The countdown of a get-code button: once a second the button reads "还有N秒" with the seconds
// left, inert and greyed, until the time is up or the countdown is stopped; then it is a live
// "获取验证码" link again. The login screen marks the counting button selected (its title colours
// are set per state); the other form screens recolour its title instead. The timer runs on the
// program's clock and belongs to the screen.
class CodeCountdown : public QObject
{
    Q_OBJECT
public:
    enum class Look { Selected, Recoloured };

    CodeCountdown(HyperlinksButton* button, Look look, QObject* parent);
    ~CodeCountdown() override;

    static QColor idleColor() { return QColor(21, 149, 233); }
    static QColor countingColor() { return QColor(140, 137, 159); }
    static QString idleTitle() { return QStringLiteral("获取验证码"); }

    // Starts counting down from seconds (the button keeps its title for the first second).
    void start(unsigned seconds);
    // Ends the countdown (when one runs) and restores the idle button.
    void stop();
    bool isRunning() const;
    // Seconds left.
    unsigned count() const { return m_count; }

    // Runs when the time is up, after the button is restored.
    void setExpiry(std::function<void()> expiry) { m_expiry = std::move(expiry); }

    // One second has passed.
    void tick();

private:
    QPointer<HyperlinksButton> m_button;
    Look m_look;
    Timer* m_timer = nullptr;
    unsigned m_count = 0;
    std::function<void()> m_expiry;
};
