#include "NetWorkRequest.h"

#include "Json.h"
#include "RecordLimit.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/StrictUtf8.h"
#include "network/NetworkState.h"
#include "network/ReplySizeLimit.h"
#include "time/Timer.h"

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
#include <malloc.h>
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
// whole. Qt reports a status of 400 and above as an error of its own, of whichever kind it files
// that status under (content, protocol, server, even proxy for 407); a reply cut short, timed
// out or aborted shows as a network-level error or a protocol failure instead, and a body Qt
// could not inflate as a content error on a status below 400.
bool replyArrived(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const int e = reply->error();
    const bool transportFailure = (e > QNetworkReply::NoError && e <= QNetworkReply::UnknownNetworkError)
        || e == QNetworkReply::ProtocolFailure;
    const bool bodyFailure = e != QNetworkReply::NoError && status.toInt() < 400;
    return !transportFailure && !bodyFailure;
}

// Whether Qt gave up on the body of a reply whose status is a success: a compressed body that is
// not valid, or that inflated past the request's safety threshold (the reply limit) at the rate
// of a compression bomb. Qt's message tells neither apart.
bool bodyRefused(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() < 400 && reply->error() == QNetworkReply::UnknownContentError;
}

// The completion of the two operations of the generic client form.
auto deliveringAny(NetWorkAnyCallBack callBack)
{
    return [callBack = std::move(callBack)](const auto&, const QJsonValue& decoded) {
        if (callBack)
            callBack(decoded);
    };
}

// The media type of a Content-Type header: lower-case, parameters left out.
QByteArray mediaType(const QByteArray& contentType)
{
    return contentType.split(';').value(0).trimmed().toLower();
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

// The line for a request that got no usable reply: the address without its query, fragment or
// user name (they may carry parameters or codes) and the error. Qt's error text can quote the
// whole address; the shortened one takes its place. A warning, or a debug line for a request
// to an address already known to be out of reach.
void tellNoReply(const QUrl& target, const QString& error, bool warning)
{
    const QUrl shown = target.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    QString reason = error;
    for (const QString& full : {target.toString(), target.toString(QUrl::FullyEncoded)})
        reason.replace(full, shown.toString());
    if (warning)
        yWarn() << "No reply from" << shown.toString() << "-" << reason;
    else
        yLog() << "No reply from" << shown.toString() << "-" << reason;
}

QString originOfUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty() || url.host().isEmpty())
        return QString();
    const int port = url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(port);
}

} // namespace

struct NetWorkRequest::Finished
{
    Outcome outcome;
    Deliver deliver;
    QPointer<QObject> context;
    bool hasContext = false;
    QJsonValue decoded;
    bool decodedYet = false;
};

NetWorkRequest::NetWorkRequest(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    m_decoding.setMaxThreadCount(1);
}

NetWorkRequest* NetWorkRequest::shareNetWorkRequest()
{
    static NetWorkRequest* instance = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { instance = new NetWorkRequest(QCoreApplication::instance()); });
    return instance;
}

qint64 NetWorkRequest::replyBodyLimit()
{
    constexpr qint64 fallback = 8 * 1024 * 1024;
    bool ok = false;
    const qint64 limit = Settings::instance().value(QStringLiteral("MaxReplyBytes")).trimmed().toLongLong(&ok);
    return ok && limit > 0 ? limit : fallback;
}

QString NetWorkRequest::escapeUrlText(const QString& text)
{
    static const QByteArray kept = "!#$&'()*+,-./:;=?@_~";
    // toPercentEncoding keeps the unreserved set ("-._~" and alphanumerics) plus what it is told.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(kept));
}

bool NetWorkRequest::isFailedReply(const QJsonValue& result, const std::optional<NetWorkError>& error)
{
    return error.has_value() || !(result.isObject() || result.isArray());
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
        // The page puts 8 characters of its own before the list. After it, as a page written as
        // a script statement ends, white space and one ";" are taken; anything else is no list.
        // (JSON itself allows white space around the list.)
        QStringView rest = QStringView(*text).sliced(8);
        while (!rest.isEmpty() && QStringView(u" \t\r\n").contains(rest.back()))
            rest.chop(1);
        if (rest.endsWith(u';'))
            rest.chop(1);
        return Json::read(rest.toUtf8());
    }
    }
    return QJsonValue(QJsonValue::Undefined);
}

