#pragma once

// The user defaults a web page leaves after every finished load: no web cache model
// ("WebKitCacheModelPreferenceKey" 0), no disk image cache and no offline application cache
// ("WebKitDiskImageCacheEnabled", "WebKitOfflineWebApplicationCacheEnabled" NO).
class WebCacheDefaults
{
public:
    static void write();
};
