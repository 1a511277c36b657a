#include "views/OnScreenKeyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>

OnScreenKeyboard::OnScreenKeyboard()
    : QObject(QCoreApplication::instance())
{
    if (QInputMethod* method = QGuiApplication::inputMethod())
        connect(method, &QInputMethod::visibleChanged, this, &OnScreenKeyboard::update);
    update();
}

OnScreenKeyboard& OnScreenKeyboard::shared()
{
    // Belongs to the application, which takes it along when it ends.
    static QPointer<OnScreenKeyboard> keyboard;
    if (!keyboard)
        keyboard = new OnScreenKeyboard;
    return *keyboard;
}

bool OnScreenKeyboard::isShown() const
{
    return m_shown;
}

void OnScreenKeyboard::setStated(std::optional<bool> shown)
{
    m_stated = shown;
    update();
}

void OnScreenKeyboard::update()
{
    bool shown = false;
    if (m_stated) {
        shown = *m_stated;
    } else if (QInputMethod* method = QGuiApplication::inputMethod()) {
        // The input panel's own word: a hardware keyboard's input method shows none. Its
        // rectangle may be unknown (a floating panel), so being visible is what counts.
        shown = method->isVisible();
    }
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged(shown);
}
