#include "NetWorkRequest.h"

#include "Json.h"
#include "NetworkState.h"
#include "StrictUtf8.h"
#include "Timer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <iconv.h>
#include <mutex>

namespace {

bool isSuccess(int httpStatus)
{
    return httpStatus >= 200 && httpStatus < 300;
}

QJsonObject failedResult()
{
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("failed")}};
}

// A reply arrived when the peer answered with an HTTP status, whatever it was, and the body came
// whole. Transport and protocol failures (refused, cut short, timed out) are "no reply".
bool replyArrived(const QNetworkReply* reply)
{
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const int e = reply->error();
    return e == QNetworkReply::NoError
        || (e >= QNetworkReply::ContentAccessDenied && e < QNetworkReply::ProtocolUnknownError)
        || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

// Form encoding of the generic client form: keys in order, both sides escaped but for the
// unreserved characters and "/" and "?".
QByteArray formEncode(const QJsonObject& params)
{
    QStringList keys = params.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray body;
    for (const QString& key : keys) {
        if (!body.isEmpty())
            body += '&';
        body += key.toUtf8().toPercentEncoding("/?");
        body += '=';
        body += Json::string(params.value(key)).toUtf8().toPercentEncoding("/?");
    }
    return body;
}

} // namespace

NetWorkRequest::NetWorkRequest(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

NetWorkRequest* NetWorkRequest::shareNetWorkRequest()
{
    static NetWorkRequest* instance = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { instance = new NetWorkRequest(QCoreApplication::instance()); });
    return instance;
}

QString NetWorkRequest::escapeUrlText(const QString& text)
{
    static const QByteArray kept = "!#$&'()*+,-./:;=?@_~";
    // toPercentEncoding keeps the unreserved set ("-._~" and alphanumerics) plus what it is told.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(kept));
}

QJsonValue NetWorkRequest::decodeReply(ReplyKind kind, const std::optional<QByteArray>& data)
{
    switch (kind) {
    case ReplyKind::Json:
        if (!data)
            return QJsonObject();
        return Json::read(*data);
    case ReplyKind::Live: {
        if (!data)
            return QString();
        const auto text = strictUtf8(*data);
        if (!text)
            return QJsonValue(QJsonValue::Undefined);
        return *text;
    }
    case ReplyKind::Ifo: {
        if (!data)
            return QJsonObject();
        const auto text = strictUtf8(*data);
        if (!text || text->size() < 8)
            return QJsonValue(QJsonValue::Undefined);
        return Json::read(text->mid(8).toUtf8());
    }
    }
    return QJsonValue(QJsonValue::Undefined);
}

void NetWorkRequest::fail(QObject* context, NetWorkError error, Done done)
{
    Outcome outcome;
    outcome.error = std::move(error);
    // Queued on the context, so it is dropped with it; never called before the sender returns.
    QObject* target = context ? context : this;
    QMetaObject::invokeMethod(target, [outcome, done = std::move(done)] { done(outcome); },
                              Qt::QueuedConnection);
}

void NetWorkRequest::send(const QString& url, const QByteArray& method, const QByteArray& body,
                          const QByteArray& contentType, QObject* context, Done done)
{
    const QUrl target(url, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != u"http" && scheme != u"https") || target.host().isEmpty()) {
        fail(context, {QNetworkReply::ProtocolUnknownError, QStringLiteral("unsupported address")},
             std::move(done));
        return;
    }

    QNetworkRequest request(target);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply* reply = method == "GET" ? m_manager->get(request) : m_manager->post(request, body);

    // The idle timeout runs on the program's clock and restarts whenever data moves.
    auto* timeout = new Timer(reply);
    auto timedOut = std::make_shared<bool>(false);
    auto arm = [timeout, reply, timedOut] {
        timeout->start(TimeoutMs, false, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
    };
    arm();
    connect(reply, &QNetworkReply::downloadProgress, timeout, arm);
    connect(reply, &QNetworkReply::uploadProgress, timeout, arm);

    const QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    connect(reply, &QNetworkReply::finished, this,
            [reply, timeout, timedOut, guard, hasContext, done = std::move(done)] {
                timeout->stop();
                Outcome outcome;
                if (replyArrived(reply)) {
                    outcome.data = reply->readAll();
                    outcome.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
                } else if (*timedOut) {
                    outcome.error = NetWorkError{QNetworkReply::TimeoutError, QStringLiteral("timed out")};
                } else {
                    const auto code = reply->error() == QNetworkReply::NoError
                        ? QNetworkReply::UnknownNetworkError : reply->error();
                    outcome.error = NetWorkError{code, reply->errorString()};
                }
                reply->deleteLater();
                if (hasContext && !guard)
                    return;
                done(outcome);
            });
}

