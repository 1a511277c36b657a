/*
 * Tests the property list converter in its XML and binary bplist00 forms, and its file functions.
 * Values go out through toXml or toBinary and come back through fromData. expectSame compares type
 * as well as value at every level, since integers come back as qint64 and floats as doubles.
 * BinaryPlist writes binary files byte by byte, so the reader can be fed cycles, shared objects,
 * depths past maxDepth and bad keys that toBinary never makes. Cut, damaged and deep input must
 * read as nothing, and file tests use WriteFailure to show a failed write keeps the old file.
 */
#include "storage/PropertyList.h"

#include "FileMode.h"
#include "WriteFailure.h"
#include "storage/Storage.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

QDateTime utc(const char* iso)
{
    // The text is parsed as local time and then only its time spec changes, so the fields stay as
    // written: utc("1999-12-31T23:59:59") is that second in UTC whatever the machine's time zone.
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    dateTime.setTimeSpec(Qt::UTC);
    return dateTime;
}

// Same type and value, all the way down (QVariant's own == would take 5 and 5.0 as equal).
void expectSame(const QVariant& actual, const QVariant& expected, const QString& where = "root")
{
    SCOPED_TRACE(where.toStdString());
    // Type names are compared first, so 5 against 5.0 fails here where QVariant == would pass; a
    // failed ASSERT ends only this call, not the calling test.
    ASSERT_EQ(QMetaType(actual.typeId()).name(), QMetaType(expected.typeId()).name());
    if (expected.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = actual.toMap();
        const QVariantMap e = expected.toMap();
        // The key lists are compared whole, in the map's sorted order, before any value, so a
        // missing or extra key is reported as such.
        ASSERT_EQ(a.keys(), e.keys());
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            expectSame(a.value(it.key()), it.value(), where + "/" + it.key());
    } else if (expected.typeId() == QMetaType::QVariantList) {
        const QVariantList a = actual.toList();
        const QVariantList e = expected.toList();
        ASSERT_EQ(a.size(), e.size());
        for (qsizetype i = 0; i < e.size(); ++i)
            expectSame(a[i], e[i], where + "/" + QString::number(i));
    } else {
        EXPECT_EQ(actual, expected);
    }
}

QVariant nested(int levels)
{
    // nested(1) is an empty list and each further level wraps it once: nested(3) is [[[]]], three
    // lists deep.
    QVariant value = QVariantList();
    for (int i = 1; i < levels; ++i)
        value = QVariantList{value};
    return value;
}

// A hand-made binary property list: objects are given encoded, references 2 bytes wide unless
// stated, offsets 4 bytes wide.
class BinaryPlist
{
public:
    explicit BinaryPlist(int refSize = 2) : m_refSize(refSize) {}

    // Returns the index of the new object, which is also what a reference to it holds.
    quint64 add(const QByteArray& encoded)
    {
        m_objects.push_back(encoded);
        return m_objects.size() - 1;
    }
    // A value wider than m_refSize loses its upper bytes, which is why chain below uses 4-byte
    // references: 200000 objects do not fit in 2 bytes.
    QByteArray ref(quint64 index) const { return bigEndian(index, m_refSize); }
    // The length sits in the marker's low nibble, so only texts of up to 14 bytes are encoded
    // right here.
    static QByteArray ascii(const QByteArray& text) { return char(0x50 | text.size()) + text; }
    QByteArray array(const std::vector<quint64>& refs) const { return container(0xA0, refs, refs.size()); }
    // keys first, then values, as the format lays them out
    QByteArray dict(const std::vector<quint64>& keysThenValues) const
    {
        // Half the list is keys and half values, so the marker counts pairs: {name, value} gives a
        // dict of one entry.
        return container(0xD0, keysThenValues, keysThenValues.size() / 2);
    }

