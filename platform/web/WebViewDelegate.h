#pragma once

#include <QUrl>

class WebView;
struct WebError;

// How a navigation came about, as a web view's delegate is told.
enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// A navigation a web view asks its delegate about.
struct WebRequest
{
    QUrl url;
    // The page itself, not one of its frames.
    bool mainFrame = true;
};

// Hears what a web view does. Every method has a default body.
class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;

    // Asked before the web view (or one of its frames) goes to an address it is allowed to show,
    // the program's own loads included; answering false leaves the page as it is. Default: true.
    virtual bool shouldStartLoadWithRequest(WebView* webView, const WebRequest& request,
                                            WebNavigationType navigationType);
    // A load of the page started, finished, or failed (stopped ones included, as Cancelled).
    virtual void webViewDidStartLoad(WebView* webView);
    virtual void webViewDidFinishLoad(WebView* webView);
    virtual void didFailLoadWithError(WebView* webView, const WebError& error);
};
