#pragma once

#include "NetWorkRequest.h"
#include "RequestEnvelope.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// The requests of the account screens to the video back end: the parameter text is enciphered
// into the usual envelope and posted to the base address plus the service path. A parameter text
// the cipher cannot take is not sent at all; the caller tells the user.
class AccountRequest
{
public:
    // The base address of the back end followed by path ("/userLogin").
    static QString url(const QString& path);

    // Posts the envelope of params (and the clear and form fields, see RequestEnvelope::wireBody)
    // to path. False, with nothing sent and callBack never called, when the parameter text cannot
    // be enciphered.
    static bool post(const QString& path, const RequestEnvelope::Fields& params, QObject* context,
                     NetWorkCallBack callBack, const RequestEnvelope::Fields& clearFields = {});
    // The same with a parameter text made by the caller.
    static bool post(const QString& path, const QString& paramText, QObject* context, NetWorkCallBack callBack,
                     const RequestEnvelope::Fields& clearFields = {},
                     const RequestEnvelope::Fields& formFields = {});

    // Asks the back end to send an SMS code of type ("01" login, "00" registration, "02" password
    // reset) to mobile. success hears a reply that succeeded; failure hears what to tell the user
    // otherwise (at once when the request cannot be built). Only the reply's status is logged.
    static void sendMessage(const QString& mobile, const QString& type, QObject* context,
                            std::function<void(const QJsonValue& reply)> success,
                            std::function<void(const QString& why)> failure);
    // What is wrong with a typed number a code is asked for: "请输入手机号" when there is none,
    // "手机号错误" when it is no mobile number; nothing when it will do.
    static std::optional<QString> numberProblem(const QString& number);

    // A reply with entries whose status reads 0.
    static bool succeeded(const QJsonValue& reply);
    // The reply's message when it is a text that is not empty.
    static std::optional<QString> message(const QJsonValue& reply);
    // What the debug log says about a reply: its status only, never its fields (they may carry
    // codes, ids and personal data).
    static QString logLine(const QString& label, const QJsonValue& reply);

    // A user-defaults value as text, the empty text when absent.
    static QString storedText(const QString& key);

    // Told when a typed value made the request too long to encipher.
    static QString tooLongMessage() { return QStringLiteral("输入内容过长，请修改后重试"); }
};
