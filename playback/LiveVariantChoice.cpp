/*
 * Turns an HLS master playlist into the stream addresses the quality menu offers, then picks the
 * one to play. variantAddresses scans the text line by line, pairing each #EXT-X-STREAM-INF line
 * with the next address line, drops variants without a picture, resolves relative addresses
 * against the master's link and orders the result. liveChoice and sportChoice each pick a
 * different rung of that list and end a non-empty menu list with the master link.
 * chooseInBackground runs the given rule on the thread pool and hands the Choice back on the main
 * thread.
 */
#include "LiveVariantChoice.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QStringTokenizer>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

LiveVariantChoice::Choice playLinkOnly(const QString& playLink)
{
    // No variants: the master link itself plays with an empty list, which the panel takes as no
    // list, so the quality button is hidden.
    return LiveVariantChoice::Choice{playLink, {}};
}

// The value of an attribute in an attribute line ("#TAG:NAME=VALUE,NAME="VALUE",..."), without
// its quotes; none when the line does not have it.
std::optional<QStringView> attributeValue(QStringView line, QStringView name)
{
    // Attributes start after the first colon; a line without one has none.
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    // For #EXT-X-STREAM-INF:BANDWIDTH=800000,CODECS="avc1.64001f,mp4a.40.2" and CODECS, the first
    // pass reads BANDWIDTH up to the comma; the second skips the opening quote and returns
    // avc1.64001f,mp4a.40.2 up to the closing quote.
    qsizetype at = colon + 1;
    while (at < line.size()) {
        const qsizetype equals = line.indexOf(u'=', at);
        if (equals < 0)
            return std::nullopt;
        const QStringView key = line.sliced(at, equals - at).trimmed();
        QStringView value;
        qsizetype next = -1;
        if (equals + 1 < line.size() && line.at(equals + 1) == u'"') {
            // A quoted text may hold commas.
            const qsizetype close = line.indexOf(u'"', equals + 2);
            // An unclosed quote takes the rest of the line as the value, and the scan ends after
            // this key.
            const qsizetype end = close < 0 ? line.size() : close;
            value = line.sliced(equals + 2, end - equals - 2);
            next = close < 0 ? -1 : line.indexOf(u',', close);
        } else {
            next = line.indexOf(u',', equals + 1);
            const qsizetype end = next < 0 ? line.size() : next;
            value = line.sliced(equals + 1, end - equals - 1).trimmed();
        }
        // Names match case-sensitively, and the first match wins.
        if (key == name)
            return value;
        if (next < 0)
            return std::nullopt;
        at = next + 1;
    }
    return std::nullopt;
}

// Whether a codec of an HLS CODECS list (RFC 6381: "avc1.64001f", "mp4a.40.2") is a video one.
bool isVideoCodec(QStringView codec)
{
    static const QStringList videoEntries = {
        QStringLiteral("avc1"), QStringLiteral("avc2"), QStringLiteral("avc3"), QStringLiteral("avc4"),
        QStringLiteral("hvc1"), QStringLiteral("hev1"), QStringLiteral("dvh1"), QStringLiteral("dvhe"),
        QStringLiteral("dva1"), QStringLiteral("dvav"), QStringLiteral("dav1"), QStringLiteral("av01"),
        QStringLiteral("vp08"), QStringLiteral("vp09"), QStringLiteral("vvc1"), QStringLiteral("vvi1"),
        QStringLiteral("mp4v")};
    codec = codec.trimmed();
    const qsizetype dot = codec.indexOf(u'.');
    // Only the part before the first dot counts: avc1.64001f gives avc1 (video), mp4a.40.2 gives
    // mp4a (not video); the comparison ignores case.
    const QStringView entry = dot < 0 ? codec : codec.first(dot);
    return std::any_of(videoEntries.begin(), videoEntries.end(),
                       [entry](const QString& video) { return entry.compare(video, Qt::CaseInsensitive) == 0; });
}

// Whether the variant of an attribute line has a picture. A line that names no codecs is taken
// to have one; so is one with a resolution.
bool hasPicture(QStringView attributeLine)
{
    // With RESOLUTION present the codecs are never looked at.
    if (attributeValue(attributeLine, u"RESOLUTION"))
        return true;
    const std::optional<QStringView> codecs = attributeValue(attributeLine, u"CODECS");
    if (!codecs)
        return true;
    // One video codec is enough; CODECS="mp4a.40.2" alone gives false, and the variant is dropped.
    for (QStringView codec : qTokenize(*codecs, u','))
        if (isVideoCodec(codec))
            return true;
    return false;
}

bool isMediaPlaylistTag(QStringView line)
{
    // Either tag means the text is itself a media playlist rather than a master.
    return line.startsWith(u"#EXTINF") || line.startsWith(u"#EXT-X-TARGETDURATION");
}

// A variant's address line that does not begin with "http", taken relative to the master's
// address; empty when it is no address.
QString resolvedAddress(const QUrl& base, QStringView line)
{
    const QUrl relative(line.trimmed().toString(), QUrl::StrictMode);
    if (!relative.isValid() || !base.isValid())
        return {};
    return base.resolved(relative).toString(QUrl::FullyEncoded);
}

} // namespace

