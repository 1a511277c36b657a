#include "AccountRequest.h"

#include "AppConfig.h"
#include "Json.h"
#include "UserDefaults.h"

QString AccountRequest::url(const QString& path)
{
    return AppConfig::apiBaseUrl() + path;
}

bool AccountRequest::post(const QString& path, const RequestEnvelope::Fields& params, QObject* context,
                          NetWorkCallBack callBack, const RequestEnvelope::Fields& clearFields)
{
    return post(path, RequestEnvelope::paramText(params), context, std::move(callBack), clearFields);
}

bool AccountRequest::post(const QString& path, const QString& paramText, QObject* context, NetWorkCallBack callBack,
                          const RequestEnvelope::Fields& clearFields)
{
    const auto body = RequestEnvelope::body(paramText, clearFields);
    if (!body)
        return false;
    NetWorkRequest::shareNetWorkRequest()->postNetWordByApiUrl(url(path), *body, context, std::move(callBack));
    return true;
}

bool AccountRequest::succeeded(const QJsonValue& reply)
{
    return Json::count(reply) > 0 && Json::intValue(reply, QStringLiteral("status")) == 0;
}

std::optional<QString> AccountRequest::message(const QJsonValue& reply)
{
    const auto text = Json::text(reply, QStringLiteral("message"));
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

QString AccountRequest::logLine(const QString& label, const QJsonValue& reply)
{
    if (reply.isUndefined())
        return label + QStringLiteral("not JSON");
    if (Json::count(reply) == 0)
        return label + QStringLiteral("no reply");
    const auto status = Json::text(reply, QStringLiteral("status"));
    return label + QStringLiteral("status ") + status.value_or(QStringLiteral("absent"));
}

QString AccountRequest::storedText(const QString& key)
{
    return UserDefaults::standard().string(key).value_or(QString());
}
