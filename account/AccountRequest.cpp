/*
 * Builds and sends the account requests. Each path is joined to the configured base address, and
 * the parameters are turned into text and handed, with any clear and form fields, to
 * RequestEnvelope::send, whose false result means nothing went out. Replies are read through the
 * Json helpers: succeeded, message and logLine interpret the status and message entries.
 * sendMessage combines these to route an SMS-code reply to either its success or its failure
 * callback, and numberProblem checks a typed number before any request is made.
 */
#include "AccountRequest.h"

#include "AppConfig.h"
#include "Json.h"
#include "base/Log.h"
#include "mobileNum__judge.h"
#include "storage/UserDefaults.h"

QString AccountRequest::url(const QString& path)
{
    return AppConfig::apiBaseUrl() + path;
}

bool AccountRequest::post(const QString& path, const RequestEnvelope::Fields& params, QObject* context,
                          NetWorkCallBack callBack, const RequestEnvelope::Fields& clearFields)
{
    // RequestEnvelope::paramText turns the field list into one text, so both overloads end in the
    // same send path and give the same false result.
    return post(path, RequestEnvelope::paramText(params), context, std::move(callBack), clearFields);
}

bool AccountRequest::post(const QString& path, const QString& paramText, QObject* context, NetWorkCallBack callBack,
                          const RequestEnvelope::Fields& clearFields, const RequestEnvelope::Fields& formFields)
{
    return RequestEnvelope::send(url(path), paramText, context, std::move(callBack), clearFields, formFields);
}

bool AccountRequest::succeeded(const QJsonValue& reply)
{
    // An empty reply is refused before its status is read, so a reply with no entries never counts
    // as success, whatever intValue yields for a missing key.
    return Json::count(reply) > 0 && Json::intValue(reply, QStringLiteral("status")) == 0;
}

std::optional<QString> AccountRequest::message(const QJsonValue& reply)
{
    const auto text = Json::text(reply, QStringLiteral("message"));
    // An empty message is treated like an absent one, so callers fall back to their own text, as
    // sendMessage does with its default failure text.
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

QString AccountRequest::logLine(const QString& label, const QJsonValue& reply)
{
    // Checked in this order: first an undefined value (a reply that did not parse), then an empty
    // one, and only then the status; a reply with entries but no status gives label + "status
    // absent".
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

void AccountRequest::sendMessage(const QString& mobile, const QString& type, QObject* context,
                                 std::function<void(const QJsonValue&)> success,
                                 std::function<void(const QString&)> failure)
{
    // The callback's second argument is ignored; the reply alone decides between success and
    // failure.
    const bool sent = post(
        QStringLiteral("/sendMessage"), {{"mobile", mobile}, {"type", type}, {"itemName", "yarro"}}, context,
        [success, failure](const QJsonValue& reply, const auto&) {
            yLog() << logLine(QStringLiteral("----获取验证码："), reply);
            if (succeeded(reply))
                success(reply);
            else
                failure(message(reply).value_or(QStringLiteral("获取验证码失败")));
        });
    // When nothing was sent, the reply callback above never runs, so failure is called here,
    // before sendMessage returns.
    if (!sent)
        failure(tooLongMessage());
}

std::optional<QString> AccountRequest::numberProblem(const QString& number)
{
    // The empty case comes first, so an empty number gets the prompt rather than the
    // invalid-number text.
    if (number.isEmpty())
        return QStringLiteral("请输入手机号");
    if (!mobileNum__judge::validateMobile(number))
        return QStringLiteral("手机号错误");
    return std::nullopt;
}