void NetWorkRequest::fail(QObject* context, NetWorkError error, Decode decode, Deliver deliver)
{
    Outcome outcome;
    outcome.error = std::move(error);
    // Queued on the context, so it is dropped with it; never called before the sender returns.
    QObject* target = context ? context : this;
    QMetaObject::invokeMethod(
        target,
        [outcome, decode = std::move(decode), deliver = std::move(deliver)] { deliver(outcome, decode(outcome)); },
        Qt::QueuedConnection);
}

void NetWorkRequest::send(const QString& url, const QByteArray& method, const QByteArray& body,
                          const QByteArray& contentType, QObject* context, Decode decode, Deliver deliver)
{
    const QUrl target(url, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != u"http" && scheme != u"https") || target.host().isEmpty()) {
        fail(context, {QNetworkReply::ProtocolUnknownError, QStringLiteral("unsupported address")},
             std::move(decode), std::move(deliver));
        return;
    }

    const qint64 limit = replyBodyLimit();
    QNetworkRequest request(target);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt inflates what it is given before the body is seen here: past the limit, a body that
    // inflates like a compression bomb is refused while it inflates, not after.
    request.setDecompressedSafetyCheckThreshold(limit);

    QNetworkReply* reply = method == "GET" ? m_manager->get(request) : m_manager->post(request, body);

    // Why the client itself ended the request, if it did.
    enum class Cut { No, TimedOut, PastDeadline, TooLarge, BodyRefused };
    auto cut = std::make_shared<Cut>(Cut::No);

    // The idle timeout runs on the program's clock and restarts whenever data moves.
    auto* timeout = new Timer(reply);
    auto arm = [timeout, reply, cut] {
        timeout->start(TimeoutMs, false, [reply, cut] {
            *cut = Cut::TimedOut;
            reply->abort();
        });
    };
    arm();
    // The deadline does not move: a peer that sends a byte now and then cannot hold a request
    // open for ever.
    const qint64 deadlineMs = requestDeadlineMs();
    auto* deadline = new Timer(reply);
    deadline->start(deadlineMs, false, [reply, cut] {
        *cut = Cut::PastDeadline;
        reply->abort();
    });
    // Qt reports progress at most every 100 ms; each piece of the body that comes is told at once.
    connect(reply, &QNetworkReply::readyRead, timeout, arm);
    connect(reply, &QNetworkReply::downloadProgress, timeout, arm);
    connect(reply, &QNetworkReply::uploadProgress, timeout, arm);

    // A body past the limit is not taken in: neither one announced as longer nor one that grows
    // longer as it comes (compressed bodies are counted as they decompress).
    ReplySizeLimit::watch(reply, limit, [reply, cut] {
        if (*cut == Cut::No) {
            *cut = Cut::TooLarge;
            reply->abort();
        }
    });

    auto finished = std::make_shared<Finished>();
    finished->deliver = std::move(deliver);
    finished->context = context;
    finished->hasContext = context != nullptr;
    auto ended = std::make_shared<bool>(false);
    const auto complete = [this, target, reply, timeout, deadline, deadlineMs, cut, finished, limit, ended,
                           decode = std::move(decode)] {
                if (std::exchange(*ended, true))
                    return;
                timeout->stop();
                deadline->stop();
                Outcome& outcome = finished->outcome;
                if (*cut == Cut::TimedOut) {
                    outcome.error = NetWorkError{QNetworkReply::TimeoutError, QStringLiteral("timed out")};
                } else if (*cut == Cut::PastDeadline) {
                    outcome.error = NetWorkError{QNetworkReply::TimeoutError,
                                                 QStringLiteral("timed out: no whole reply within %1 seconds")
                                                     .arg(deadlineMs / 1000)};
                } else if (*cut == Cut::TooLarge) {
                    outcome.error = NetWorkError{QNetworkReply::OperationCanceledError,
                                                 QStringLiteral("reply longer than %1 bytes").arg(limit)};
                } else if (*cut == Cut::BodyRefused) {
                    outcome.error = NetWorkError{
                        QNetworkReply::UnknownContentError,
                        QStringLiteral("compressed reply refused: not valid, or longer than %1 bytes once inflated")
                            .arg(limit)};
                } else if (replyArrived(reply)) {
                    outcome.data = reply->readAll();
                    outcome.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
                } else {
                    const auto code = reply->error() == QNetworkReply::NoError
                        ? QNetworkReply::UnknownNetworkError : reply->error();
                    outcome.error = NetWorkError{code, reply->errorString()};
                }
                noteReachability(target, outcome, *cut == Cut::TooLarge || *cut == Cut::BodyRefused);
                reply->deleteLater();
                m_finished.push_back(finished);

                if (!outcome.data || outcome.data->size() < OffThreadDecodeBytes) {
                    finished->decoded = decode(outcome);
                    finished->decodedYet = true;
                    deliverInOrder();
                    return;
                }
                // The worker holds only the outcome and the decoding, never the completion, so
                // nothing of the caller's is copied or destroyed off the main thread. The decoded
                // value is handed over in a call of its own, which keeps no copy once it has run.
                std::weak_ptr<Finished> waiting = finished;
                m_decoding.start([this, waiting, decode, outcome = outcome]() mutable {
                    QJsonValue decoded = decode(outcome);
                    // What reading a long body took here (the whole tree of a cut list) is free
                    // by now.
                    if (outcome.data->size() >= TrimAfterBytes) {
                        outcome = {};
                        returnFreedMemory();
                    }
                    QMetaObject::invokeMethod(
                        this,
                        [this, waiting, decoded = std::move(decoded)]() mutable {
                            if (const auto entry = waiting.lock()) {
                                entry->decoded = std::exchange(decoded, QJsonValue());
                                entry->decodedYet = true;
                            }
                            deliverInOrder();
                        },
                        Qt::QueuedConnection);
                });
    };
    connect(reply, &QNetworkReply::finished, this, complete);
    // A body Qt gives up on ends the request at once: the rest of it would be of no use. It ends
    // here rather than by abort(), which would report a second error; deleting the reply stops
    // the transfer.
    connect(reply, &QNetworkReply::errorOccurred, this, [reply, cut, complete] {
        if (*cut != Cut::No || !bodyRefused(reply))
            return;
        *cut = Cut::BodyRefused;
        complete();
    });
}

