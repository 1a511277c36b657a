#include "HomePages.h"

#include "ViewController.h"

void HomePages::openSearch(ViewController* from)
{
    Q_UNUSED(from);
}

void HomePages::openEventNotice(ViewController* from, const QString& address)
{
    Q_UNUSED(from);
    Q_UNUSED(address);
}

void HomePages::openSpecialOffer(ViewController* from, const QString& address)
{
    Q_UNUSED(from);
    Q_UNUSED(address);
}