void NetWorkRequest::postNetWordByApiUrl(const QString& url, const QString& desParamStr,
                                         QObject* context, NetWorkCallBack callBack)
{
    send(url, "POST", escapeUrlText(desParamStr).toUtf8(), "application/x-www-form-urlencoded",
         context, [callBack = std::move(callBack)](const Outcome& o) {
             if (callBack)
                 callBack(decodeReply(ReplyKind::Json, o.data), o.error);
         });
}

void NetWorkRequest::postDataByApiUrl(const QString& url, const QByteArray& data,
                                      const QByteArray& contentType, QObject* context,
                                      NetWorkCallBack callBack)
{
    send(url, "POST", data, contentType, context, [callBack = std::move(callBack)](const Outcome& o) {
        if (callBack)
            callBack(decodeReply(ReplyKind::Json, o.data), o.error);
    });
}

void NetWorkRequest::postNetWordByApiUrlWithCallBackStr(const QString& url, const QString& desParamStr,
                                                        QObject* context, NetWorkTextCallBack callBack)
{
    send(url, "POST", escapeUrlText(desParamStr).toUtf8(), "application/x-www-form-urlencoded",
         context, [callBack = std::move(callBack)](const Outcome& o) {
             if (!callBack)
                 return;
             // An error page is not a reply text.
             if (!o.data || !isSuccess(o.httpStatus))
                 callBack(std::nullopt);
             else
                 callBack(strictUtf8(*o.data));
         });
}

void NetWorkRequest::postJsonNetWordByApiUrl(const QString& url, const QJsonObject& desParamJson,
                                             QObject* context, NetWorkCallBack callBack)
{
    send(url, "POST", QJsonDocument(desParamJson).toJson(QJsonDocument::Indented), "application/json",
         context, [callBack = std::move(callBack)](const Outcome& o) {
             if (callBack)
                 callBack(decodeReply(ReplyKind::Json, o.data), o.error);
         });
}

void NetWorkRequest::postJsonNetWordByApiUrl(const QString& url, QObject* context, NetWorkCallBack callBack)
{
    send(url, "POST", QByteArray(), "application/json", context,
         [callBack = std::move(callBack)](const Outcome& o) {
             if (callBack)
                 callBack(decodeReply(ReplyKind::Json, o.data), o.error);
         });
}

void NetWorkRequest::GetNetWordByApiUrl(const QString& url, const std::optional<QString>& requestType,
                                        QObject* context, NetWorkCallBack callBack)
{
    const bool live = requestType && *requestType == u"live";
    const ReplyKind kind = live ? ReplyKind::Live
        : (requestType && *requestType == u"ifo") ? ReplyKind::Ifo : ReplyKind::Json;
    send(live ? url : escapeUrlText(url), "GET", QByteArray(), QByteArray(), context,
         [kind, callBack = std::move(callBack)](const Outcome& o) {
             if (callBack)
                 callBack(decodeReply(kind, o.data), o.error);
         });
}

void NetWorkRequest::postAFNetWordByApiUrl(const QString& url, const QJsonObject& requestParams,
                                           QObject* context, NetWorkAnyCallBack callBack)
{
    send(url, "POST", formEncode(requestParams), "application/x-www-form-urlencoded; charset=utf-8",
         context, [callBack = std::move(callBack)](const Outcome& o) {
             if (!callBack)
                 return;
             if (!o.data || !isSuccess(o.httpStatus))
                 callBack(failedResult());
             else
                 callBack(Json::read(*o.data));
         });
}

void NetWorkRequest::getAFNNetWordByApiUrl(const QString& url, QObject* context, NetWorkAnyCallBack callBack)
{
    send(url, "POST", QByteArray(), "application/x-www-form-urlencoded", context,
         [callBack = std::move(callBack)](const Outcome& o) {
             if (!callBack)
                 return;
             const QByteArray type = o.contentType.split(';').value(0).trimmed().toLower();
             const bool jsonType = type == "application/json" || type == "text/json" || type == "text/javascript";
             if (!o.data || !isSuccess(o.httpStatus) || !jsonType) {
                 callBack(failedResult());
                 return;
             }
             if (o.data->trimmed().isEmpty()) {
                 callBack(QJsonValue(QJsonValue::Undefined));
                 return;
             }
             const QJsonValue result = Json::read(*o.data);
             callBack(result.isUndefined() ? QJsonValue(failedResult()) : result);
         });
}

bool NetWorkRequest::isHaveNetWork()
{
    return NetworkState::current().isConnected();
}

bool NetWorkRequest::NetWorkIsOK()
{
    const NetworkState::Status status = NetworkState::current();
    return status.isConnected()
        && (status.medium == NetworkState::Medium::Wifi || status.medium == NetworkState::Medium::Ethernet);
}

std::optional<QString> NetWorkRequest::gb2312toUtf8(const QByteArray& data) const
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1))
        return std::nullopt;
    QByteArray in = data;
    QByteArray out(data.size() * 4 + 4, Qt::Uninitialized);
    char* inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return strictUtf8(out);
}

QByteArray NetWorkRequest::stringToData(const QString& text) const
{
    return text.toUtf8();
}
