/*
 * Default bodies: every navigation is accepted, and starts, finishes and failures are ignored.
 */
#include "web/WebViewDelegate.h"

bool WebViewDelegate::shouldStartLoadWithRequest(WebView*, const WebRequest&, WebNavigationType)
{
    return true;
}

void WebViewDelegate::webViewDidStartLoad(WebView*) {}

void WebViewDelegate::webViewDidFinishLoad(WebView*) {}

void WebViewDelegate::didFailLoadWithError(WebView*, const WebError&) {}
