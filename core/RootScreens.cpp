/*
 * Keeps two settable screen factories in function-local statics that live for the whole program,
 * and makes screens from them.
 */
#include "RootScreens.h"

#include "window/ViewController.h"

RootScreens::Maker& RootScreens::homeScreenMaker()
{
    static Maker maker;
    return maker;
}

RootScreens::Maker& RootScreens::loginScreenMaker()
{
    static Maker maker;
    return maker;
}

namespace {
ViewController* make(const RootScreens::Maker& maker)
{
    // An empty maker, or one that returns null, gives a plain ViewController.
    ViewController* screen = maker ? maker() : nullptr;
    return screen ? screen : new ViewController;
}
}

ViewController* RootScreens::makeHomeScreen()
{
    return make(homeScreenMaker());
}

ViewController* RootScreens::makeLoginScreen()
{
    return make(loginScreenMaker());
}
