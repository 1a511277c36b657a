#include "AppConfig.h"

#include "Screen.h"
#include "Settings.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// The settings that hold an address, each with the address the program ships with (in the order
// of AddressKey).
enum class AddressKey
{
    ApiBaseUrl,
    ApiRootUrl,
    LivePortalUserUrl,
    LivePortalEpgUrl,
    LiveSourceUrl,
    StoreLookupUrl,
    StorePageUrl,
    SharePortalUrl,
    ShareLinkUrl,
    ShareCallbackUrl,
    PortalBaseUrl,
    RegionalPortalUrl,
};
struct AddressSetting
{
    const char* key;
    const char* fallback;
};
constexpr AddressSetting addressSettings[] = {
    {"ApiBaseUrl", "http://127.0.0.1:8090/yarrovideo/1.1.2"},
    {"ApiRootUrl", "http://127.0.0.1:8090/yarrovideo"},
    {"LivePortalUserUrl", "http://127.0.0.1:8080/UPORTAL"},
    {"LivePortalEpgUrl", "http://127.0.0.1:8080/EPGPORTAL"},
    {"LiveSourceUrl", "http://127.0.0.1"},
    {"StoreLookupUrl", "http://127.0.0.1/lookup?id=5839274016"},
    {"StorePageUrl", "https://127.0.0.1/us/app/id5839274016"},
    {"SharePortalUrl", "http://127.0.0.1/Index.action"},
    {"ShareLinkUrl", "http://127.0.0.1/shtml/index.jsp"},
    {"ShareCallbackUrl", "http://127.0.0.1/sina2/callback"},
    {"PortalBaseUrl", "http://127.0.0.1"},
    {"RegionalPortalUrl", "http://127.0.0.1:8081/"},
};

constexpr char desKeySetting[] = "DesKey";
constexpr char desKeyFallback[] = "k3vt9qzm";
constexpr char desIVSetting[] = "DesIV";
constexpr char desIVFallback[] = "3a9c51e706bd42f8";
constexpr char screenSizeSetting[] = "ScreenSize";

QString address(AddressKey which)
{
    const AddressSetting& setting = addressSettings[std::size_t(which)];
    return Settings::instance().value(QLatin1String(setting.key), QLatin1String(setting.fallback));
}

} // namespace

AppConfig::Check AppConfig::checkSettings()
{
    Check check;
    const Settings& settings = Settings::instance();
    if (desKey().size() != 8)
        check.errors << QStringLiteral("%1 must be 8 bytes, it is %2").arg(QLatin1String(desKeySetting)).arg(desKey().size());
    static const QRegularExpression hex16(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    if (!hex16.match(settings.value(desIVSetting, desIVFallback)).hasMatch())
        check.errors << QStringLiteral("%1 must be 16 hex digits").arg(QLatin1String(desIVSetting));
    for (const AddressSetting& setting : addressSettings) {
        const QString text = settings.value(QLatin1String(setting.key), QLatin1String(setting.fallback));
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
            check.errors << QStringLiteral("%1 must be an http or https address, not \"%2\"").arg(QLatin1String(setting.key), text);
    }
    // The screens are laid out for the four phone sizes only.
    const QString size = settings.value(screenSizeSetting);
    if (!size.isEmpty()) {
        const auto landscape = Screen::landscapeSizeOf(size);
        const QSizeF phones[] = {{480, 320}, {568, 320}, {667, 375}, {736, 414}};
        if (!landscape || std::find(std::begin(phones), std::end(phones), *landscape) == std::end(phones)) {
            check.warnings << QStringLiteral("%1 \"%2\" is none of 480x320, 568x320, 667x375 and 736x414: "
                                             "667x375 is used")
                                  .arg(QLatin1String(screenSizeSetting), size);
            Settings::instance().set(screenSizeSetting, QString());
        }
    }
    return check;
}

QString AppConfig::apiBaseUrl()
{
    return address(AddressKey::ApiBaseUrl);
}

QString AppConfig::apiRootUrl()
{
    return address(AddressKey::ApiRootUrl);
}

QByteArray AppConfig::desKey()
{
    return Settings::instance().value(desKeySetting, desKeyFallback).toUtf8();
}

QByteArray AppConfig::desIV()
{
    return QByteArray::fromHex(Settings::instance().value(desIVSetting, desIVFallback).toLatin1());
}

QString AppConfig::livePortalUserUrl()
{
    return address(AddressKey::LivePortalUserUrl);
}

QString AppConfig::livePortalEpgUrl()
{
    return address(AddressKey::LivePortalEpgUrl);
}

QString AppConfig::liveSourceUrl()
{
    return address(AddressKey::LiveSourceUrl);
}

QString AppConfig::appVersion()
{
    return Settings::instance().value("AppVersion", "1.1.2");
}

QString AppConfig::reachabilityHost()
{
    return Settings::instance().value("ReachabilityHost", "127.0.0.1");
}

QString AppConfig::storeLookupUrl()
{
    return address(AddressKey::StoreLookupUrl);
}

QString AppConfig::storePageUrl()
{
    return address(AddressKey::StorePageUrl);
}

QString AppConfig::sharePortalUrl()
{
    return address(AddressKey::SharePortalUrl);
}

QString AppConfig::shareLinkUrl()
{
    return address(AddressKey::ShareLinkUrl);
}

QString AppConfig::shareCallbackUrl()
{
    return address(AddressKey::ShareCallbackUrl);
}

QString AppConfig::shareAppKey()
{
    return Settings::instance().value("ShareAppKey", "e83a0c49b7f21d6e5c90a3b8");
}

QString AppConfig::weChatAppId()
{
    return Settings::instance().value("WeChatAppId", "wx5e1a7b9c04d2f36e");
}

QString AppConfig::weChatAppSecret()
{
    return Settings::instance().value("WeChatAppSecret", "7c5e91f2d04b8a63e1f7c29d5b0a84e3");
}

QString AppConfig::qqAppId()
{
    return Settings::instance().value("QQAppId", "3948170526");
}

QString AppConfig::qqAppKey()
{
    return Settings::instance().value("QQAppKey", "Hn4TzPq7LcW2mYdK");
}

QString AppConfig::weiboAppKey()
{
    return Settings::instance().value("WeiboAppKey", "5067312894");
}

QString AppConfig::weiboAppSecret()
{
    return Settings::instance().value("WeiboAppSecret", "d29e7f1c5a83b640e7c91d2f08ab53e6");
}

QString AppConfig::portalBaseUrl()
{
    return address(AddressKey::PortalBaseUrl);
}

QString AppConfig::regionalPortalUrl()
{
    return address(AddressKey::RegionalPortalUrl);
}