    QByteArray build(quint64 root) const
    {
        // Layout: magic, the objects in the order added, a table of 4-byte offsets to each, then
        // the 32-byte trailer.
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        for (const QByteArray& object : m_objects) {
            offsets.push_back(quint64(out.size()));
            out += object;
        }
        const quint64 tableOffset = quint64(out.size());
        for (quint64 offset : offsets)
            out += bigEndian(offset, 4);
        // Trailer: six unused bytes, the offset width 4, the reference width, then object count,
        // root index and table offset as 8-byte numbers; the root is not checked against the
        // count, so a test can point it past the last object.
        out += QByteArray(6, '\0');
        out += char(4);
        out += char(m_refSize);
        out += bigEndian(m_objects.size(), 8);
        out += bigEndian(root, 8);
        out += bigEndian(tableOffset, 8);
        return out;
    }

private:
    static QByteArray bigEndian(quint64 value, int bytes)
    {
        QByteArray out(bytes, '\0');
        // Fills from the last byte back, shifting 8 bits a step: bigEndian(5000, 8) ends in 0x13
        // 0x88.
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            out[i] = char(value & 0xFF);
        return out;
    }
    QByteArray container(int marker, const std::vector<quint64>& refs, size_t count) const
    {
        QByteArray out;
        // Up to 14 entries fit in the marker's low nibble; from 15 on, nibble 0xF says an integer
        // object with the count follows, so 5000 refs give 0xAF, 0x13 and the count in 8 bytes.
        if (count < 15) {
            out += char(marker | int(count));
        } else {
            out += char(marker | 0x0F);
            out += char(0x13); // an 8-byte integer follows
            out += bigEndian(count, 8);
        }
        for (quint64 r : refs)
            out += ref(r);
        return out;
    }

    int m_refSize;
    std::vector<QByteArray> m_objects;
};

class PropertyListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Storage::setRoot(m_dir.path());
    }
    void TearDown() override { Storage::setRoot(""); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// Every control character, DEL, U+FFFE, U+FFFF and unpaired surrogates around a word (texts
// from replies may hold any of them).
QString controlText()
{
    QString text;
    // All 32 C0 control characters, NUL included; of them only tab, line feed and carriage return
    // survive storage.
    for (char16_t c = 0; c < 0x20; ++c)
        text += QChar(c);
    text += QChar(0x7F);
    text += QChar(0xFFFE);
    text += QChar(0xFFFF);
    text += u"词";
    // A high surrogate before x and a low surrogate at the end: neither has a partner, so both are
    // unpaired.
    text += QChar(0xD800);
    text += u"x";
    text += QChar(0xDC00);
    return text;
}

// controlText as stored: only what XML 1.0 can hold (tab, line feed, carriage return, DEL).
QString controlTextStored()
{
    // What controlText keeps: the three XML whitespace controls, DEL and the two ordinary
    // characters; U+FFFE, U+FFFF and the lone surrogates are dropped.
    return QStringLiteral("\t\n\r\u007F词x");
}

// What is written and what must come back; out differs from in where the stored type or text
// changes.
struct RoundTrip
{
    const char* name;
    QVariant in;
    QVariant out;
};

std::vector<RoundTrip> roundTrips()
{
    const qint64 min64 = std::numeric_limits<qint64>::min();
    const qint64 max64 = std::numeric_limits<qint64>::max();
    // Keys that are empty, non-ASCII or markup characters, and an empty dict as a value.
    QVariantMap inner{{"flag", true}, {"空", QVariantMap()}, {"", "empty key"}, {"<&>\"", "markup key"}};
    QVariantMap nestedIn{{"list", QVariantList{1, "two", inner, QVariantList{}}}, {"count", -3}};
    // The same as nestedIn except that each int is a qint64, as integers read back.
    QVariantMap nestedOut{{"list", QVariantList{qint64(1), "two", inner, QVariantList{}}}, {"count", qint64(-3)}};
    return {
        {"true", true, true},
        {"false", false, false},
        {"zero", 0, qint64(0)},
        {"int", 42, qint64(42)},
        {"negative int", -42, qint64(-42)},
        {"minus one", qint64(-1), qint64(-1)},
        {"lowest 64-bit", min64, min64},
        {"highest 64-bit", max64, max64},
        {"unsigned 32-bit", 4000000000u, qint64(4000000000LL)},
        {"unsigned 64-bit in range", quint64(max64), max64},
        {"short", QVariant::fromValue<short>(-7), qint64(-7)},
        {"real", 0.1, 0.1},
        {"negative real", -2.5, -2.5},
        {"huge real", 1e300, 1e300},
        {"tiny real", 5e-324, 5e-324},
        {"infinite real", -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()},
        {"float", 1.5f, 1.5},
        {"empty text", QString(""), QString("")},
        {"chinese text", QString("网络异常"), QString("网络异常")},
        {"markup text", QString("<a href=\"x\">&amp;</a> ' ]]>"), QString("<a href=\"x\">&amp;</a> ' ]]>")},
        {"text with spaces and line breaks", QString("  two\r\nlines\t "), QString("  two\r\nlines\t ")},
        {"text with characters XML has no place for", controlText(), controlTextStored()},
        {"key with them", QVariantMap{{controlText(), 1}}, QVariantMap{{controlTextStored(), qint64(1)}}},
        {"text beyond the basic plane", QString("😀 𠀀"), QString("😀 𠀀")},
        {"text and key beginning with a byte-order mark", QVariantMap{{QString(QChar(0xFEFF)) + "k", QString(QChar(0xFEFF)) + "v"}},
         QVariantMap{{QString(QChar(0xFEFF)) + "k", QString(QChar(0xFEFF)) + "v"}}},
        {"empty data", QByteArray(), QByteArray()},
        {"binary data", QByteArray("\x00\xff\x01<&>", 6), QByteArray("\x00\xff\x01<&>", 6)},
        {"date", utc("2016-05-04T03:02:01"), utc("2016-05-04T03:02:01")},
        {"date before 2001", utc("1999-12-31T23:59:59"), utc("1999-12-31T23:59:59")},
        {"empty dict", QVariantMap(), QVariantMap()},
        {"empty array", QVariantList(), QVariantList()},
        {"nested", nestedIn, nestedOut},
        {"string list", QStringList{"a", "网络"}, QVariantList{"a", "网络"}},
        {"hash", QVariantHash{{"k", "v"}}, QVariantMap{{"k", "v"}}},
        // one short, so that it still fits when wrapped for the binary form
        {"nested deep", nested(PropertyList::maxDepth - 1), nested(PropertyList::maxDepth - 1)},
    };
}

TEST_F(PropertyListTest, EveryTypeRoundTripsThroughXmlAndBinary)
{
    for (const RoundTrip& c : roundTrips()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(PropertyList::isPropertyList(c.in));

        const QByteArray xml = PropertyList::toXml(c.in);
        ASSERT_TRUE(xml.startsWith("<?xml"));
        const std::optional<QVariant> fromXml = PropertyList::fromData(xml);
        ASSERT_TRUE(fromXml.has_value());
        // expectSame rather than ==, so a value that came back as the wrong type fails.
        expectSame(*fromXml, c.out);

        // Binary inside an array: not every scalar may be a binary root.
        const QByteArray binary = PropertyList::toBinary(QVariantList{c.in});
        ASSERT_TRUE(binary.startsWith("bplist00"));
        const std::optional<QVariant> fromBinary = PropertyList::fromData(binary);
        ASSERT_TRUE(fromBinary.has_value());
        // The binary root is the one-element list, so the expected value is c.out wrapped the same
        // way.
        expectSame(*fromBinary, QVariantList{c.out});
    }
}

TEST_F(PropertyListTest, DatesKeepSecondsInXmlAndMillisecondsInBinary)
{
    for (const char* iso : {"2016-05-04T03:02:01.250", "2000-12-31T23:59:58.750", "1950-06-01T12:00:00.001"}) {
        SCOPED_TRACE(iso);
        const QDateTime date = utc(iso);
        // Binary keeps the milliseconds exactly, 1950 included, where the seconds counted from
        // 2001 are negative.
        const std::optional<QVariant> fromBinary = PropertyList::fromData(PropertyList::toBinary(QVariantList{date}));
        ASSERT_TRUE(fromBinary.has_value());
        EXPECT_EQ(fromBinary->toList().value(0).toDateTime(), date);

        const std::optional<QVariant> fromXml = PropertyList::fromData(PropertyList::toXml(date));
        ASSERT_TRUE(fromXml.has_value());
        // XML drops the milliseconds: the date comes back on a whole second, within one second of
        // the original.
        EXPECT_LE(qAbs(fromXml->toDateTime().msecsTo(date)), 1000);
        EXPECT_EQ(fromXml->toDateTime().time().msec(), 0);
    }
}

TEST_F(PropertyListTest, WrittenFilesAreWellFormedXml)
{
    // Control characters in a top-level key, in a text inside an array, and in a key of a dict
    // inside that array.
    const QVariantMap value{{controlText(), QVariantList{controlText(), QVariantMap{{"k" + controlText(), "v"}}}}};
    const QByteArray xml = PropertyList::toXml(value);
    ASSERT_FALSE(xml.isEmpty());
    QXmlStreamReader reader(xml);
    QStringList texts;
    while (!reader.atEnd()) {
        // Collects each text node that is not all whitespace, in document order.
        if (reader.readNext() == QXmlStreamReader::Characters && !reader.isWhitespace())
            texts << reader.text().toString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // An XML reader turns a carriage return into a line feed.
    const QString read = QString(controlTextStored()).replace(u'\r', u'\n');
    // Four texts in order: the top key, the string in the array, the inner dict's key and its
    // value.
    EXPECT_EQ(texts, (QStringList{read, read, "k" + read, "v"}));
}

TEST_F(PropertyListTest, DatesLibplistCannotHoldAreRefusedBothWays)
{
    // About 68 years either side of 2001: past that, a date would come back as another.
    const struct
    {
        // held says whether the date can be kept; each pair of rows straddles one edge by a single
        // second.
        const char* iso;
        bool held;
    } dates[] = {
        {"1932-12-13T20:45:52", true},
        {"1932-12-13T20:45:51", false},
        {"2069-01-19T03:14:07", true},
        {"2069-01-19T03:14:08", false},
        {"2100-01-01T00:00:00", false},
        {"1900-01-01T00:00:00", false},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.iso);
        const QDateTime date = utc(d.iso);
        // isPropertyList and both readers draw the same line, so a date that cannot be written is
        // not accepted when read either.
        EXPECT_EQ(PropertyList::isPropertyList(date), d.held);

        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array><date>"
            + QByteArray(d.iso) + "Z</date></array></plist>";
        const std::optional<QVariant> fromXml = PropertyList::fromData(xml);
        EXPECT_EQ(fromXml.has_value(), d.held);
        if (fromXml) {
            EXPECT_EQ(fromXml->toList().value(0).toDateTime(), date);
        }

        // A binary date is a real: seconds from 2001.
        const double seconds = double(date.toSecsSinceEpoch() - 978307200LL);
        quint64 bits = 0;
        // The double's bits are copied unchanged and written most significant byte first after
        // date marker 0x33, as binary reals are big-endian.
        std::memcpy(&bits, &seconds, sizeof bits);
        QByteArray encoded(1, char(0x33));
        for (int shift = 56; shift >= 0; shift -= 8)
            encoded += char((bits >> shift) & 0xFF);
        BinaryPlist plist;
        const quint64 item = plist.add(encoded);
        // The date is object 0 and the array holding it is object 1, the root.
        const std::optional<QVariant> fromBinary = PropertyList::fromData(plist.build(plist.add(plist.array({item}))));
        EXPECT_EQ(fromBinary.has_value(), d.held);
        if (fromBinary) {
            EXPECT_EQ(fromBinary->toList().value(0).toDateTime(), date);
        }
    }
    // A date element whose text does not parse fails the whole read.
    EXPECT_FALSE(PropertyList::fromData("<plist><date>not a date</date></plist>").has_value());
}

TEST_F(PropertyListTest, ValuesWithNoPropertyListFormAreRefusedWhole)
{
    const struct
    {
        const char* name;
        QVariant value;
    } cases[] = {
        {"invalid", QVariant()},
        {"null", QVariant::fromValue(nullptr)},
        {"null inside a dict", QVariantMap{{"ok", 1}, {"bad", QVariant::fromValue(nullptr)}}},
        {"invalid inside an array", QVariantList{1, QVariant()}},
        {"unsigned above 64-bit signed", std::numeric_limits<quint64>::max()},
        {"invalid date", QDateTime()},
        {"date out of range", utc("1900-01-01T00:00:00")},
        {"other type", QPoint(1, 2)},
        {"url", QUrl("http://example.com/")},
        {"nested past the limit", nested(PropertyList::maxDepth + 1)},
    };
    const QString file = path("kept.plist");
    ASSERT_TRUE(PropertyList::writeFile(file, QVariantMap{{"old", 1}}));
    // One bad leaf, such as the null inside a dict, refuses the whole value: no XML or binary
    // bytes, and writeFile fails, leaving the old file readable with its old contents.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PropertyList::isPropertyList(c.value));
        EXPECT_TRUE(PropertyList::toXml(c.value).isEmpty());
        EXPECT_TRUE(PropertyList::toBinary(c.value).isEmpty());
        EXPECT_FALSE(PropertyList::writeFile(file, c.value));
        const std::optional<QVariant> kept = PropertyList::readFile(file);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(*kept, QVariant(QVariantMap{{"old", qint64(1)}}));
    }
}

