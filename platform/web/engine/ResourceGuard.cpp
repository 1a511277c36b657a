/*
 * Cancels each request of the page when the page has no client or the client does not accept the
 * request's address.
 */
#include "web/engine/ResourceGuard.h"

#include "web/WebEngineInterface.h"
#include "web/engine/EnginePage.h"

ResourceGuard::ResourceGuard(EnginePage* page, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_page(page)
{
}

ResourceGuard::~ResourceGuard() = default;

void ResourceGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    WebPageClient* client = m_page->client();
    if (!client || !client->acceptResource(info.requestUrl()))
        info.block(true);
}
