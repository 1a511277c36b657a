/*
 * Text ciphers and codecs built on nettle. It offers single DES in CBC mode with PKCS#7 padding
 * under the configured key and IV, and Triple DES over independent 8-byte blocks. It also has
 * percent and hex codecs and an MD5 digest. Cipher text travels as Base64. Every decoding path
 * returns an empty optional on malformed input, wrong padding, or bytes that strictUtf8 rejects.
 */
#include "TripleDES.h"

#include "AppConfig.h"
#include "base/StrictUtf8.h"

#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>

namespace {

QByteArray pkcs7Pad(const QByteArray& data)
{
    // Always adds 1 to 8 bytes, each holding the count. 5 bytes get three bytes of 3, and 8 bytes
    // get a full block of 8s, so unpadding is never ambiguous.
    const int pad = 8 - int(data.size() % 8);
    return data + QByteArray(pad, char(pad));
}

std::optional<QByteArray> pkcs7Unpad(const QByteArray& data)
{
    if (data.isEmpty() || data.size() % 8 != 0)
        return std::nullopt;
    // The last byte gives the pad length, and every one of those bytes must equal it.
    const int pad = static_cast<unsigned char>(data.back());
    if (pad < 1 || pad > 8)
        return std::nullopt;
    for (qsizetype i = data.size() - pad; i < data.size(); ++i)
        if (static_cast<unsigned char>(data.at(i)) != pad)
            return std::nullopt;
    return data.left(data.size() - pad);
}

const uint8_t* u8(const QByteArray& b)
{
    return reinterpret_cast<const uint8_t*>(b.constData());
}

uint8_t* u8(QByteArray& b)
{
    return reinterpret_cast<uint8_t*>(b.data());
}

void desEncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void desDecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

// Single DES, CBC. Refuses what would not fit the output area.
std::optional<QByteArray> desCbc(bool encipher, const QByteArray& input, const QString& key)
{
    const QByteArray keyBytes = key.toUtf8();
    // cbc_encrypt and cbc_decrypt overwrite the IV buffer as they go, so it must be a modifiable
    // local copy.
    QByteArray iv = AppConfig::desIV();
    // Only the first 8 key bytes are used. A shorter key, or an IV that is not exactly one block
    // long, is refused.
    if (keyBytes.size() < DES_KEY_SIZE || iv.size() != DES_BLOCK_SIZE)
        return std::nullopt;
    des_ctx ctx;
    // The key's parity bits are not checked; a weak key is still a key.
    des_set_key(&ctx, u8(keyBytes));
    if (encipher) {
        const QByteArray padded = pkcs7Pad(input);
        // Padding adds at least one byte, so input exactly OutputArea bytes long is already
        // refused.
        if (padded.size() > TripleDES::OutputArea)
            return std::nullopt;
        QByteArray out(padded.size(), Qt::Uninitialized);
        cbc_encrypt(&ctx, desEncryptBlocks, DES_BLOCK_SIZE,
                    u8(iv), size_t(padded.size()), u8(out), u8(padded));
        return out;
    }
    if (input.isEmpty() || input.size() % DES_BLOCK_SIZE != 0 || input.size() > TripleDES::OutputArea)
        return std::nullopt;
    QByteArray out(input.size(), Qt::Uninitialized);
    cbc_decrypt(&ctx, desDecryptBlocks, DES_BLOCK_SIZE,
                u8(iv), size_t(input.size()), u8(out), u8(input));
    return pkcs7Unpad(out);
}

std::optional<QByteArray> fromBase64Strict(const QString& text)
{
    // Non-ASCII characters cannot be Base64 and are refused before the Latin-1 conversion.
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

QString TripleDES::DesKey()
{
    return QString::fromUtf8(AppConfig::desKey());
}

std::optional<QString> TripleDES::encryptUseDES(const QString& plainText, const QString& key)
{
    const auto cipher = desCbc(true, plainText.toUtf8(), key);
    if (!cipher)
        return std::nullopt;
    return QString::fromLatin1(cipher->toBase64());
}

std::optional<QString> TripleDES::decryptUseDES(const QString& cipherText, const QString& key)
{
    const auto bytes = fromBase64Strict(cipherText);
    if (!bytes)
        return std::nullopt;
    const auto plain = desCbc(false, *bytes, key);
    if (!plain)
        return std::nullopt;
    return strictUtf8(*plain);
}

QString TripleDES::encodeString(const QString& text)
{
    // Escapes all but the unreserved characters ALPHA / DIGIT / "-" / "." / "_" / "~".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

std::optional<QString> TripleDES::decodeString(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Runs without "%" are copied as UTF-8 and each escape adds one raw byte, so "%C3%A9" and a
    // literal "é" give the same bytes.
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) != u'%') {
            // Copy the run up to the next escape as UTF-8.
            qsizetype j = text.indexOf(u'%', i);
            if (j < 0)
                j = text.size();
            bytes += QStringView(text).mid(i, j - i).toUtf8();
            i = j;
            continue;
        }
        // An escape needs two characters after "%", so "a%4" is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int hi = hexDigit(text.at(i + 1).unicode());
        const int lo = hexDigit(text.at(i + 2).unicode());
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes += char(hi * 16 + lo);
        i += 3;
    }
    return strictUtf8(bytes);
}

