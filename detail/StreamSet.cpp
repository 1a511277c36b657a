/*
 * Holds up to four playable addresses in a fixed array indexed by the Quality enum, filled from an
 * episode model or a movie JSON object. Anything that fails isUsable is stored as absent. The
 * choice methods walk qualities in a preference order and return the first present address.
 * qualities, qualityOf and labelsWithCurrentFirst map stored addresses back to qualities and their
 * labels.
 */
#include "StreamSet.h"

#include "Json.h"
#include "TVPlayUrlModel.h"

#include <QStringList>
#include <QUrl>

namespace {

std::optional<QString> usableOrNone(const std::optional<QString>& address)
{
    return StreamSet::isUsable(address) ? address : std::nullopt;
}

} // namespace

StreamSet StreamSet::fromEpisode(const TVPlayUrlModel& episode)
{
    StreamSet set;
    // Positions follow the enum order: fluencyUrl is Fluent, hplayUrl Standard, sdPlayUrl High and
    // superPlayUrl Super.
    set.m_addresses = {usableOrNone(episode.fluencyUrl), usableOrNone(episode.hplayUrl),
                       usableOrNone(episode.sdPlayUrl), usableOrNone(episode.superPlayUrl)};
    return set;
}

StreamSet StreamSet::fromMovie(const QJsonValue& movieData)
{
    StreamSet set;
    // Only texts are addresses: a number or a list under one of these keys is no address.
    const auto textAt = [&](const char* key) -> std::optional<QString> {
        const QJsonValue value = Json::value(movieData, QLatin1String(key));
        return value.isString() ? usableOrNone(value.toString()) : std::nullopt;
    };
    set.m_addresses = {textAt("videoUrl"), textAt("hPlayUrl"), textAt("sdPlayUrl"), textAt("superPlayUrl")};
    return set;
}

QString StreamSet::label(Quality quality)
{
    switch (quality) {
    case Quality::Fluent:
        return QStringLiteral("流畅");
    case Quality::Standard:
        return QStringLiteral("标清");
    case Quality::High:
        return QStringLiteral("高清");
    case Quality::Super:
        // Super leaves the switch and shares the final return, which also covers any value outside
        // the four.
        break;
    }
    return QStringLiteral("超清");
}

StreamSet::Quality StreamSet::qualityOfLabel(const QString& text)
{
    // Super is not tried here: it is the answer for every text that matches none of the three, the
    // empty text included.
    for (Quality q : {Quality::Fluent, Quality::Standard, Quality::High})
        if (text == label(q))
            return q;
    return Quality::Super;
}

QList<StreamSet::Quality> StreamSet::networkOrder(const QString& networkType)
{
    // Comparison is exact and case-sensitive, so "wifi" gets the empty order and chooseForNetwork
    // then returns the empty text.
    if (networkType == QLatin1String("2G"))
        return {Quality::Fluent, Quality::Standard, Quality::High, Quality::Super};
    if (networkType == QLatin1String("3G"))
        return {Quality::Standard, Quality::High, Quality::Fluent, Quality::Super};
    if (networkType == QLatin1String("4G") || networkType == QLatin1String("WIFI"))
        return {Quality::High, Quality::Standard, Quality::Fluent, Quality::Super};
    return {};
}

bool StreamSet::isUsable(const std::optional<QString>& address)
{
    if (!address || address->isEmpty())
        return false;
    const QUrl url(*address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

std::optional<QString> StreamSet::address(Quality quality) const
{
    return m_addresses[std::size_t(quality)];
}

QString StreamSet::chooseForNetwork(const QString& networkType) const
{
    // E.g. "3G" with only fluent and super present tries standard and high, finds neither, then
    // returns the fluent address.
    for (Quality q : networkOrder(networkType))
        if (const auto a = address(q))
            return *a;
    return {};
}

QString StreamSet::addressForLabelWithFallback(const QString& text) const
{
    QList<Quality> order;
    if (text == label(Quality::Fluent))
        order = {Quality::Fluent, Quality::Standard, Quality::High, Quality::Super};
    else if (text == label(Quality::Standard))
        order = {Quality::Standard, Quality::High, Quality::Fluent, Quality::Super};
    else if (text == label(Quality::High))
        order = {Quality::High, Quality::Standard, Quality::Fluent, Quality::Super};
    else if (text == label(Quality::Super))
        order = {Quality::Super};
    for (Quality q : order)
        if (const auto a = address(q))
            return *a;
    return {};
}

QList<StreamSet::Quality> StreamSet::qualities() const
{
    QList<Quality> present;
    // Index order makes the list run fluent, standard, high, super.
    for (int i = 0; i < kCount; ++i)
        if (m_addresses[std::size_t(i)])
            present.append(Quality(i));
    return present;
}

std::optional<StreamSet::Quality> StreamSet::qualityOf(const QString& address) const
{
    if (address.isEmpty())
        return std::nullopt;
    // An absent slot never equals a text. When two qualities hold the same address, the lower
    // index wins.
    for (int i = 0; i < kCount; ++i)
        if (m_addresses[std::size_t(i)] == address)
            return Quality(i);
    return std::nullopt;
}

QStringList StreamSet::labelsWithCurrentFirst(const std::optional<Quality>& current) const
{
    QStringList labels;
    for (Quality q : qualities())
        labels.append(label(q));
    if (current) {
        const qsizetype at = labels.indexOf(label(*current));
        // At 0 the label is already first, and −1 (current not present) leaves the list as it is.
        // E.g. fluent and high present, current high: 高清, 流畅.
        if (at > 0)
            labels.move(at, 0);
    }
    return labels;
}
