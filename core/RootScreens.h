#pragma once

#include <functional>

class ViewController;

// How the launch makes the two screens it can install as the window's root: the phone home screen
// (`YROiPhoneRootVC`) for a logged-in user and the login screen (`YROiPhoneNewLoginVC`) otherwise.
// Both live in folders above this one, so the program fills these makers in before the launch
// runs (and tests fill them with stand-ins). A maker that is not set gives a blank screen.
class RootScreens
{
public:
    using Maker = std::function<ViewController*()>;

    static Maker& homeScreenMaker();
    static Maker& loginScreenMaker();

    // A new home screen / login screen (never null).
    static ViewController* makeHomeScreen();
    static ViewController* makeLoginScreen();
};
