/*
 * Keeps one process-wide handler that openURL tries before the desktop opener, once it has
 * rejected addresses without a scheme.
 */
#include "network/UrlOpener.h"

#include <QDesktopServices>

namespace {
UrlOpener::Handler& currentHandler()
{
    static UrlOpener::Handler handler;
    return handler;
}
}

bool UrlOpener::openURL(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty())
        return false;
    // An empty std::function tests false, so the desktop opener takes over.
    if (const Handler& handler = currentHandler())
        return handler(url);
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setHandler(Handler handler)
{
    currentHandler() = std::move(handler);
}
