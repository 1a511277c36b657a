#include "AppConfig.h"

#include "Settings.h"

QString AppConfig::apiBaseUrl()
{
    return Settings::instance().value("ApiBaseUrl", "http://127.0.0.1:8090/yarrovideo/1.1.2");
}

QString AppConfig::apiRootUrl()
{
    return Settings::instance().value("ApiRootUrl", "http://127.0.0.1:8090/yarrovideo");
}

QByteArray AppConfig::desKey()
{
    return Settings::instance().value("DesKey", "k3vt9qzm").toUtf8();
}

QByteArray AppConfig::desIV()
{
    return QByteArray::fromHex(Settings::instance().value("DesIV", "3a9c51e706bd42f8").toLatin1());
}

QString AppConfig::livePortalUserUrl()
{
    return Settings::instance().value("LivePortalUserUrl", "http://127.0.0.1:8080/UPORTAL");
}

QString AppConfig::livePortalEpgUrl()
{
    return Settings::instance().value("LivePortalEpgUrl", "http://127.0.0.1:8080/EPGPORTAL");
}

QString AppConfig::liveSourceUrl()
{
    return Settings::instance().value("LiveSourceUrl", "http://127.0.0.1");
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
    return Settings::instance().value("StoreLookupUrl", "http://127.0.0.1/lookup?id=5839274016");
}

QString AppConfig::storePageUrl()
{
    return Settings::instance().value("StorePageUrl", "https://127.0.0.1/us/app/id5839274016");
}

QString AppConfig::sharePortalUrl()
{
    return Settings::instance().value("SharePortalUrl", "http://127.0.0.1/Index.action");
}

QString AppConfig::shareLinkUrl()
{
    return Settings::instance().value("ShareLinkUrl", "http://127.0.0.1/shtml/index.jsp");
}

QString AppConfig::shareCallbackUrl()
{
    return Settings::instance().value("ShareCallbackUrl", "http://127.0.0.1/sina2/callback");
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
    return Settings::instance().value("PortalBaseUrl", "http://127.0.0.1");
}

QString AppConfig::regionalPortalUrl()
{
    return Settings::instance().value("RegionalPortalUrl", "http://127.0.0.1:8081/");
}

QString AppConfig::portalDomainUrl()
{
    return Settings::instance().value("PortalDomainUrl", "http://localhost");
}

QString AppConfig::gameCallbackUrl()
{
    return Settings::instance().value("GameCallbackUrl", "http://yarro-app.invalid");
}
