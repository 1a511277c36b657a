/*
 * Fills the root and account screen makers with this program's home, login and personal-centre
 * screens; main calls it after creating the application object, before the delegate starts.
 */
#include "ProgramScreens.h"

#include "AccountScreens.h"
#include "RootScreens.h"
#include "YROiPhoneMineVC.h"
#include "YROiPhoneNewLoginVC.h"
#include "YROiPhoneRootVC.h"

void ProgramScreens::install()
{
    RootScreens::homeScreenMaker() = [] { return new YROiPhoneRootVC; };
    RootScreens::loginScreenMaker() = [] { return new YROiPhoneNewLoginVC; };
    AccountScreens::personalCentreMaker() = [] { return new YROiPhoneMineVC; };
}
