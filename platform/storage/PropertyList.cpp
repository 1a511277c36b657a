#include "storage/PropertyList.h"

#include "storage/BackgroundFileWriter.h"
#include "storage/Storage.h"

#include <QDateTime>
#include <QMap>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A text libplist holds, as UTF-8: a byte-order mark at its start is a character of the text, kept
// like any other (QString::fromUtf8 would drop it, and the text would change on each reading).
QString textOf(const char* utf8, qsizetype length)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8, length));
}

// Property-list dates count seconds from 2001-01-01T00:00:00Z.
constexpr qint64 referenceDateMs = 978307200000LL;

struct NodeDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// ---- QVariant -> plist -------------------------------------------------------------------

Node toNode(const QVariant& value, int depth);

// libplist hands dates over as 32-bit seconds from the reference date: one further away comes
// back as another date (2070 as 1933), so it can be neither written nor read.
bool secondsAreHeld(double seconds)
{
    return seconds >= double(std::numeric_limits<int32_t>::min())
        && seconds < double(std::numeric_limits<int32_t>::max()) + 1.0;
}

Node dateNode(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return nullptr;
    const qint64 ms = dateTime.toMSecsSinceEpoch() - referenceDateMs;
    // Whole seconds rounded down, and the remainder as a positive count of microseconds.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const qint64 micros = (ms - seconds * 1000) * 1000;
    if (!secondsAreHeld(double(seconds)))
        return nullptr;
    return Node(plist_new_date(int32_t(seconds), int32_t(micros)));
}

// XML 1.0 holds tab, line feed, carriage return and the characters from U+0020 on, except
// U+FFFE, U+FFFF and unpaired surrogates. libplist would write the others as they are, and no XML
// reader takes the file then, so texts and keys are kept without them.
QString withoutCharactersXmlCannotHold(const QString& text)
{
    auto held = [](const QString& t, qsizetype i) {
        const char16_t c = t.at(i).unicode();
        if (c < 0x20)
            return c == u'\t' || c == u'\n' || c == u'\r';
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c))
            return i + 1 < t.size() && t.at(i + 1).isLowSurrogate();
        if (QChar::isLowSurrogate(c))
            return i > 0 && t.at(i - 1).isHighSurrogate();
        return true;
    };
    qsizetype i = 0;
    while (i < text.size() && held(text, i))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        if (held(text, i))
            out += text.at(i);
    }
    return out;
}

// The UTF-8 form libplist stores; empty when the text holds a NUL (libplist keeps C strings, so
// a NUL would cut the text short).
std::optional<QByteArray> plistText(const QString& text)
{
    QByteArray utf8 = withoutCharactersXmlCannotHold(text).toUtf8();
    if (utf8.contains('\0'))
        return std::nullopt;
    return utf8;
}

Node stringNode(const QString& text)
{
    const auto utf8 = plistText(text);
    if (!utf8)
        return nullptr;
    return Node(plist_new_string(utf8->constData()));
}

template<typename Map>
Node dictNode(const Map& map, int depth)
{
    if (depth > PropertyList::maxDepth)
        return nullptr;
    // Keys in the order of the texts the file holds (characters XML cannot hold left out), so
    // that what is read back writes out as the same file.
    QMap<QString, QVariant> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.insert(withoutCharactersXmlCannotHold(it.key()), it.value());
    Node dict(plist_new_dict());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const auto key = plistText(it.key());
        if (!key)
            return nullptr;
        Node child = toNode(it.value(), depth + 1);
        if (!child)
            return nullptr;
        plist_dict_set_item(dict.get(), key->constData(), child.release());
    }
    return dict;
}

template<typename List>
Node arrayNode(const List& list, int depth)
{
    if (depth > PropertyList::maxDepth)
        return nullptr;
    Node array(plist_new_array());
    for (const auto& item : list) {
        Node child = toNode(QVariant(item), depth + 1);
        if (!child)
            return nullptr;
        plist_array_append_item(array.get(), child.release());
    }
    return array;
}

Node toNode(const QVariant& value, int depth)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Integers are 64-bit two's complement in both formats, so negatives round-trip.
        return Node(plist_new_uint(uint64_t(int64_t(value.toLongLong()))));
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        if (n > qulonglong(std::numeric_limits<qint64>::max()))
            return nullptr;
        return Node(plist_new_uint(uint64_t(n)));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QString:
        return stringNode(value.toString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Node(plist_new_data(bytes.constData(), uint64_t(bytes.size())));
    }
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime());
    case QMetaType::QVariantMap:
        return dictNode(value.toMap(), depth);
    case QMetaType::QVariantHash:
        return dictNode(value.toHash(), depth);
    case QMetaType::QVariantList:
        return arrayNode(value.toList(), depth);
    case QMetaType::QStringList:
        return arrayNode(value.toStringList(), depth);
    default:
        return nullptr;
    }
}

