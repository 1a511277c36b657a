/*
 * Hands out the personal centre through a maker the program sets, falling back to a plain
 * ViewController when the maker is unset or returns null.
 */
#include "AccountScreens.h"

#include "window/ViewController.h"

AccountScreens::Maker& AccountScreens::personalCentreMaker()
{
    static Maker maker;
    return maker;
}

ViewController* AccountScreens::makePersonalCentre()
{
    const Maker& maker = personalCentreMaker();
    ViewController* screen = maker ? maker() : nullptr;
    return screen ? screen : new ViewController;
}
