#pragma once

#include <QUrl>

#include <functional>

// Opens an address outside the program (the desktop's browser or the application registered for
// its scheme). Tests swap the handler to see what would have been opened.
class UrlOpener
{
public:
    using Handler = std::function<bool(const QUrl& url)>;

    // Hands url to the handler; true when it was accepted. An invalid or empty address is refused
    // without reaching the handler.
    static bool openURL(const QUrl& url);
    // Replaces the handler; an empty handler returns to the desktop's own opener.
    static void setHandler(Handler handler);
};
