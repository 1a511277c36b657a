// Known-answer vectors below were computed once with an independent implementation (OpenSSL's
// des-cbc / des-ede3 and Python's hashlib) and are fixed here.
#include "AppConfig.h"
#include "TripleDES.h"

#include "YarroTest.h"

#include <gtest/gtest.h>

#include <nettle/cbc.h>
#include <nettle/des.h>

namespace {

const QString kKey = QStringLiteral("k3vt9qzm");

class TripleDESTest : public YarroTest
{
};

struct DesVector
{
    const char* plain;
    const char* base64;
};

TEST_F(TripleDESTest, EnciphersKnownAnswers)
{
    const DesVector vectors[] = {
        {"", "LmeSLSHYcRU="},
        {"abcdefgh", "JuqJdNOUzEWY1pKbOe7Vgw=="},
        {"contentId=1001;mobile=13800138000", "zsxxWthFEo0erMi8X5weGkr6hK/getoj6Iv3DZWXwTGv84hDYMIXeg=="},
        {"userId=用户;mobile=13800138000", "x20CbMAEQbbX40cARKxCcuXRVTu7FsEqW45Zz9Cc+p7JVi+xcArj3g=="},
        {"你好，世界", "+3yzUdfjGaE2AlxesuNs0g=="},
    };
    for (const DesVector& v : vectors) {
        const QString plain = QString::fromUtf8(v.plain);
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(TripleDES::encryptUseDES(plain, kKey), QString::fromLatin1(v.base64));
        EXPECT_EQ(TripleDES::decryptUseDES(QString::fromLatin1(v.base64), kKey), plain);
    }
}

TEST_F(TripleDESTest, DefaultKeyAndVectorAreTheBackEndsAndComeFromTheSettings)
{
    EXPECT_EQ(TripleDES::DesKey(), kKey);
    EXPECT_EQ(TripleDES::encryptUseDES(QString(), TripleDES::DesKey()), QStringLiteral("LmeSLSHYcRU="));

    setSetting("DesIV", "0000000000000000");
    EXPECT_NE(TripleDES::encryptUseDES(QString(), kKey), QStringLiteral("LmeSLSHYcRU="));
    setSetting("DesIV", "3a9c51");  // not 8 bytes: nothing is enciphered with it
    EXPECT_EQ(TripleDES::encryptUseDES(QString(), kKey), std::nullopt);
}

TEST_F(TripleDESTest, ByteLengthNotCharacterCountMeetsTheOutputArea)
{
    // 1,023 bytes fit the 1,024-byte area, 1,024 do not.
    const QString ascii1023(1023, u'a');
    const auto ascii = TripleDES::encryptUseDES(ascii1023, kKey);
    ASSERT_TRUE(ascii);
    EXPECT_EQ(ascii->size(), 1368);  // 1,024 cipher bytes in Base64
    EXPECT_TRUE(ascii->startsWith("qjJnRzAREapHb8XEAfJ6aFseMztpbVUHBBHBiiDJ"));
    EXPECT_TRUE(ascii->endsWith("RSHJ0zd6pm9Ceqp+vHt3CVlJ0nevrnE0dPWxig=="));
    EXPECT_EQ(TripleDES::decryptUseDES(*ascii, kKey), ascii1023);
    EXPECT_EQ(TripleDES::encryptUseDES(QString(1024, u'a'), kKey), std::nullopt);

    // 341 Chinese characters are 1,023 UTF-8 bytes; one more character is far past the limit
    // although the text is only 342 characters long.
    const QString chinese1023(341, QChar(0x597D));
    const auto chinese = TripleDES::encryptUseDES(chinese1023, kKey);
    ASSERT_TRUE(chinese);
    EXPECT_TRUE(chinese->endsWith("xQhp5lLUcLaNURA5blYUyaonDb9lZqGzVFtTsg=="));
    EXPECT_EQ(TripleDES::encryptUseDES(chinese1023 + QChar(0x597D), kKey), std::nullopt);
}

TEST_F(TripleDESTest, RefusesShortKeysAndBrokenCipherTexts)
{
    EXPECT_EQ(TripleDES::encryptUseDES("abc", "short"), std::nullopt);
    // Only the first 8 bytes of the key count.
    EXPECT_EQ(TripleDES::encryptUseDES("", kKey + "tail"), QStringLiteral("LmeSLSHYcRU="));

    const char* broken[] = {
        "",                       // nothing to decipher
        "not base64!",            // not Base64
        "LmeSLSHY",               // 6 bytes: not whole blocks
        "JuqJdNOUzEU=",           // whole block, bad padding
    };
    for (const char* text : broken)
        EXPECT_EQ(TripleDES::decryptUseDES(QString::fromLatin1(text), kKey), std::nullopt) << text;
    // Longer than the cipher area.
    const QString tooLong = QString::fromLatin1(QByteArray(1032, 'x').toBase64());
    EXPECT_EQ(TripleDES::decryptUseDES(tooLong, kKey), std::nullopt);
}

// Plain bytes (whole blocks) enciphered as they stand, without padding: single DES in CBC mode
// with the vector of the settings, or triple DES in ECB mode, in Base64.
void desEncipherBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

QString unpaddedDes(const QByteArray& plain, const QString& key)
{
    des_ctx ctx;
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(key.toUtf8().constData()));
    QByteArray iv = AppConfig::desIV();
    QByteArray out(plain.size(), '\0');
    cbc_encrypt(&ctx, desEncipherBlocks, DES_BLOCK_SIZE, reinterpret_cast<uint8_t*>(iv.data()), size_t(plain.size()),
                reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(plain.constData()));
    return QString::fromLatin1(out.toBase64());
}

