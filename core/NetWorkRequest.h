#pragma once

#include "NetWorkError.h"
#include "network/RequestDeadline.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Completion of the JSON-reply requests: the decoded reply (an object or array; an empty object
// when no reply arrived; undefined when the reply is not JSON; the text of a "live" GET) and the
// error (set only when no reply arrived).
using NetWorkCallBack = std::function<void(const QJsonValue& result, const std::optional<NetWorkError>& error)>;
// Completion of the text POST: the reply text, absent when no reply arrived, the reply was not a
// success (HTTP status outside 2xx) or its bytes are not UTF-8; and the reply's media type as the
// peer labelled it, lower-case without parameters ("text/plain"; empty when it named none).
using NetWorkTextCallBack = std::function<void(const std::optional<QString>& text, const QByteArray& mediaType)>;
// Completion of the two requests of the generic HTTP client form.
using NetWorkAnyCallBack = std::function<void(const QJsonValue& result)>;

// The one object that sends the program's HTTP requests. Every request runs asynchronously with
// a 60-second idle timeout on the program's clock (restarted whenever data moves) and an overall
// deadline on the same clock (requestDeadlineMs(), however the data trickles in); its
// completion is called exactly once, on the main thread, in the order replies arrive, unless the
// context given with it (the calling screen) has been destroyed by then, in which case it is
// dropped. A request is not cancelled with its context: it still reaches the peer. Only http and
// https addresses are requested; any other address completes as "no reply", and so does a reply
// whose body grows past replyBodyLimit(). HTTP status codes are not inspected by the JSON kinds:
// any reply that arrived whole is decoded, whatever its status. Large bodies are decoded on a
// worker thread, which changes neither the order nor the thread of the completions.
//
// An address (its scheme, host and port: originOf) that gets no reply is out of reach until a
// request to it gets one: the first request of such an outage writes a warning naming the
// address and the error, the others only a debug line, and the first reply after it is told
// (addressAnswers), so that screens can ask again for what they could not get.
class NetWorkRequest : public QObject
{
    Q_OBJECT
public:
    static NetWorkRequest* shareNetWorkRequest();

    // What a completion keeps of a long list in a reply object: the list under key cut to its
    // first `most` elements (RecordLimit::withListCut) as the reply is decoded, so that the tree
    // of a whole long list never reaches the completion, and is freed (its memory given back to
    // the system) on the thread that read it.
    struct ListCut
    {
        QString key;
        qsizetype most = 0;
    };

    // Form POST of desParamStr (escaped once more, see escapeUrlText) with a JSON reply, its list
    // cut as asked.
    void postNetWordByApiUrl(const QString& url, const QString& desParamStr, QObject* context,
                             NetWorkCallBack callBack, const std::optional<ListCut>& cut = std::nullopt);
    // Form POST with the reply handed back as text.
    void postNetWordByApiUrlWithCallBackStr(const QString& url, const QString& desParamStr,
                                            QObject* context, NetWorkTextCallBack callBack);
    // POST of data as it stands, under the given content type, with a JSON reply (uploads, and
    // form bodies built whole by the caller), its list cut as asked.
    void postDataByApiUrl(const QString& url, const QByteArray& data, const QByteArray& contentType,
                          QObject* context, NetWorkCallBack callBack,
                          const std::optional<ListCut>& cut = std::nullopt);
    // POST of desParamJson, pretty-printed, as application/json, with a JSON reply.
    void postJsonNetWordByApiUrl(const QString& url, const QJsonObject& desParamJson,
                                 QObject* context, NetWorkCallBack callBack);
    // The same with an empty body.
    void postJsonNetWordByApiUrl(const QString& url, QObject* context, NetWorkCallBack callBack);
    // GET. requestType "live": the address is used as given and the reply is handed over as text.
    // "ifo": the reply text less its first 8 characters (and a ";" that ends it), read as JSON.
    // Anything else (or none): the address is escaped first and the reply read as JSON.
    void GetNetWordByApiUrl(const QString& url, const std::optional<QString>& requestType,
                            QObject* context, NetWorkCallBack callBack);
    // Form POST of requestParams (form-encoded, values escaped) through the generic client form:
    // the reply read as JSON on success (a 2xx reply), {"status": "failed"} otherwise.
    void postAFNetWordByApiUrl(const QString& url, const QJsonObject& requestParams, QObject* context,
                               NetWorkAnyCallBack callBack);
    // POST with no parameters: the reply read as JSON when it is a 2xx reply of a JSON content
    // type that parses, {"status": "failed"} otherwise.
    void getAFNNetWordByApiUrl(const QString& url, QObject* context, NetWorkAnyCallBack callBack);

    // Whether a JSON-reply request failed, as its completion sees it: no reply came (error set:
    // the peer is down, the connection broke off, the time ran out) or what came is no JSON
    // object or array (an error page). A reply that came whole as JSON has not failed, whatever
    // it holds.
    static bool isFailedReply(const QJsonValue& result, const std::optional<NetWorkError>& error);

    // Whether the network is up (from the platform's network state; never waits).
    static bool isHaveNetWork();
    // Whether the network is up and the device is on a local network (Wi-Fi or wired).
    static bool NetWorkIsOK();
    // Bytes in the GB 18030 code page as text; absent when they are not valid.
    std::optional<QString> gb2312toUtf8(const QByteArray& data) const;
    // The UTF-8 bytes of a text.
    QByteArray stringToData(const QString& text) const;

