/*
 * Logs the user out by rewriting the shared account record in the standard user defaults, one key
 * at a time.
 */
#include "AccountRecord.h"

#include "AccountKeys.h"
#include "storage/UserDefaults.h"

void AccountRecord::clearLogin()
{
    UserDefaults& d = UserDefaults::standard();
    d.setBool(AccountKeys::YarroisLogin, false);
    d.remove(AccountKeys::userId);
    d.remove(AccountKeys::phoneNo);
    d.remove(AccountKeys::userInfo);
    if (d.contains(AccountKeys::keepCode))
        d.remove(AccountKeys::keepCode);
}