QString unpaddedTripleDes(const QByteArray& plain, const QString& key)
{
    des3_ctx ctx;
    des3_set_key(&ctx, reinterpret_cast<const uint8_t*>(key.toUtf8().constData()));
    QByteArray out(plain.size(), '\0');
    des3_encrypt(&ctx, size_t(plain.size()), reinterpret_cast<uint8_t*>(out.data()),
                 reinterpret_cast<const uint8_t*>(plain.constData()));
    return QString::fromLatin1(out.toBase64());
}

// A deciphered text ends in its padding: n bytes of value n, n from 1 to 8. Any other ending is a
// text that was not enciphered so (or was changed on the way) and is refused, by both ciphers.
TEST_F(TripleDESTest, DecipheringRefusesAnyPaddingButOneToEightBytesOfTheirCount)
{
    const QString key3 = QStringLiteral("0123456789abcdefghijklmn");
    struct Case
    {
        const char* what;
        QByteArray plain; // whole blocks, as they are enciphered
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"one byte of 1", QByteArray("abcdefg\x01"), QStringLiteral("abcdefg")},
        {"a whole block of 8", QByteArray("abcdefgh") + QByteArray(8, '\x08'), QStringLiteral("abcdefgh")},
        {"a last byte of 0", QByteArray("abcdefg\x00", 8), std::nullopt},
        {"a block of 0", QByteArray("abcdefgh") + QByteArray(8, '\0'), std::nullopt},
        {"a last byte of 9", QByteArray("abcdefghijklmno\x09"), std::nullopt},
        {"a last byte past the text", QByteArray("abcdefg\xff"), std::nullopt},
        {"padding bytes that differ", QByteArray("abcde\x02\x03\x03"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TripleDES::decryptUseDES(unpaddedDes(c.plain, kKey), kKey), c.text) << "single DES";
        EXPECT_EQ(TripleDES::decryptWithText(unpaddedTripleDes(c.plain, key3), key3), c.text) << "triple DES";
    }
}