QStringList LiveVariantChoice::variantAddresses(const QString& playlist, const QString& playLink)
{
    const QUrl base(trimmedAddress(playLink), QUrl::StrictMode);
    QStringList addresses;
    QList<QStringView> attributeLines;
    // The last attribute line still waits for its address line.
    bool attributesPending = false;
    bool mediaPlaylist = false;
    for (const QStringView line : qTokenize(playlist, u'\n')) {
        if (line.startsWith(u"#EXT-X-STREAM-INF")) {
            attributeLines.append(line);
            attributesPending = true;
            continue;
        }
        // A media playlist ends the scan and, below, empties everything, so the choice falls back
        // to the master link.
        if (isMediaPlaylistTag(line)) {
            mediaPlaylist = true;
            break;
        }
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        // An address line outside a STREAM-INF pair is kept only when it begins with "http"; a
        // relative stray line is skipped.
        const bool absolute = line.startsWith(u"http");
        if (!absolute && !attributesPending)
            continue;
        // An address line without a pending attribute line counts as having a picture.
        const bool picture = !attributesPending || hasPicture(attributeLines.last());
        attributesPending = false;
        if (!picture) {
            // No picture quality, nor is its attribute line one of the ladder's.
            attributeLines.removeLast();
            continue;
        }
        const QString address = absolute ? line.toString() : resolvedAddress(base, line);
        // An unplayable address is dropped, but its attribute line stays and still counts in the
        // order check below.
        if (isPlayableAddress(address))
            addresses.append(address);
    }
    if (mediaPlaylist) {
        addresses.clear();
        attributeLines.clear();
    }
    // The addresses are reversed when the first kept attribute line is shorter than the last: a
    // 34-character first line and a 60-character last one flip the order. One attribute line never
    // reverses anything.
    if (attributeLines.size() > 1 && attributeLines.first().size() < attributeLines.last().size())
        std::reverse(addresses.begin(), addresses.end());
    yLog() << QStringLiteral("----:%1").arg(addresses.size());
    return addresses;
}

LiveVariantChoice::Choice LiveVariantChoice::liveChoice(const QString& playlist, const QString& playLink)
{
    const QStringList a = variantAddresses(playlist, playLink);
    Choice choice;
    // Three or more, e.g. [A, B, C]: C plays, and the list is C, B, master; B is left out when it
    // equals C.
    if (a.size() >= 3) {
        choice.play = a.last();
        choice.list = {choice.play};
        if (a.at(1) != choice.play)
            choice.list.append(a.at(1));
    } else if (a.size() == 2) {
        choice.play = a.last();
        choice.list = {a.last(), a.first()};
    } else if (a.size() == 1) {
        choice.play = a.first();
        choice.list = {choice.play};
    } else {
        return playLinkOnly(playLink);
    }
    choice.list.append(playLink);
    return choice;
}

LiveVariantChoice::Choice LiveVariantChoice::sportChoice(const QString& playlist, const QString& playLink)
{
    const QStringList a = variantAddresses(playlist, playLink);
    if (a.isEmpty())
        return playLinkOnly(playLink);
    Choice choice;
    // From [A, B, C] the second, B, plays and the list is B, C, master; from [A] it is A, master.
    choice.play = a.size() >= 2 ? a.at(1) : a.first();
    choice.list = {choice.play};
    if (a.size() >= 2 && a.last() != choice.play)
        choice.list.append(a.last());
    choice.list.append(playLink);
    return choice;
}

void LiveVariantChoice::chooseInBackground(QObject* context, Rule rule, const QString& playlist,
                                           const QString& playLink, std::function<void(const Choice&)> done)
{
    // The worker holds only the texts and the rule; the completion waits on the main thread (with
    // the application as the continuation's context, which outlives every screen) and is
    // dropped there when context has gone meanwhile.
    auto promise = std::make_shared<QPromise<Choice>>();
    promise->future().then(QCoreApplication::instance(),
                           [guard = QPointer<QObject>(context), done = std::move(done)](const Choice& choice) {
                               if (guard && done)
                                   done(choice);
                           });
    // The task captures its own copies of the two texts and the rule, and holds no pointer to
    // context.
    QThreadPool::globalInstance()->start([promise, rule, playlist, playLink] {
        promise->start();
        promise->addResult(rule(playlist, playLink));
        promise->finish();
    });
}

QStringList LiveVariantChoice::liveMenuLabels(qsizetype count)
{
    // Three labels for three or more addresses, two for two, and one for one or none.
    if (count >= 3)
        return {QStringLiteral("畅清"), QStringLiteral("高清"), QStringLiteral("自适应")};
    if (count == 2)
        return {QStringLiteral("畅清"), QStringLiteral("自适应")};
    return {QStringLiteral("自适应")};
}

QStringList LiveVariantChoice::sportMenuLabels(qsizetype count)
{
    // The same sizes as liveMenuLabels, with the first two labels in the opposite order.
    if (count >= 3)
        return {QStringLiteral("高清"), QStringLiteral("畅清"), QStringLiteral("自适应")};
    if (count == 2)
        return {QStringLiteral("高清"), QStringLiteral("自适应")};
    return {QStringLiteral("自适应")};
}

bool LiveVariantChoice::isPlayableAddress(const QString& address)
{
    // Trimmed first, so surrounding spaces don't fail an address; the scheme is compared in lower
    // case, so HTTP passes, while a URL with an empty host fails.
    const QUrl url(trimmedAddress(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString LiveVariantChoice::trimmedAddress(const QString& address)
{
    return address.trimmed();
}
