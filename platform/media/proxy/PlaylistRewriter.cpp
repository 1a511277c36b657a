/*
 * Rewrites a playlist one line at a time. Each line is cut at a line end and loses its trailing
 * blanks. A line that begins with "#" goes to rewriteTag, and any other non-empty line goes whole
 * to relayed as an address. relayed trims the text, parses it tolerantly, resolves it against base
 * and asks the relay for its replacement. One nullopt from the relay, or output past mostBytes,
 * ends the whole rewrite with nothing.
 */
#include "media/proxy/PlaylistRewriter.h"

#include "media/proxy/MasterPlaylistCheck.h"

#include <algorithm>

namespace {

// Blank as the engine's reader takes it (C's isspace).
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<QByteArray> relayed(QByteArrayView address, const QUrl& base, const PlaylistRewriter::Relay& relay)
{
    // Trimming drops leading blanks of an address line (trailing ones are already gone) and any
    // blanks a quoted URI value carried.
    const QUrl url = QUrl::fromEncoded(address.trimmed().toByteArray(), QUrl::TolerantMode);
    return relay(base.resolved(url));
}

// A tag line: the attributes after its first ":" are read as the engine reads them (comma- or
// blank-separated NAME=VALUE, a value quoted up to the next unescaped quote, else up to the next
// comma or blank), and the value of each one named URI is replaced.
std::optional<QByteArray> rewriteTag(QByteArrayView line, const QUrl& base, const PlaylistRewriter::Relay& relay)
{
    const qsizetype colon = line.indexOf(':');
    // A line with no ":" or no "URI=" after it comes back byte for byte. A "URI=" found only
    // inside another value still reaches the full parse below, which copies every attribute
    // unchanged because none is named URI.
    if (colon < 0 || !line.sliced(colon).contains("URI="))
        return line.toByteArray();
    QByteArray out = line.first(colon + 1).toByteArray();
    qsizetype at = colon + 1;
    const qsizetype size = line.size();
    while (at < size) {
        const qsizetype from = at;
        // Separators are copied as they stand, so the line keeps its own spacing and commas.
        while (at < size && (isSpace(line[at]) || line[at] == ','))
            ++at;
        out += line.sliced(from, at - from);
        if (at == size)
            break;
        const qsizetype equals = line.indexOf('=', at);
        // With no "=" left, the rest of the line is copied unchanged.
        if (equals < 0) {
            out += line.sliced(at);
            break;
        }
        const QByteArrayView name = line.sliced(at, equals - at);
        qsizetype end = equals + 1;
        QByteArray value;
        // In a quoted value, a backslash takes the next byte literally, so URI="a\"b" gives a"b.
        // The value ends at the closing quote, or at the line's end when none follows.
        if (end < size && line[end] == '"') {
            ++end;
            while (end < size && line[end] != '"') {
                if (line[end] == '\\') {
                    if (end + 1 >= size)
                        break;
                    value += line[end + 1];
                    end += 2;
                } else {
                    value += line[end++];
                }
            }
            if (end < size && line[end] == '"')
                ++end;
        } else {
            while (end < size && !isSpace(line[end]) && line[end] != ',')
                value += line[end++];
        }
        if (name == "URI") {
            const std::optional<QByteArray> address = relayed(value, base, relay);
            if (!address)
                return std::nullopt;
            // The replacement is always written quoted, even where the original was bare, so
            // URI=key becomes URI="…". The relay's text is promised free of quotes.
            out += "URI=\"" + *address + '"';
        } else {
            out += line.sliced(at, end - at);
        }
        at = end;
    }
    return out;
}

}  // namespace

std::optional<QByteArray> PlaylistRewriter::rewrite(QByteArrayView playlist, const QUrl& base, const Relay& relay,
                                                    qint64 mostBytes)
{
    QByteArray out;
    // The reservation is capped at mostBytes + 1, since output past that is thrown away.
    out.reserve(std::min(playlist.size(), mostBytes + 1));
    for (qsizetype at = 0; at < playlist.size();) {
        qsizetype end = at;
        while (end < playlist.size() && !MasterPlaylistCheck::isLineEnd(playlist[end]))
            ++end;
        QByteArrayView line = playlist.sliced(at, end - at);
        while (!line.isEmpty() && isSpace(line.back()))
            line.chop(1);
        if (!line.isEmpty()) {
            const std::optional<QByteArray> rewritten =
                line.startsWith('#') ? rewriteTag(line, base, relay) : relayed(line, base, relay);
            if (!rewritten)
                return std::nullopt;
            out += *rewritten;
        }
        // Every line, even an empty one, ends in a line feed, so blank lines survive and a "\r\n"
        // end becomes "\n".
        out += '\n';
        // Checking after each line stops a large playlist as soon as the bound is crossed, instead
        // of building it whole.
        if (out.size() > mostBytes)
            return std::nullopt;
        // A carriage return and a line feed end one line.
        at = end + (end + 1 < playlist.size() && playlist[end] == '\r' && playlist[end + 1] == '\n' ? 2 : 1);
    }
    return out;
}