// ---- plist -> QVariant -------------------------------------------------------------------

std::optional<QVariant> fromNode(plist_t node, int depth);

QDateTime dateFromNode(plist_t node)
{
    int32_t seconds = 0;
    int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    // libplist splits a date into truncated seconds and the size of the fraction, so a date
    // before the reference date carries its fraction with the sign of the seconds.
    const qint64 fractionMs = qRound64(double(micros) / 1000.0);
    const qint64 ms = seconds < 0 ? qint64(seconds) * 1000 - fractionMs : qint64(seconds) * 1000 + fractionMs;
    return QDateTime::fromMSecsSinceEpoch(ms + referenceDateMs, Qt::UTC);
}

std::optional<QVariant> arrayFromNode(plist_t node, int depth)
{
    if (depth > PropertyList::maxDepth)
        return std::nullopt;
    QVariantList list;
    const uint32_t size = plist_array_get_size(node);
    list.reserve(qsizetype(size));
    for (uint32_t i = 0; i < size; ++i) {
        plist_t item = plist_array_get_item(node, i);
        std::optional<QVariant> value = item ? fromNode(item, depth + 1) : std::nullopt;
        if (!value)
            return std::nullopt;
        list.append(std::move(*value));
    }
    return QVariant(list);
}

std::optional<QVariant> dictFromNode(plist_t node, int depth)
{
    if (depth > PropertyList::maxDepth)
        return std::nullopt;
    QVariantMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    if (!iter)
        return std::nullopt;
    bool ok = true;
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (!item) {
            free(key);
            break;
        }
        std::optional<QVariant> value = key ? fromNode(item, depth + 1) : std::nullopt;
        if (value)
            map.insert(textOf(key, qsizetype(std::strlen(key))), std::move(*value));
        free(key);
        if (!value) {
            ok = false;
            break;
        }
    }
    free(iter);
    if (!ok)
        return std::nullopt;
    return QVariant(map);
}

