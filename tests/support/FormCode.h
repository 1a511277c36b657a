#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the video back end reads from an enciphered form body as it arrived on the wire: the form
// is decoded once, the code field's escapes are replaced, and the Base64 text is deciphered with
// the parameter cipher. Absent when any step fails.
class FormCode
{
public:
    static std::optional<QString> decipher(const QByteArray& wireBody);
    // The value of a form field after the form decoding, absent when the field is missing.
    static std::optional<QString> field(const QByteArray& wireBody, const QString& name);
};