TEST_F(PropertyListTest, UnreadableInputReadsAsNothing)
{
    const struct
    {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", "garbage"},
        {"json", "{\"a\": 1}"},
        {"open plist", "<plist>"},
        {"unclosed string", "<plist><string>abc"},
        {"unclosed array", "<plist><array><string>a</string>"},
        {"binary magic only", "bplist00"},
        {"binary magic and zeros", QByteArray("bplist00") + QByteArray(64, '\0')},
        {"binary magic and 0xff", QByteArray("bplist00") + QByteArray(64, '\xff')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must come back as nullopt, not as an empty or partial value.
        EXPECT_FALSE(PropertyList::fromData(c.data).has_value());
    }
}

TEST_F(PropertyListTest, EveryTruncationOfAFileReadsAsNothing)
{
    const QVariantMap value{{"name", "网络异常"}, {"list", QVariantList{1, 2.5, true, QByteArray("xyz")}}};
    for (const QByteArray& whole : {PropertyList::toXml(value), PropertyList::toBinary(value)}) {
        SCOPED_TRACE(whole.left(8).toStdString());
        ASSERT_TRUE(PropertyList::fromData(whole).has_value());
        // Past its closing tag an XML file holds only the final line break.
        const qsizetype end = whole.startsWith("bplist") ? whole.size() : whole.lastIndexOf("</plist>") + 8;
        for (qsizetype n = 0; n < end; ++n)
            EXPECT_FALSE(PropertyList::fromData(whole.left(n)).has_value()) << "cut at " << n;
    }
}

TEST_F(PropertyListTest, DamagedFilesNeverCrashTheReader)
{
    const QVariantMap value{{"name", "网络异常"},
                            {"list", QVariantList{1, -2, 2.5, true, QByteArray("xyz"), utc("2016-05-04T03:02:01")}},
                            {"dict", QVariantMap{{"a", QVariantList{QVariantMap{{"b", "c"}}}}}}};
    // A fixed seed makes the damage the same on every run, so a failing round can be repeated.
    std::mt19937 random(20160504);
    for (const QByteArray& whole : {PropertyList::toXml(value), PropertyList::toBinary(value)}) {
        for (int round = 0; round < 3000; ++round) {
            QByteArray damaged = whole;
            // One to four bytes per round are set to random values at random positions, 3000
            // rounds for each form.
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                damaged[qsizetype(random() % quint32(damaged.size()))] = char(random() & 0xFF);
            // Read, whatever it gives: the point is to come back (and, in a sanitizer build, cleanly).
            (void)PropertyList::fromData(damaged);
        }
    }
}

TEST_F(PropertyListTest, DeepXmlNestingIsRefusedWithoutExhaustingTheStack)
{
    // Exactly maxDepth lists deep is still read, and it reads back the same.
    const std::optional<QVariant> atLimit = PropertyList::fromData(PropertyList::toXml(nested(PropertyList::maxDepth)));
    ASSERT_TRUE(atLimit.has_value());
    expectSame(*atLimit, nested(PropertyList::maxDepth));
    const QByteArray pastLimit = "<plist>" + QByteArray("<array>").repeated(PropertyList::maxDepth + 1)
        + QByteArray("</array>").repeated(PropertyList::maxDepth + 1) + "</plist>";
    EXPECT_FALSE(PropertyList::fromData(pastLimit).has_value());

    // 200000 levels of arrays, of dicts each holding the next under a key, and of unclosed arrays:
    // each must be refused, and reading them must not run out of stack.
    constexpr int levels = 200000;
    const QByteArray closed = "<plist>" + QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) + "</plist>";
    EXPECT_FALSE(PropertyList::fromData(closed).has_value());
    const QByteArray dicts = "<plist>" + QByteArray("<dict><key>k</key>").repeated(levels) + QByteArray("</dict>").repeated(levels) + "</plist>";
    EXPECT_FALSE(PropertyList::fromData(dicts).has_value());
    const QByteArray unclosed = "<plist>" + QByteArray("<array>").repeated(levels);
    EXPECT_FALSE(PropertyList::fromData(unclosed).has_value());
}

