#pragma once

// The screens the launch and the screens below the top open by name: the home screen, the login
// screen and the personal centre. Lower folders only declare the makers (RootScreens,
// AccountScreens); the program fills them in here, before the first screen is made.
class ProgramScreens
{
public:
    static void install();
};
