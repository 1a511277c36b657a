#pragma once

#include <functional>

class ViewController;

// The screens of the personal centre live in the folder above this one; the program fills this
// maker in (and tests fill it with stand-ins). A maker that is not set gives a blank screen.
class AccountScreens
{
public:
    using Maker = std::function<ViewController*()>;

    static Maker& personalCentreMaker();
    // A new personal centre (`YROiPhoneMineVC`), never null.
    static ViewController* makePersonalCentre();
};
