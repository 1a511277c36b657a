#include "base/Settings.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>

// The settings file is Qt's INI format, read here from memory exactly as QSettings reads a file
// of it: lines, comments, quoting, escapes, comma lists, sections, %-escaped keys and the
// @-prefixed values QSettings writes.
namespace {

enum : quint8 { Space = 1, Special = 2 };

// White space before a line, and the bytes the reading of a line looks at.
constexpr std::array<quint8, 256> charTraits = [] {
    std::array<quint8, 256> traits{};
    for (const char c : {' ', '\t', '\n', '\r'})
        traits[uchar(c)] |= Space;
    for (const char c : {'\n', '\r', '"', ';', '=', '\\'})
        traits[uchar(c)] |= Special;
    return traits;
}();

bool isIniSpace(char c)
{
    return charTraits[uchar(c)] & Space;
}

// Finds the next logical line from dataPos on: leading white space and whole comment lines
// skipped, a backslash escaping the next character (a line break among them), quotes joining
// lines. equalsPos is the first '=' outside quotes, or -1. False once nothing is left.
bool readLine(QByteArrayView data, qsizetype& dataPos, qsizetype& lineStart, qsizetype& lineLen,
              qsizetype& equalsPos)
{
    const char* const bytes = data.data();
    const qsizetype dataLen = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = dataPos;
    while (lineStart < dataLen && isIniSpace(bytes[lineStart]))
        ++lineStart;

    qsizetype i = lineStart;
    while (i < dataLen) {
        while (!(charTraits[uchar(bytes[i])] & Special)) {
            if (++i == dataLen)
                goto done;
        }
        const char ch = bytes[i++];
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            if (i < dataLen) {
                const char escaped = bytes[i++];
                if (i < dataLen) {
                    const char next = bytes[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == lineStart + 1) {
                while (i < dataLen && bytes[i] != '\n' && bytes[i] != '\r')
                    ++i;
                while (i < dataLen && isIniSpace(bytes[i]))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    dataPos = i;
    lineLen = i - lineStart;
    return lineLen > 0;
}

// A key or section name as written: UTF-8, '\' for '/', %XX and %UXXXX for any character.
void appendUnescapedKey(QByteArrayView key, QString& result)
{
    const QString decoded = QString::fromUtf8(key);
    if (!decoded.contains(u'\\') && !decoded.contains(u'%')) {
        result += decoded;
        return;
    }
    const qsizetype size = decoded.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar ch = decoded.at(i);
        if (ch == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (ch != u'%' || i == size - 1) {
            result += ch;
            ++i;
            continue;
        }
        qsizetype firstDigit = i + 1;
        qsizetype digits = 2;
        if (decoded.at(i + 1) == u'U') {
            ++firstDigit;
            digits = 4;
        }
        bool ok = false;
        const ushort code = firstDigit + digits > size
            ? 0 : QStringView(decoded).sliced(firstDigit, digits).toUShort(&ok, 16);
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = firstDigit + digits;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void chopTrailingSpaces(QString& text, qsizetype limit)
{
    qsizetype n = text.size() - 1;
    while (n >= limit && (text.at(n) == u' ' || text.at(n) == u'\t'))
        text.truncate(n--);
}

// A value as written: quotes, C escapes (\n, \x41, \101, ...), commas between the items of a
// list, white space around unquoted items dropped. True when the value is a list (then in
// list, else in text).
bool unescapedStringList(QByteArrayView str, QString& text, QStringList& list)
{
    static constexpr char escapeCodes[][2] = {
        {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
        {'v', '\v'}, {'"', '"'}, {'?', '?'}, {'\'', '\''}, {'\\', '\\'},
    };
    enum class State { SkipSpaces, Normal, HexEscape, OctEscape };

    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    char16_t escapeValue = 0;
    qsizetype i = 0;
    qsizetype chopLimit = 0;
    // One decoder for the whole value: a character's bytes may lie on both sides of an escape.
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    State state = State::SkipSpaces;
    const char* const bytes = str.data();

    for (;;) {
        switch (state) {
        case State::SkipSpaces:
            while (i < str.size() && (bytes[i] == ' ' || bytes[i] == '\t'))
                ++i;
            state = State::Normal;
            break;
        case State::Normal: {
            chopLimit = text.size();
            while (i < str.size() && state == State::Normal) {
                const char c = bytes[i];
                if (c == '\\') {
                    ++i;
                    if (i >= str.size())
                        goto end;
                    const char escaped = bytes[i++];
                    bool known = false;
                    for (const auto& code : escapeCodes) {
                        if (escaped == code[0]) {
                            text += QLatin1Char(code[1]);
                            known = true;
                            break;
                        }
                    }
                    if (known) {
                        chopLimit = text.size();
                        continue;
                    }
                    if (escaped == 'x') {
                        escapeValue = 0;
                        if (i >= str.size())
                            goto end;
                        if (hexValue(bytes[i]) >= 0) {
                            state = State::HexEscape;
                            continue;
                        }
                    } else if (escaped >= '0' && escaped <= '7') {
                        escapeValue = char16_t(escaped - '0');
                        state = State::OctEscape;
                        continue;
                    } else if (escaped == '\n' || escaped == '\r') {
                        if (i < str.size()) {
                            const char next = bytes[i];
                            if ((next == '\n' || next == '\r') && next != escaped)
                                ++i;
                        }
                    }
                    // Any other escaped character is dropped.
                    chopLimit = text.size();
                } else if (c == '"') {
                    ++i;
                    quoted = true;
                    inQuotes = !inQuotes;
                    if (!inQuotes)
                        state = State::SkipSpaces;
                } else if (c == ',' && !inQuotes) {
                    if (!quoted)
                        chopTrailingSpaces(text, chopLimit);
                    if (!isList) {
                        isList = true;
                        list.clear();
                    }
                    list.append(text);
                    text.clear();
                    quoted = false;
                    ++i;
                    state = State::SkipSpaces;
                } else {
                    qsizetype j = i + 1;
                    while (j < str.size() && bytes[j] != '\\' && bytes[j] != '"' && bytes[j] != ',')
                        ++j;
                    text += fromUtf8(str.sliced(i, j - i));
                    i = j;
                }
            }
            if (state != State::Normal)
                break;
            if (!quoted)
                chopTrailingSpaces(text, chopLimit);
            goto end;
        }
        case State::HexEscape:
        case State::OctEscape: {
            const bool hex = state == State::HexEscape;
            while (i < str.size()) {
                const char c = bytes[i];
                if (hex && hexValue(c) >= 0) {
                    escapeValue = char16_t((escapeValue << 4) + hexValue(c));
                } else if (!hex && c >= '0' && c <= '7') {
                    escapeValue = char16_t((escapeValue << 3) + (c - '0'));
                } else {
                    break;
                }
                ++i;
            }
            text += QChar(escapeValue);
            if (i >= str.size())
                goto end;
            state = State::Normal;
            break;
        }
        }
    }
end:
    if (isList)
        list.append(text);
    return isList;
}

// The arguments of "@Size(w h)" and its like: split at each space and each ')'.
qsizetype argumentCount(const QString& s, qsizetype open)
{
    qsizetype count = 0;
    for (qsizetype i = open + 1; i < s.size(); ++i)
        count += s.at(i) == u' ' || s.at(i) == u')';
    return count;
}

// A single value: "@@" escapes a leading '@'; "@ByteArray(...)", "@String(...)",
// "@Variant(...)" (a QDataStream of a QVariant), "@DateTime(...)", "@Rect(...)", "@Size(...)",
// "@Point(...)" and "@Invalid()" are typed values.
QVariant stringToVariant(const QString& s)
{
    if (s.startsWith(u'@')) {
        if (s.endsWith(u')')) {
            if (s.startsWith(QLatin1String("@ByteArray("))) {
                return QVariant(QStringView(s).sliced(11).chopped(1).toLatin1());
            } else if (s.startsWith(QLatin1String("@String("))) {
                return QVariant(QStringView(s).sliced(8).chopped(1).toString());
            } else if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
                const bool dateTime = s.at(1) == u'D';
                QByteArray bytes = QStringView(s).sliced(dateTime ? 10 : 9).toLatin1();
                QDataStream stream(&bytes, QIODevice::ReadOnly);
                stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
                QVariant result;
                stream >> result;
                return result;
            } else if (s.startsWith(QLatin1String("@Rect("))) {
                if (argumentCount(s, 5) == 4)
                    return QVariant(QRect());
            } else if (s.startsWith(QLatin1String("@Size("))) {
                if (argumentCount(s, 5) == 2)
                    return QVariant(QSize());
            } else if (s.startsWith(QLatin1String("@Point("))) {
                if (argumentCount(s, 6) == 2)
                    return QVariant(QPoint());
            } else if (s == QLatin1String("@Invalid()")) {
                return QVariant();
            }
        }
        if (s.startsWith(QLatin1String("@@")))
            return QVariant(s.sliced(1));
    }
    return QVariant(s);
}

QVariant stringListToVariant(const QStringList& items)
{
    QStringList texts = items;
    for (QString& item : texts) {
        if (!item.startsWith(u'@'))
            continue;
        if (item.size() < 2 || item.at(1) != u'@') {
            QVariantList values;
            for (const QString& s : items)
                values.append(stringToVariant(s));
            return values;
        }
        item.remove(0, 1);
    }
    return texts;
}

// Every key=value line of one part of a section's text into values, later lines winning.
void readSection(const QString& section, QByteArrayView data, QMap<QString, QVariant>& values)
{
    qsizetype dataPos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLen = 0;
    qsizetype equalsPos = -1;
    while (readLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        if (equalsPos == -1)
            continue;
        const QByteArrayView line = data.sliced(lineStart, lineLen);
        equalsPos -= lineStart;
        QString key = section;
        appendUnescapedKey(line.first(equalsPos).trimmed(), key);
        QString text;
        QStringList list;
        values.insert(key, unescapedStringList(line.sliced(equalsPos + 1), text, list)
                               ? stringListToVariant(list) : stringToVariant(text));
    }
}

// The values of a settings file's text by key ("section/key" inside a section). A section that
// comes back later continues where it stopped, and the sections are read in the order of their
// names.
QMap<QString, QVariant> readIni(QByteArrayView data)
{
    // The parts of each section's text, in order.
    QMap<QString, QList<QByteArrayView>> sections;
    QString section;
    qsizetype partStart = 0;
    // A byte-order mark is passed over while looking for sections, yet stays in the text of the
    // first part.
    qsizetype dataPos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    qsizetype lineStart = 0;
    qsizetype lineLen = 0;
    qsizetype equalsPos = -1;
    while (readLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        const QByteArrayView line = data.sliced(lineStart, lineLen);
        if (!line.startsWith('['))
            continue;
        sections[section].append(data.sliced(partStart, lineStart - partStart));
        qsizetype close = line.indexOf(']');
        if (close < 0)
            close = lineLen;
        const QByteArrayView name = line.first(close).sliced(1).trimmed();
        section.clear();
        if (name.compare("general", Qt::CaseInsensitive) != 0) {
            if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1));
            else
                appendUnescapedKey(name, section);
            section += u'/';
        }
        partStart = dataPos;
    }
    sections[section].append(data.sliced(partStart));

    QMap<QString, QVariant> values;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        for (const QByteArrayView part : it.value())
            readSection(it.key(), part, values);
    }
    return values;
}

// A key as looked up: no leading, trailing or doubled '/'.
QString normalizedKey(const QString& key)
{
    if (!key.startsWith(u'/') && !key.endsWith(u'/') && !key.contains(QLatin1String("//")))
        return key;
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

} // namespace

Settings& Settings::instance()
{
    static Settings settings;
    return settings;
}

QString Settings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/yarro/yarro.conf";
}

Settings::Source Settings::source(const QString& givenPath)
{
    if (!givenPath.isEmpty())
        return {givenPath, true};
    const QString fromEnv = qEnvironmentVariable("YARRO_CONFIG");
    if (!fromEnv.isEmpty())
        return {fromEnv, true};
    return {defaultPath(), false};
}

Settings::LoadResult Settings::load(const QString& path)
{
    m_path = path;
    m_values.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return LoadResult::Missing;
    if (!info.isFile() || !info.isReadable())
        return LoadResult::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    loadText(file.readAll());
    return LoadResult::Loaded;
}

void Settings::loadText(QByteArrayView text)
{
    m_values.clear();
    const QMap<QString, QVariant> values = readIni(text);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A key is looked up as a path, so "a//b" finds what "a/b" holds, if anything.
        const QString lookedUp = normalizedKey(it.key());
        const QVariant v = it.key().isEmpty() ? QVariant() : lookedUp == it.key() ? it.value() : values.value(lookedUp);
        // A value with a comma comes back as a list; keep the text as written.
        m_values.insert(it.key(), v.typeId() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString());
    }
}

QString Settings::value(const QString& key, const QString& defaultValue) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->isEmpty())
        return defaultValue;
    return *it;
}

bool Settings::contains(const QString& key) const
{
    return m_values.contains(key);
}

QStringList Settings::keys() const
{
    QStringList keys = m_values.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

void Settings::set(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

void Settings::remove(const QString& key)
{
    m_values.remove(key);
}

void Settings::clear()
{
    m_values.clear();
}
