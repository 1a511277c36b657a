#include "window/WindowManagerAnswers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xproto.h>

WindowManagerAnswers* WindowManagerAnswers::instance()
{
    // One per application: it ends with it.
    static QPointer<WindowManagerAnswers> answers;
    if (!answers) {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        // The offscreen platform may speak X too, but has no window manager.
        if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        answers = new WindowManagerAnswers;
        answers->setParent(app);
        app->installNativeEventFilter(answers);
    }
    return answers;
}

bool WindowManagerAnswers::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Sent by the window manager (the top bit set) or by the server for a change it made.
    if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
        if (configure->event == configure->window)
            emit answered(WId(configure->window), QSize(configure->width, configure->height));
    }
    return false;
}
