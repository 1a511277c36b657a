#pragma once

#include "NetWorkRequest.h"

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

    // Builds the body and posts it to url with NetWorkRequest::postNetWordByApiUrl (the reply's
    // list cut as asked). When the body cannot be built nothing is sent: callBack is called once,
    // on a later turn, with an empty object and an error.
    static void post(const QString& url, const QString& paramText, QObject* context,
                     NetWorkCallBack callBack, const Fields& clearFields = {},
                     const std::optional<NetWorkRequest::ListCut>& cut = std::nullopt);
};