TEST_F(TripleDESTest, EncodeStringEscapesEverythingButUnreservedCharacters)
{
    struct Case
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"abcXYZ019", "abcXYZ019"},
        {"-_.~", "-_.~"},
        {" ", "%20"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"好", "%E5%A5%BD"},
        {"a+b/c=", "a%2Bb%2Fc%3D"},
        {"\"<>\\^`{|}\n", "%22%3C%3E%5C%5E%60%7B%7C%7D%0A"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TripleDES::encodeString(text), QString::fromLatin1(c.escaped)) << c.text;
        EXPECT_EQ(TripleDES::decodeString(QString::fromLatin1(c.escaped)), text) << c.text;
    }
}

TEST_F(TripleDESTest, DecodeStringRefusesBrokenEscapes)
{
    EXPECT_EQ(TripleDES::decodeString("%e5%a5%bd"), QStringLiteral("好"));
    EXPECT_EQ(TripleDES::decodeString("plain 好"), QStringLiteral("plain 好"));
    EXPECT_EQ(TripleDES::decodeString(""), QString());
    for (const char* text : {"%", "%2", "abc%zz", "%E5%A5", "%FF", "%C0%AF"})
        EXPECT_EQ(TripleDES::decodeString(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST_F(TripleDESTest, TripleDesKnownAnswers)
{
    const QString key = QStringLiteral("0123456789abcdefghijklmn");
    const DesVector vectors[] = {
        {"", "xGxf4VWHZOM="},
        {"hello 3des", "tFgNeF8JCH/maCdbEkwG4A=="},
        {"三重加密", "SWQQbRE+dOsMRJUl81gzPQ=="},
    };
    for (const DesVector& v : vectors) {
        const QString plain = QString::fromUtf8(v.plain);
        EXPECT_EQ(TripleDES::encryptWithText(plain, key), QString::fromLatin1(v.base64)) << v.plain;
        EXPECT_EQ(TripleDES::decryptWithText(QString::fromLatin1(v.base64), key), plain) << v.plain;
        EXPECT_EQ(TripleDES::encrypt(plain, 0, key + "ignored"), QString::fromLatin1(v.base64));
    }
    // Keys shorter than 24 bytes are refused rather than read past their end.
    EXPECT_EQ(TripleDES::encryptWithText("x", kKey), std::nullopt);
    EXPECT_EQ(TripleDES::decryptWithText("xGxf4VWHZOM=", key.left(23)), std::nullopt);
    EXPECT_EQ(TripleDES::decryptWithText("%%%", key), std::nullopt);
}

TEST_F(TripleDESTest, HexConversions)
{
    EXPECT_EQ(TripleDES::hexStringFromString("\n"), QStringLiteral("0a"));
    EXPECT_EQ(TripleDES::hexStringFromString(""), QString());
    EXPECT_EQ(TripleDES::hexStringFromString("好A"), QStringLiteral("e5a5bd41"));

    struct Case
    {
        const char* hex;
        const char* text;
    } cases[] = {
        {"e5a5bd41", "好A"},
        {"E5A5BD41", "好A"},
        {"41424", "AB"},     // a last unpaired digit is ignored
        {"4", ""},
        {"", ""},
        {"410042", "A"},     // stops at the first zero byte
        {"4g42", "\x04" "B"},  // a pair is read from its start
    };
    for (const Case& c : cases)
        EXPECT_EQ(TripleDES::stringFromHexString(QString::fromLatin1(c.hex)), QString::fromUtf8(c.text)) << c.hex;
    EXPECT_EQ(TripleDES::stringFromHexString("e5a5"), std::nullopt);  // not UTF-8
}

TEST_F(TripleDESTest, Md5KnownAnswers)
{
    EXPECT_EQ(TripleDES::md5Hash(""), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(TripleDES::md5Hash("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(TripleDES::md5Hash("你好"), QStringLiteral("7eca689f0d3389d9dea66ae112e5cfd7"));
    // The digest covers the text up to its first zero character, as a C string would.
    EXPECT_EQ(TripleDES::md5Hash(QString::fromLatin1("ab\0cd", 5)), TripleDES::md5Hash("ab"));
}

} // namespace
