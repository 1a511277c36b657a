/*
 * Builds the enciphered request body in stages. paramText() joins escaped pairs. body() enciphers
 * that text and adds clear fields. wireBody() escapes the whole envelope once more and appends
 * form fields. send() or post() then hands the bytes to the shared NetWorkRequest. Each stage
 * passes on a refusal as an empty optional, so nothing is posted when enciphering fails.
 */
#include "RequestEnvelope.h"

#include "TripleDES.h"

#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>

namespace {

QString escapePairText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Each of the three characters is rewritten on its own, so a literal "%3B" becomes "%253B" and
    // cannot be read back as a semicolon.
    for (QChar c : text) {
        if (c == u'%')
            out += QLatin1String("%25");
        else if (c == u';')
            out += QLatin1String("%3B");
        else if (c == u'=')
            out += QLatin1String("%3D");
        else
            out += c;
    }
    return out;
}

} // namespace

QString RequestEnvelope::paramText(const Fields& pairs)
{
    QString text;
    for (const auto& [name, value] : pairs) {
        // The separator goes only between pairs; an empty list gives empty text.
        if (!text.isEmpty())
            text += u';';
        text += escapePairText(name);
        text += u'=';
        text += escapePairText(value);
    }
    return text;
}

std::optional<QString> RequestEnvelope::body(const QString& paramText, const Fields& clearFields)
{
    const auto code = TripleDES::encryptUseDES(paramText, TripleDES::DesKey());
    if (!code)
        return std::nullopt;
    // The Base64 code can contain "+", "/" and "=", which encodeString escapes so they survive
    // form decoding.
    QString text = QStringLiteral("platform=ios&code=") + TripleDES::encodeString(*code);
    for (const auto& [name, value] : clearFields)
        text += u'&' + TripleDES::encodeString(name) + u'=' + TripleDES::encodeString(value);
    return text;
}

std::optional<QByteArray> RequestEnvelope::wireBody(const QString& paramText, const Fields& clearFields,
                                                   const Fields& formFields)
{
    const auto envelope = body(paramText, clearFields);
    if (!envelope)
        return std::nullopt;
    // Form fields are appended after this escape, so they are escaped once, unlike the code and
    // the clear fields.
    QString wire = NetWorkRequest::escapeUrlText(*envelope);
    for (const auto& [name, value] : formFields)
        wire += u'&' + TripleDES::encodeString(name) + u'=' + TripleDES::encodeString(value);
    return wire.toUtf8();
}

bool RequestEnvelope::send(const QString& url, const QString& paramText, QObject* context, NetWorkCallBack callBack,
                           const Fields& clearFields, const Fields& formFields,
                           const std::optional<NetWorkRequest::ListCut>& cut)
{
    const auto wire = wireBody(paramText, clearFields, formFields);
    if (!wire)
        return false;
    NetWorkRequest::shareNetWorkRequest()->postDataByApiUrl(url, *wire, QByteArrayLiteral("application/x-www-form-urlencoded"),
                                                            context, std::move(callBack), cut);
    return true;
}

void RequestEnvelope::post(const QString& url, const QString& paramText, QObject* context,
                           NetWorkCallBack callBack, const Fields& clearFields,
                           const std::optional<NetWorkRequest::ListCut>& cut)
{
    // send() takes its own copy of callBack, leaving this one free to answer on failure.
    if (send(url, paramText, context, callBack, clearFields, {}, cut))
        return;
    // Refused: a broken code is never posted. The caller still hears back, once.
    QObject* target = context ? context : NetWorkRequest::shareNetWorkRequest();
    // Queued, so the caller never hears back from inside post(); the call runs on target's thread
    // on a later turn of its event loop.
    QMetaObject::invokeMethod(target, [callBack = std::move(callBack)] {
        if (callBack)
            callBack(QJsonObject(), NetWorkError{QNetworkReply::ProtocolInvalidOperationError,
                                                 QStringLiteral("parameter text too long to encipher")});
    }, Qt::QueuedConnection);
}
