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