QString NetWorkRequest::originOf(const QString& url)
{
    return originOfUrl(QUrl(url));
}

bool NetWorkRequest::isOutOfReach(const QString& url) const
{
    return m_outOfReach.contains(originOf(url));
}

void NetWorkRequest::noteReachability(const QUrl& target, const Outcome& outcome, bool refused)
{
    const QString origin = originOfUrl(target);
    // A reply refused (past the limit, or a body that cannot be inflated) is a fault of that
    // reply, told each time; its address did answer.
    if (refused)
        tellNoReply(target, outcome.error->message, true);
    if (!outcome.error || refused) {
        if (m_outOfReach.remove(origin)) {
            yLog() << origin << "answers again";
            emit addressAnswers(origin);
        }
        return;
    }
    // One warning per outage of an address: the first request that gets no reply says so.
    const bool first = !m_outOfReach.contains(origin);
    m_outOfReach.insert(origin);
    tellNoReply(target, outcome.error->message, first);
}

void NetWorkRequest::deliverInOrder()
{
    bool large = false;
    while (!m_finished.empty() && m_finished.front()->decodedYet) {
        const std::shared_ptr<Finished> next = std::move(m_finished.front());
        m_finished.pop_front();
        large = large || (next->outcome.data && next->outcome.data->size() >= TrimAfterBytes);
        if (next->hasContext && !next->context)
            continue;
        next->deliver(next->outcome, next->decoded);
    }
    // A long body and what its completion read of it are freed here, once the completion is done:
    // given back on the next turn, when nothing of the delivery holds them any more.
    if (large && !m_trimQueued) {
        m_trimQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_trimQueued = false;
            returnFreedMemory();
        }, Qt::QueuedConnection);
    }
}

void NetWorkRequest::returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

NetWorkRequest::Decode NetWorkRequest::decodingAs(ReplyKind kind, const std::optional<ListCut>& cut)
{
    return [kind, cut](const Outcome& o) {
        const QJsonValue decoded = decodeReply(kind, o.data);
        // The whole tree goes with this call, on the thread that read it.
        return cut ? RecordLimit::withListCut(decoded, cut->key, cut->most) : decoded;
    };
}

NetWorkRequest::Deliver NetWorkRequest::deliveringTo(NetWorkCallBack callBack)
{
    return [callBack = std::move(callBack)](const Outcome& o, const QJsonValue& decoded) {
        if (callBack)
            callBack(decoded, o.error);
    };
}

