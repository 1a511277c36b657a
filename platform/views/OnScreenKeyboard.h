#pragma once

#include <QObject>

#include <optional>

// The on-screen keyboard of the input method: whether one is shown over the window now (a
// touch screen's virtual keyboard). A desktop typed on with a real keyboard shows none, and the
// input method says so. Tests state the keyboard shown or hidden by hand.
class OnScreenKeyboard : public QObject
{
    Q_OBJECT
public:
    static OnScreenKeyboard& shared();

    bool isShown() const;
    // Stands in for the input method (true shown, false hidden); nullopt hands back to it.
    void setStated(std::optional<bool> shown);

signals:
    void shownChanged(bool shown);

private:
    OnScreenKeyboard();
    void update();

    std::optional<bool> m_stated;
    bool m_shown = false;
};