TEST_F(PropertyListTest, BinaryObjectGraphsAreCheckedBeforeReading)
{
    {
        SCOPED_TRACE("a plain array of one text (checks the builder)");
        BinaryPlist plist;
        const quint64 text = plist.add(BinaryPlist::ascii("hi"));
        const quint64 root = plist.add(plist.array({text}));
        const std::optional<QVariant> value = PropertyList::fromData(plist.build(root));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, QVariant(QVariantList{"hi"}));
    }
    {
        SCOPED_TRACE("one text shared by many references");
        BinaryPlist plist;
        const quint64 text = plist.add(BinaryPlist::ascii("same"));
        // 5000 references to one object: sharing is not a cycle and must be read, and a count past
        // 14 uses the long form.
        const quint64 root = plist.add(plist.array(std::vector<quint64>(5000, text)));
        const std::optional<QVariant> value = PropertyList::fromData(plist.build(root));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->toList().size(), 5000);
    }
    // Builds levels arrays, each holding the one before and the innermost one empty, with 4-byte
    // references so that 200000 objects can be numbered.
    auto chain = [](int levels) {
        BinaryPlist plist(4);
        quint64 inner = plist.add(plist.array({}));
        for (int i = 1; i < levels; ++i)
            inner = plist.add(plist.array({inner}));
        return plist.build(inner);
    };
    // A chain exactly maxDepth deep reads; one more level, or 200000, is refused.
    EXPECT_TRUE(PropertyList::fromData(chain(PropertyList::maxDepth)).has_value());
    EXPECT_FALSE(PropertyList::fromData(chain(PropertyList::maxDepth + 1)).has_value());
    EXPECT_FALSE(PropertyList::fromData(chain(200000)).has_value());
    {
        SCOPED_TRACE("an array holding itself");
        BinaryPlist plist;
        plist.add(plist.array({0}));
        EXPECT_FALSE(PropertyList::fromData(plist.build(0)).has_value());
    }
    {
        SCOPED_TRACE("two arrays holding each other");
        BinaryPlist plist;
        plist.add(plist.array({1}));
        plist.add(plist.array({0}));
        EXPECT_FALSE(PropertyList::fromData(plist.build(0)).has_value());
    }
    {
        SCOPED_TRACE("each level holds the next twice: 2^64 nodes once expanded");
        BinaryPlist plist;
        quint64 inner = plist.add(plist.array({}));
        // Only 65 objects, but read as a tree they would be 2^64 copies of the empty array, so the
        // file must be refused, not expanded.
        for (int i = 0; i < 64; ++i)
            inner = plist.add(plist.array({inner, inner}));
        EXPECT_FALSE(PropertyList::fromData(plist.build(inner)).has_value());
    }
    {
        SCOPED_TRACE("a reference past the last object");
        BinaryPlist plist;
        // The only object is 0, and its reference to 7 points past it.
        plist.add(plist.array({7}));
        EXPECT_FALSE(PropertyList::fromData(plist.build(0)).has_value());
    }
    // An ASCII text of three holding a NUL, a UTF-16 text of two whose second character is NUL,
    // and a one-byte integer: none may be a dict key.
    for (const QByteArray& key : {QByteArray("\x53" "a\0b", 4), QByteArray("\x62" "\0a\0\0", 5), QByteArray("\x10\x05", 2)}) {
        SCOPED_TRACE("a dict key that is no text or holds a NUL: " + key.toHex().toStdString());
        BinaryPlist plist;
        const quint64 name = plist.add(key);
        const quint64 value = plist.add(BinaryPlist::ascii("v"));
        plist.add(plist.dict({name, value}));
        EXPECT_FALSE(PropertyList::fromData(plist.build(2)).has_value());
    }
    {
        SCOPED_TRACE("a UTF-16 dict key");
        BinaryPlist plist;
        // A UTF-16 key of two big-endian characters, a and U+7F51, which must be read.
        const quint64 name = plist.add(QByteArray("\x62" "\x00" "a" "\x7f\x51", 5));
        const quint64 value = plist.add(BinaryPlist::ascii("v"));
        plist.add(plist.dict({name, value}));
        const std::optional<QVariant> read = PropertyList::fromData(plist.build(2));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->toMap().keys(), QStringList{QStringLiteral("a\u7f51")});
    }
    {
        SCOPED_TRACE("a root past the last object");
        BinaryPlist plist;
        plist.add(plist.array({}));
        // Only object 0 exists; root 3 is past it.
        EXPECT_FALSE(PropertyList::fromData(plist.build(3)).has_value());
    }
}

