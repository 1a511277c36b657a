/*
 * Writes three web-cache preferences into the standard user defaults, then calls synchronize.
 */
#include "WebCacheDefaults.h"

#include "storage/UserDefaults.h"

void WebCacheDefaults::write()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setInteger("WebKitCacheModelPreferenceKey", 0);
    defaults.setBool("WebKitDiskImageCacheEnabled", false);
    defaults.setBool("WebKitOfflineWebApplicationCacheEnabled", false);
    defaults.synchronize();
}
