#pragma once

#include <QString>

class ViewController;

// The pages the home screens open that are built by their own screens: the search screen, the
// event page of the live entrance and the special-offer pages. Each opener is the one place
// that knows the page's class.
class HomePages
{
public:
    // The search screen, animated.
    static void openSearch(ViewController* from);
    // The event page of the live entrance (landscape web page), without animation.
    static void openEventNotice(ViewController* from, const QString& address);
    // A special-offer web page (portrait), without animation.
    static void openSpecialOffer(ViewController* from, const QString& address);
};
