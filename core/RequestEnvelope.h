#pragma once

#include "NetWorkRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The body of every enciphered request to the video back end: "platform=ios&code=<code>", where
// the code is the parameter text enciphered with TripleDES under DesKey, in Base64, escaped with
// TripleDES::encodeString. Built here and nowhere else.
class RequestEnvelope
{
public:
    using Fields = QList<std::pair<QString, QString>>;

    // "name=value;name=value". The characters that would add or change a pair (";", "=" and the
    // escape sign "%") are escaped in names and values (%3B, %3D, %25); nothing else changes.
    static QString paramText(const Fields& pairs);

    // The envelope of paramText, followed by "&name=value" for each clear field, its value escaped
    // with TripleDES::encodeString. Absent when the parameter text cannot be enciphered (1,024
    // UTF-8 bytes or more).
    static std::optional<QString> body(const QString& paramText, const Fields& clearFields = {});

    // The bytes that go on the wire: body() escaped once more, as the service client escapes
    // every form body (NetWorkRequest::escapeUrlText), so that a clear field reaches a back end
    // that decodes the form once still escaped once; then "&name=value" for each form field,
    // escaped once (TripleDES::encodeString), so that such a back end reads its value exactly as
    // given, and no character of it ("&", "=", "+", "%" ...) can add or change a field. Absent
    // when the parameter text cannot be enciphered.
    static std::optional<QByteArray> wireBody(const QString& paramText, const Fields& clearFields = {},
                                              const Fields& formFields = {});

    // Posts wireBody() to url as a form with a JSON reply (its list cut as asked, see
    // NetWorkRequest::ListCut). False, with nothing sent and callBack never called, when the body
    // cannot be built.
    static bool send(const QString& url, const QString& paramText, QObject* context, NetWorkCallBack callBack,
                     const Fields& clearFields = {}, const Fields& formFields = {},
                     const std::optional<NetWorkRequest::ListCut>& cut = std::nullopt);

    // The same, but when the body cannot be built callBack is called once, on a later turn, with
    // an empty object and an error.
    static void post(const QString& url, const QString& paramText, QObject* context,
                     NetWorkCallBack callBack, const Fields& clearFields = {},
                     const std::optional<NetWorkRequest::ListCut>& cut = std::nullopt);
};