std::optional<QVariant> fromNode(plist_t node, int depth)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        uint64_t n = 0;
        plist_get_uint_val(node, &n);
        return QVariant(qint64(int64_t(n)));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text || length > uint64_t(std::numeric_limits<qsizetype>::max()))
            return std::nullopt;
        return QVariant(textOf(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        if (!bytes || length > uint64_t(std::numeric_limits<qsizetype>::max()))
            return QVariant(QByteArray());
        return QVariant(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE:
        return QVariant(dateFromNode(node));
    case PLIST_ARRAY:
        return arrayFromNode(node, depth);
    case PLIST_DICT:
        return dictFromNode(node, depth);
    default:
        // Keys outside a dict, UIDs (archiver references) and anything newer have no QVariant form.
        return std::nullopt;
    }
}

// libplist writes every character of a text as it is, control characters and U+FFFE/U+FFFF
// included, although XML does not allow them; it reads them back as well. They are never
// markup, so blank them out of the copy that Qt's reader checks.
QByteArray withoutCharactersXmlForbids(QByteArray data)
{
    char* p = data.data();
    const qsizetype size = data.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = uchar(p[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            p[i] = ' ';
        } else if (c == 0xEF && i + 2 < size && uchar(p[i + 1]) == 0xBF && (uchar(p[i + 2]) & 0xFE) == 0xBE) {
            p[i] = p[i + 1] = p[i + 2] = ' ';
            i += 2;
        }
    }
    return data;
}

// libplist reads XML without recursion but frees a half-read tree by recursion, one level per
// element, and a hostile file could nest deeply enough to exhaust the stack. Check the element
// nesting with Qt's XML reader first (it recurses neither); a document that is not well-formed
// XML (a file cut short among them) is refused here as well.
// The same pass checks every date: one that is not a date or that libplist cannot hold refuses
// the file, rather than reading as another date.
bool xmlIsSafe(const QByteArray& data)
{
    // The plist element and a leaf element add two levels to the containers' own.
    constexpr int maxElementDepth = PropertyList::maxDepth + 2;
    QXmlStreamReader reader(withoutCharactersXmlForbids(data));
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maxElementDepth)
                return false;
            if (reader.name() == u"date") {
                const QDateTime date = QDateTime::fromString(reader.readElementText().trimmed(), Qt::ISODate);
                if (!date.isValid() || !secondsAreHeld(double(date.toSecsSinceEpoch() - referenceDateMs / 1000)))
                    return false;
                --depth;  // the text was read up to and with the end of the element
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return !reader.hasError();
}

// ---- binary plist object graph -----------------------------------------------------------

quint64 readBigEndian(const uchar* p, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// libplist builds a binary plist by recursion through its object references, copying shared
// objects at every reference. Before handing it the data, walk the object graph here without
// recursion: every reference must point at an object, the graph must have no cycle, its
// containers must nest at most maxDepth deep, its expanded tree must stay within a bound
// proportional to the input, its dict keys must be texts and its dates ones libplist can hold.
bool binaryGraphIsSafe(const QByteArray& data)
{
    constexpr quint64 headerSize = 8;
    constexpr quint64 trailerSize = 32;
    const quint64 size = quint64(data.size());
    if (size < headerSize + trailerSize)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const uchar* trailer = bytes + size - trailerSize;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 objectCount = readBigEndian(trailer + 8, 8);
    const quint64 rootObject = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    const quint64 tableEnd = size - trailerSize;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
        return false;
    if (objectCount == 0 || rootObject >= objectCount)
        return false;
    if (tableOffset < headerSize || tableOffset > tableEnd || objectCount > (tableEnd - tableOffset) / quint64(offsetSize))
        return false;

    struct Container
    {
        bool isContainer = false;
        quint64 refsAt = 0;
        quint64 refCount = 0;
    };
    auto offsetOf = [&](quint64 index) {
        return readBigEndian(bytes + tableOffset + index * quint64(offsetSize), offsetSize);
    };
    // The count of the object whose marker is at offset (its low four bits, or the integer that
    // follows when they are all set), and where its contents start. False past the object area.
    auto countAt = [&](quint64 offset, quint64& count, quint64& at) -> bool {
        count = bytes[offset] & 0x0F;
        at = offset + 1;
        if (count != 0x0F)
            return true;
        if (at >= tableOffset || (bytes[at] >> 4) != 0x1)
            return false;
        const int countBytes = 1 << (bytes[at] & 0x0F);
        if (countBytes > 8 || at + 1 + quint64(countBytes) > tableOffset)
            return false;
        count = readBigEndian(bytes + at + 1, countBytes);
        at += 1 + quint64(countBytes);
        return true;
    };
    // libplist takes a dict key for a C string and aborts the program on one that is not: every
    // key must be a text (ASCII or UTF-16) without a NUL character.
    auto isKeyText = [&](quint64 index) -> bool {
        if (index >= objectCount)
            return false;
        const quint64 offset = offsetOf(index);
        if (offset < headerSize || offset >= tableOffset)
            return false;
        const int kind = bytes[offset] >> 4;
        quint64 length = 0;
        quint64 at = 0;
        if ((kind != 0x5 && kind != 0x6) || !countAt(offset, length, at))
            return false;
        const quint64 unit = kind == 0x5 ? 1 : 2;
        if (length > (tableOffset - at) / unit)
            return false;
        for (quint64 i = 0; i < length; ++i) {
            if (bytes[at + i * unit] == 0 && (unit == 1 || bytes[at + i * unit + 1] == 0))
                return false;
        }
        return true;
    };
    // Reads the header of object i: whether it is an array, set or dict, and where its
    // references are. False when the header lies outside the object area.
    auto containerAt = [&](quint64 index, Container& out) -> bool {
        const quint64 offset = offsetOf(index);
        if (offset < headerSize || offset >= tableOffset)
            return false;
        const uchar marker = bytes[offset];
        const int kind = marker >> 4;
        out = Container();
        if (marker == 0x33) {
            // A date: seconds from the reference date as an 8-byte real.
            if (offset + 9 > tableOffset)
                return false;
            const quint64 bits = readBigEndian(bytes + offset + 1, 8);
            double seconds = 0;
            std::memcpy(&seconds, &bits, sizeof seconds);
            return secondsAreHeld(std::floor(seconds));
        }
        if (kind != 0xA && kind != 0xB && kind != 0xC && kind != 0xD)
            return true;
        quint64 count = 0;
        quint64 at = 0;
        if (!countAt(offset, count, at))
            return false;
        const quint64 perEntry = kind == 0xD ? 2 : 1;
        if (count > (tableOffset - at) / (perEntry * quint64(refSize)))
            return false;
        if (kind == 0xD) {
            for (quint64 i = 0; i < count; ++i) {
                if (!isKeyText(readBigEndian(bytes + at + i * quint64(refSize), refSize)))
                    return false;
            }
        }
        out.isContainer = true;
        out.refsAt = at;
        out.refCount = count * perEntry;
        return true;
    };

    const quint64 maxNodes = std::max<quint64>(quint64(1) << 20, size * 8);
    enum : uchar { Unseen, Open, Done };
    std::vector<uchar> state(objectCount, Unseen);
    std::vector<quint64> expanded(objectCount, 0);

    struct Frame
    {
        quint64 object;
        Container container;
        quint64 next;
        quint64 nodes;
    };
    std::vector<Frame> stack;
    auto enter = [&](quint64 object) -> bool {
        Frame frame{object, {}, 0, 1};
        if (!containerAt(object, frame.container))
            return false;
        if (frame.container.isContainer && stack.size() >= size_t(PropertyList::maxDepth))
            return false;
        state[object] = Open;
        stack.push_back(frame);
        return true;
    };
    if (!enter(rootObject))
        return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.container.refCount) {
            const quint64 child = readBigEndian(bytes + frame.container.refsAt + frame.next * quint64(refSize), refSize);
            ++frame.next;
            if (child >= objectCount || state[child] == Open)
                return false;
            if (state[child] == Done) {
                frame.nodes = std::min(maxNodes + 1, frame.nodes + expanded[child]);
                continue;
            }
            if (!enter(child))
                return false;
            continue;
        }
        const quint64 object = frame.object;
        expanded[object] = frame.nodes;
        state[object] = Done;
        stack.pop_back();
        if (expanded[object] > maxNodes)
            return false;
        if (!stack.empty())
            stack.back().nodes = std::min(maxNodes + 1, stack.back().nodes + expanded[object]);
    }
    return expanded[rootObject] <= maxNodes;
}

