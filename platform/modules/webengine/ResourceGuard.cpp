/*
 * Blocks each resource request of a page unless the page's client accepts its URL; a page without
 * a client loads nothing.
 */
#include "ResourceGuard.h"

#include "EnginePage.h"
#include "WebEngineInterface.h"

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
