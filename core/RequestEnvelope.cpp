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
    QString text = QStringLiteral("platform=ios&code=") + TripleDES::encodeString(*code);
    for (const auto& [name, value] : clearFields)
        text += u'&' + TripleDES::encodeString(name) + u'=' + TripleDES::encodeString(value);
    return text;
}

void RequestEnvelope::post(const QString& url, const QString& paramText, QObject* context,
                           NetWorkCallBack callBack, const Fields& clearFields,
                           const std::optional<NetWorkRequest::ListCut>& cut)
{
    NetWorkRequest* client = NetWorkRequest::shareNetWorkRequest();
    const auto envelope = body(paramText, clearFields);
    if (envelope) {
        client->postNetWordByApiUrl(url, *envelope, context, std::move(callBack), cut);
        return;
    }
    // Refused: a broken code is never posted. The caller still hears back, once.
    QObject* target = context ? context : client;
    QMetaObject::invokeMethod(target, [callBack = std::move(callBack)] {
        if (callBack)
            callBack(QJsonObject(), NetWorkError{QNetworkReply::ProtocolInvalidOperationError,
                                                 QStringLiteral("parameter text too long to encipher")});
    }, Qt::QueuedConnection);
}