QByteArray serialize(const QVariant& value, bool binary)
{
    Node node = toNode(value, 1);
    if (!node)
        return {};
    char* out = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(node.get(), &out, &length);
    else
        plist_to_xml(node.get(), &out, &length);
    if (!out)
        return {};
    const QByteArray result(out, qsizetype(length));
    if (binary)
        plist_to_bin_free(out);
    else
        plist_to_xml_free(out);
    return result;
}

} // namespace

bool PropertyList::isPropertyList(const QVariant& value)
{
    return toNode(value, 1) != nullptr;
}

QByteArray PropertyList::toXml(const QVariant& value)
{
    return serialize(value, false);
}

QByteArray PropertyList::toBinary(const QVariant& value)
{
    return serialize(value, true);
}

std::optional<QVariant> PropertyList::fromData(const QByteArray& data)
{
    if (data.isEmpty() || quint64(data.size()) > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    const auto length = uint32_t(data.size());
    plist_t root = nullptr;
    if (plist_is_binary(data.constData(), length)) {
        if (!binaryGraphIsSafe(data))
            return std::nullopt;
        plist_from_bin(data.constData(), length, &root);
    } else {
        if (!xmlIsSafe(data))
            return std::nullopt;
        plist_from_xml(data.constData(), length, &root);
    }
    if (!root)
        return std::nullopt;
    // Checked above to nest at most a level or two past maxDepth: plist_free may recurse.
    std::optional<QVariant> value = fromNode(root, 1);
    plist_free(root);
    return value;
}

bool PropertyList::writeFile(const QString& path, const QVariant& value)
{
    const QByteArray xml = toXml(value);
    if (xml.isEmpty())
        return false;
    return Storage::writeFileAtomically(path, xml);
}

void PropertyList::writeFileInBackground(const QString& path, const QVariant& value)
{
    // The value is a copy: its implicitly shared parts are only read on the writer's thread.
    BackgroundFileWriter::shared().write(path, [value] { return toXml(value); });
}

std::optional<QVariant> PropertyList::readFile(const QString& path, qint64 maxBytes)
{
    const std::optional<QByteArray> data = Storage::readFile(path, maxBytes);
    if (!data)
        return std::nullopt;
    return fromData(*data);
}

std::optional<QVariantMap> PropertyList::readDictionary(const QString& path, qint64 maxBytes)
{
    const std::optional<QVariant> value = readFile(path, maxBytes);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}
