#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSize>
#include <QWindow>

// The geometries the window manager gives the program's windows, as they arrive. On X a window
// that asks for a geometry takes it at once as its own in Qt, and Qt delivers no event when the
// window manager's answer is that same geometry; the answer shows only here. Where the display is
// not X there is nothing to watch: instance() is null.
class WindowManagerAnswers : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Installed on the application the first time it is asked for.
    static WindowManagerAnswers* instance();

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

signals:
    // The window manager gave window, or told it again, a size of pixels.
    void answered(WId window, QSize pixels);

private:
    WindowManagerAnswers() = default;
};