void NetWorkRequest::postNetWordByApiUrl(const QString& url, const QString& desParamStr,
                                         QObject* context, NetWorkCallBack callBack, const std::optional<ListCut>& cut)
{
    send(url, "POST", escapeUrlText(desParamStr).toUtf8(), "application/x-www-form-urlencoded", context,
         decodingAs(ReplyKind::Json, cut), deliveringTo(std::move(callBack)));
}

void NetWorkRequest::postDataByApiUrl(const QString& url, const QByteArray& data,
                                      const QByteArray& contentType, QObject* context,
                                      NetWorkCallBack callBack, const std::optional<ListCut>& cut)
{
    send(url, "POST", data, contentType, context, decodingAs(ReplyKind::Json, cut),
         deliveringTo(std::move(callBack)));
}

void NetWorkRequest::postNetWordByApiUrlWithCallBackStr(const QString& url, const QString& desParamStr,
                                                        QObject* context, NetWorkTextCallBack callBack)
{
    // The text travels as a JSON text value; undefined stands for "no text".
    auto decode = [](const Outcome& o) {
        // An error page is not a reply text.
        if (!o.data || !isSuccess(o.httpStatus))
            return QJsonValue(QJsonValue::Undefined);
        const auto text = strictUtf8(*o.data);
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Undefined);
    };
    auto deliver = [callBack = std::move(callBack)](const Outcome& o, const QJsonValue& decoded) {
        if (!callBack)
            return;
        const auto text = decoded.isString() ? std::optional<QString>(decoded.toString()) : std::nullopt;
        callBack(text, mediaType(o.contentType));
    };
    send(url, "POST", escapeUrlText(desParamStr).toUtf8(), "application/x-www-form-urlencoded", context,
         std::move(decode), std::move(deliver));
}

void NetWorkRequest::postJsonNetWordByApiUrl(const QString& url, const QJsonObject& desParamJson,
                                             QObject* context, NetWorkCallBack callBack)
{
    send(url, "POST", QJsonDocument(desParamJson).toJson(QJsonDocument::Indented), "application/json", context,
         decodingAs(ReplyKind::Json), deliveringTo(std::move(callBack)));
}

void NetWorkRequest::postJsonNetWordByApiUrl(const QString& url, QObject* context, NetWorkCallBack callBack)
{
    send(url, "POST", QByteArray(), "application/json", context, decodingAs(ReplyKind::Json),
         deliveringTo(std::move(callBack)));
}

void NetWorkRequest::GetNetWordByApiUrl(const QString& url, const std::optional<QString>& requestType,
                                        QObject* context, NetWorkCallBack callBack)
{
    const bool live = requestType && *requestType == u"live";
    const ReplyKind kind = live ? ReplyKind::Live
        : (requestType && *requestType == u"ifo") ? ReplyKind::Ifo : ReplyKind::Json;
    send(live ? url : escapeUrlText(url), "GET", QByteArray(), QByteArray(), context, decodingAs(kind),
         deliveringTo(std::move(callBack)));
}

void NetWorkRequest::postAFNetWordByApiUrl(const QString& url, const QJsonObject& requestParams,
                                           QObject* context, NetWorkAnyCallBack callBack)
{
    auto decode = [](const Outcome& o) {
        if (!o.data || !isSuccess(o.httpStatus))
            return QJsonValue(failedResult());
        return Json::read(*o.data);
    };
    send(url, "POST", formEncode(requestParams), "application/x-www-form-urlencoded; charset=utf-8", context,
         std::move(decode), deliveringAny(std::move(callBack)));
}

void NetWorkRequest::getAFNNetWordByApiUrl(const QString& url, QObject* context, NetWorkAnyCallBack callBack)
{
    auto decode = [](const Outcome& o) {
        const QByteArray type = mediaType(o.contentType);
        const bool jsonType = type == "application/json" || type == "text/json" || type == "text/javascript";
        if (!o.data || !isSuccess(o.httpStatus) || !jsonType)
            return QJsonValue(failedResult());
        if (o.data->trimmed().isEmpty())
            return QJsonValue(QJsonValue::Undefined);
        const QJsonValue result = Json::read(*o.data);
        return result.isUndefined() ? QJsonValue(failedResult()) : result;
    };
    send(url, "POST", QByteArray(), "application/x-www-form-urlencoded", context, std::move(decode),
         deliveringAny(std::move(callBack)));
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
