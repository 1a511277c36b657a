#pragma once

// The account record in the user defaults (keys in AccountKeys), as a whole.
class AccountRecord
{
public:
    // The user is logged out: the login flag is cleared and the user's id, number, profile and
    // invitation code go. The avatar path stays.
    static void clearLogin();
};