TEST_F(PropertyListTest, NodeTypesWithNoValueFormReadAsNothing)
{
    // A large dict whose last value is an archiver reference (UID): the whole read fails and
    // the partly read tree is freed (clean in a sanitizer build).
    BinaryPlist plist;
    std::vector<quint64> keys;
    std::vector<quint64> values;
    // 700 pairs plus the UID make 701 entries, past 14, so the dict uses the long count form; its
    // 1404 objects still fit in 2-byte references.
    for (int i = 0; i < 700; ++i) {
        keys.push_back(plist.add(BinaryPlist::ascii(QByteArray::number(i))));
        values.push_back(plist.add(BinaryPlist::ascii("v")));
    }
    keys.push_back(plist.add(BinaryPlist::ascii("uid")));
    // Marker 0x80 is a UID one byte long, here 0x01; it has no value form, so the whole read
    // fails.
    values.push_back(plist.add(QByteArray("\x80\x01", 2)));
    std::vector<quint64> refs = keys;
    refs.insert(refs.end(), values.begin(), values.end());
    const quint64 dict = plist.add(plist.dict(refs));
    const quint64 root = plist.add(plist.array({dict}));
    EXPECT_FALSE(PropertyList::fromData(plist.build(root)).has_value());
}

TEST_F(PropertyListTest, FileRoundTripIsOwnerOnly)
{
    const QString file = path("sub/list.plist");
    const QVariantMap value{{"频道", QVariantList{"CCTV-1", 2}}};
    // The folder sub does not exist yet; writeFile makes it.
    ASSERT_TRUE(PropertyList::writeFile(file, value));
    const std::optional<QVariant> read = PropertyList::readFile(file);
    ASSERT_TRUE(read.has_value());
    expectSame(*read, QVariantMap{{"频道", QVariantList{"CCTV-1", qint64(2)}}});
    // Owner-only on disk, and the file is in the XML form.
    EXPECT_EQ(fileMode(file), 0600);
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith("<?xml"));
}

