/*
 * Mirrors the back end's reading of an enciphered form: field() parses the raw body as a query and
 * fully decodes one value. decipher() passes the code field through TripleDES::decodeString and
 * then decrypts it with TripleDES::DesKey(), giving nullopt at the first step that fails.
 */
#include "FormCode.h"

#include "TripleDES.h"

#include <QUrl>
#include <QUrlQuery>

std::optional<QString> FormCode::field(const QByteArray& wireBody, const QString& name)
{
    // Latin-1 keeps each wire byte as one character, so escapes are decoded only by the query
    // parser.
    const QUrlQuery form(QString::fromLatin1(wireBody));
    if (!form.hasQueryItem(name))
        return std::nullopt;
    return form.queryItemValue(name, QUrl::FullyDecoded);
}

std::optional<QString> FormCode::decipher(const QByteArray& wireBody)
{
    const auto code = field(wireBody, QStringLiteral("code"));
    if (!code)
        return std::nullopt;
    const auto base64 = TripleDES::decodeString(*code);
    if (!base64)
        return std::nullopt;
    return TripleDES::decryptUseDES(*base64, TripleDES::DesKey());
}