std::optional<QString> TripleDES::encrypt(const QString& text, int encryptOrDecrypt, const QString& key)
{
    const QByteArray keyBytes = key.toUtf8();
    // Needs at least 24 key bytes in UTF-8; only the first 24 are used, and the parity result of
    // des3_set_key is ignored.
    if (keyBytes.size() < DES3_KEY_SIZE)
        return std::nullopt;
    des3_ctx ctx;
    des3_set_key(&ctx, u8(keyBytes));
    // Mode 1 deciphers; any other value enciphers.
    if (encryptOrDecrypt == 1) {
        const auto input = fromBase64Strict(text);
        if (!input || input->isEmpty() || input->size() % DES3_BLOCK_SIZE != 0)
            return std::nullopt;
        QByteArray out(input->size(), Qt::Uninitialized);
        des3_decrypt(&ctx, size_t(input->size()), u8(out), u8(*input));
        const auto plain = pkcs7Unpad(out);
        if (!plain)
            return std::nullopt;
        return strictUtf8(*plain);
    }
    const QByteArray padded = pkcs7Pad(text.toUtf8());
    QByteArray out(padded.size(), Qt::Uninitialized);
    // Each 8-byte block is enciphered on its own with no chaining, so equal plain blocks give
    // equal cipher blocks.
    des3_encrypt(&ctx, size_t(padded.size()), u8(out), u8(padded));
    return QString::fromLatin1(out.toBase64());
}

std::optional<QString> TripleDES::encryptWithText(const QString& text, const QString& theKey)
{
    return encrypt(text, 0, theKey);
}

std::optional<QString> TripleDES::decryptWithText(const QString& text, const QString& theKey)
{
    return encrypt(text, 1, theKey);
}

QString TripleDES::hexStringFromString(const QString& text)
{
    // Lower-case hex of the UTF-8 bytes: "A" gives "41" and "é" gives "c3a9".
    return QString::fromLatin1(text.toUtf8().toHex());
}

std::optional<QString> TripleDES::stringFromHexString(const QString& hexString)
{
    QByteArray bytes;
    // A trailing odd character is ignored.
    for (qsizetype i = 0; i + 1 < hexString.size(); i += 2) {
        // A pair is read as a hexadecimal number from its start: "1g" is 1, "g1" is 0.
        int value = 0;
        const int first = hexDigit(hexString.at(i).unicode());
        if (first >= 0) {
            value = first;
            const int second = hexDigit(hexString.at(i + 1).unicode());
            if (second >= 0)
                value = value * 16 + second;
        }
        // Reading stops at the first pair worth zero, so "41g142" gives "A".
        if (value == 0)
            break;
        bytes += char(value);
    }
    return strictUtf8(bytes);
}

QString TripleDES::md5Hash(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Only the text before the first NUL character is hashed, so "ab\0c" hashes the same as "ab".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, size_t(bytes.size()), u8(bytes));
    QByteArray digest(MD5_DIGEST_SIZE, Qt::Uninitialized);
    md5_digest(&ctx, MD5_DIGEST_SIZE, u8(digest));
    // 32 lower-case hex digits of the 16-byte digest.
    return QString::fromLatin1(digest.toHex());
}
