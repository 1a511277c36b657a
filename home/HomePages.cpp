/*
 * Opens the search screen, the live entrance's event page and the special-offer pages from a given
 * screen. Each opener does nothing when that screen is null, and the two web pages get their
 * address before they are presented.
 */
#include "HomePages.h"

#include "HTMLWebVC.h"
#include "TehuiWebViewVC.h"
#include "YROiPhoneSearchVC.h"
#include "window/ViewController.h"

void HomePages::openSearch(ViewController* from)
{
    if (from)
        from->presentViewController(new YROiPhoneSearchVC, true);
}

void HomePages::openEventNotice(ViewController* from, const QString& address)
{
    if (!from)
        return;
    auto* page = new HTMLWebVC;
    page->setUrlString(address);
    from->presentViewController(page, false);
}

void HomePages::openSpecialOffer(ViewController* from, const QString& address)
{
    if (!from)
        return;
    auto* page = new TehuiWebViewVC;
    page->setUrlString(address);
    from->presentViewController(page, false);
}
