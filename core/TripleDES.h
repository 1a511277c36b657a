#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The parameter cipher shared with the video back end, and a few text helpers that travel with
// it. Single DES in CBC mode with PKCS#7 padding under the key text's first 8 UTF-8 bytes and the
// configured initialisation vector (AppConfig::desIV()), Base64 out; the cipher writes into an
// area of 1,024 bytes, so a plain text of 1,024 UTF-8 bytes or more cannot be enciphered.
class TripleDES
{
public:
    // The key every enciphered request uses (AppConfig::desKey()).
    static QString DesKey();

    // Base64 of the DES-CBC cipher bytes of plainText; absent when the text has 1,024 UTF-8
    // bytes or more, the key fewer than 8, or the vector is not 8 bytes.
    static std::optional<QString> encryptUseDES(const QString& plainText, const QString& key);
    // The inverse; absent when the text is not Base64, does not decipher (length, padding), is
    // longer than the cipher area or does not give UTF-8.
    static std::optional<QString> decryptUseDES(const QString& cipherText, const QString& key);

    // Percent-escapes everything but ASCII letters, digits and "-", "_", ".", "~" (UTF-8 bytes,
    // upper-case hex), so that the text can stand as a form value or a parameter.
    static QString encodeString(const QString& text);
    // Replaces every escape; absent when a "%" is not followed by two hex digits or the bytes do
    // not form UTF-8.
    static std::optional<QString> decodeString(const QString& text);

    // Triple DES in ECB mode with PKCS#7 padding under the key text's first 24 UTF-8 bytes.
    // encryptOrDecrypt 0 enciphers text to Base64, 1 deciphers Base64 text. Absent on failure or
    // when the key has fewer than 24 bytes.
    static std::optional<QString> encrypt(const QString& text, int encryptOrDecrypt, const QString& key);
    static std::optional<QString> encryptWithText(const QString& text, const QString& theKey);
    static std::optional<QString> decryptWithText(const QString& text, const QString& theKey);

    // Lower-case hex of the text's UTF-8 bytes, two digits each.
    static QString hexStringFromString(const QString& text);
    // The text whose UTF-8 bytes the hex pairs give, read up to the first zero byte (a last
    // unpaired digit is ignored; a pair with no hex digit counts 0); the empty text for an empty
    // or one-character text; absent when the bytes are not UTF-8.
    static std::optional<QString> stringFromHexString(const QString& hexString);
    // MD5 of the text's UTF-8 bytes up to the first zero byte, 32 lower-case hex digits. Not for
    // anything that needs to be secure.
    static QString md5Hash(const QString& text);

    // Size of the cipher's output area.
    static constexpr int OutputArea = 1024;
};