TEST_F(PropertyListTest, MissingFileReadsAsNothing)
{
    // A missing file and a folder under the file's name both read as nothing.
    EXPECT_FALSE(PropertyList::readFile(path("none.plist")).has_value());
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.plist"));
    EXPECT_FALSE(PropertyList::readFile(path("folder.plist")).has_value());
}

TEST_F(PropertyListTest, FailedWriteKeepsTheOldFile)
{
    const QString file = path("list.plist");
    ASSERT_TRUE(PropertyList::writeFile(file, QVariantList{"old"}));
    bool written = true;
    {
        // While noFiles is alive no new file can be made, so the write fails before anything
        // replaces list.plist.
        WriteFailure noFiles(WriteFailure::NoNewFiles);
        written = PropertyList::writeFile(file, QVariantList{"new"});
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(PropertyList::readFile(file), QVariant(QVariantList{"old"}));
    // Hidden files are listed too, so a temporary file left by the failed write would show here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.plist"});

    // A folder in the file's place is not replaced either.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("taken.plist"));
    EXPECT_FALSE(PropertyList::writeFile(path("taken.plist"), QVariantList{"new"}));
    EXPECT_TRUE(QFileInfo(path("taken.plist")).isDir());
}

// The data is buffered until the end: a disk that fills up then must not leave a cut-short file
// in place of the old one.
TEST_F(PropertyListTest, WriteOntoAFullDiskKeepsTheOldFile)
{
    const QString file = path("list.plist");
    ASSERT_TRUE(PropertyList::writeFile(file, QVariantList{"old"}));
    bool written = true;
    {
        // With the disk full the write fails and, as before, leaves only the old list.plist.
        WriteFailure diskFull(WriteFailure::DiskFull);
        written = PropertyList::writeFile(file, QVariantList{"new"});
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(PropertyList::readFile(file), QVariant(QVariantList{"old"}));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.plist"});
}

} // namespace

namespace {

TEST_F(PropertyListTest, WhatIsReadBackWritesOutAsTheSameFile)
{
    // "\uFFFFa" sorts after "b" but is stored as "a", which sorts before it.
    const QVariantMap map{{QString(QChar(0xFFFF)) + "a", 1}, {"b", 2}};
    const QByteArray xml = PropertyList::toXml(map);
    const std::optional<QVariant> again = PropertyList::fromData(xml);
    ASSERT_TRUE(again.has_value());
    // Equal bytes need the first write to have put "a" before "b", that is, keys ordered by their
    // stored form rather than by the map's order.
    EXPECT_EQ(PropertyList::toXml(*again), xml);
}

} // namespace