    // How a reply is decoded.
    enum class ReplyKind { Json, Live, Ifo };
    // The decoding of one reply: data is the body, absent when no reply arrived. Json: the
    // object or array, undefined when not JSON, an empty object with no reply. Live: the body as
    // text, undefined when not UTF-8, the empty text with no reply. Ifo: the text less its first
    // 8 characters read as JSON (after the JSON, white space and one ";" may end the text),
    // undefined when shorter or not UTF-8, an empty object with no reply.
    static QJsonValue decodeReply(ReplyKind kind, const std::optional<QByteArray>& data);
    // The escaping applied to form bodies and GET addresses: letters, digits and
    // "!#$&'()*+,-./:;=?@_~" stay, everything else (the percent sign, blanks, quotes, brackets,
    // controls, non-ASCII) becomes %XX of its UTF-8 bytes.
    static QString escapeUrlText(const QString& text);

    // The idle timeout of every request.
    static constexpr qint64 TimeoutMs = 60000;
    // The most a request may take from its sending to the end of its reply, in milliseconds
    // (RequestDeadline: the setting "RequestDeadlineSeconds", DefaultDeadlineSeconds when unset
    // or not a positive number). A request still running then is cut off and completes as "no
    // reply" (a timeout).
    static qint64 requestDeadlineMs() { return RequestDeadline::milliseconds(); }
    static constexpr qint64 DefaultDeadlineSeconds = RequestDeadline::defaultSeconds;
    // The largest reply body taken, in bytes: the setting "MaxReplyBytes", 8 MiB when unset or
    // not a positive number. A reply that announces a longer body, or delivers one (after
    // decompression), is cut off and completes as no reply.
    static qint64 replyBodyLimit();
    // Bodies of this size and above are decoded on a worker thread.
    static constexpr qsizetype OffThreadDecodeBytes = 32 * 1024;
    // Bodies of this size and above are read into trees of many times their size: once such a
    // tree is freed, the memory it took is given back to the system.
    static constexpr qsizetype TrimAfterBytes = 1024 * 1024;
    // Requests whose reply has come (or failed to) and whose completion has not been called yet:
    // still being decoded, or waiting for the completion of a reply that came before.
    qsizetype pendingCompletions() const { return qsizetype(m_finished.size()); }
    // The one worker thread that decodes long bodies, in the order their replies came.
    QThreadPool* decodingPool() { return &m_decoding; }

    // The scheme, host and port of an address ("http://127.0.0.1:8090"); the empty text for an
    // address that is not one.
    static QString originOf(const QString& url);
    // Whether requests to the address's origin get no reply now (an outage of it).
    bool isOutOfReach(const QString& url) const;

signals:
    // A request to origin got a reply after requests to it had got none: the outage is over.
    void addressAnswers(const QString& origin);

private:
    explicit NetWorkRequest(QObject* parent);

    struct Outcome
    {
        std::optional<QByteArray> data;  // body when a reply arrived
        int httpStatus = 0;
        QByteArray contentType;
        std::optional<NetWorkError> error;  // set when no reply arrived
    };
    // Turns an outcome into the value its completion takes; touches nothing else, so it may run
    // on a worker thread.
    using Decode = std::function<QJsonValue(const Outcome&)>;
    // Calls the completion with the outcome and its decoded value, on the main thread.
    using Deliver = std::function<void(const Outcome&, const QJsonValue&)>;
    struct Finished;
    // decodeReply of the body for kind (its list cut when asked), and the completion of the
    // JSON-reply operations.
    static Decode decodingAs(ReplyKind kind, const std::optional<ListCut>& cut = std::nullopt);
    static Deliver deliveringTo(NetWorkCallBack callBack);

    void send(const QString& url, const QByteArray& method, const QByteArray& body,
              const QByteArray& contentType, QObject* context, Decode decode, Deliver deliver);
    // Delivers a "no reply" outcome on a later turn of the event loop.
    void fail(QObject* context, NetWorkError error, Decode decode, Deliver deliver);
    // Delivers the finished requests at the front of the queue whose decoding is done.
    void deliverInOrder();
    // Gives the heaps' free pages back to the system (every thread's heap).
    static void returnFreedMemory();
    // Notes the outcome of a request to target: the one warning of an outage, and its end. refused:
    // a reply came, but was refused (too long, or a body that could not be inflated).
    void noteReachability(const QUrl& target, const Outcome& outcome, bool refused);

    QNetworkAccessManager* m_manager;
    // Origins whose latest request got no reply.
    QSet<QString> m_outOfReach;
    // Requests whose reply has come (or failed to), in that order, until they are delivered.
    std::deque<std::shared_ptr<Finished>> m_finished;
    // Decodes long bodies off the main thread, one at a time: each decoded tree is handed over
    // (and cut to what its screen keeps) before the next is built, so a burst of huge replies
    // never holds several whole trees at once.
    QThreadPool m_decoding;
    // A return of the freed memory waits for the next turn of the event loop.
    bool m_trimQueued = false;
};
