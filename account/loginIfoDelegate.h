#pragma once

// A presenter of the login screen that wants to hear of a login. The login screen keeps it (not
// owned) and never calls it.
class loginIfoDelegate
{
public:
    virtual ~loginIfoDelegate() = default;
    virtual void loginIfo() = 0;
};
