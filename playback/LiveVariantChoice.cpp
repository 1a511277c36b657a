#include "LiveVariantChoice.h"

#include "Log.h"

#include <QUrl>

#include <algorithm>

namespace {

LiveVariantChoice::Choice playLinkOnly(const QString& playLink)
{
    return LiveVariantChoice::Choice{playLink, {}};
}

} // namespace

QStringList LiveVariantChoice::variantAddresses(const QString& playlist)
{
    QStringList addresses;
    QStringList attributeLines;
    for (const QString& line : playlist.split(u'\n')) {
        if (line.startsWith(QLatin1String("http"))) {
            if (isPlayableAddress(line))
                addresses.append(line);
        } else if (line.startsWith(QLatin1String("#EXT-X-STREAM-INF"))) {
            attributeLines.append(line);
        }
    }
    if (attributeLines.size() > 1 && attributeLines.first().size() < attributeLines.last().size())
        std::reverse(addresses.begin(), addresses.end());
    yLog() << QStringLiteral("----:%1").arg(addresses.size());
    return addresses;
}

LiveVariantChoice::Choice LiveVariantChoice::liveChoice(const QString& playlist, const QString& playLink)
{
    const QStringList a = variantAddresses(playlist);
    Choice choice;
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
    const QStringList a = variantAddresses(playlist);
    if (a.isEmpty())
        return playLinkOnly(playLink);
    Choice choice;
    choice.play = a.size() >= 2 ? a.at(1) : a.first();
    choice.list = {choice.play};
    if (a.size() >= 2 && a.last() != choice.play)
        choice.list.append(a.last());
    choice.list.append(playLink);
    return choice;
}

QStringList LiveVariantChoice::liveMenuLabels(qsizetype count)
{
    if (count >= 3)
        return {QStringLiteral("畅清"), QStringLiteral("高清"), QStringLiteral("自适应")};
    if (count == 2)
        return {QStringLiteral("畅清"), QStringLiteral("自适应")};
    return {QStringLiteral("自适应")};
}

QStringList LiveVariantChoice::sportMenuLabels(qsizetype count)
{
    if (count >= 3)
        return {QStringLiteral("高清"), QStringLiteral("畅清"), QStringLiteral("自适应")};
    if (count == 2)
        return {QStringLiteral("高清"), QStringLiteral("自适应")};
    return {QStringLiteral("自适应")};
}

bool LiveVariantChoice::isPlayableAddress(const QString& address)
{
    const QUrl url(trimmedAddress(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString LiveVariantChoice::trimmedAddress(const QString& address)
{
    return address.trimmed();
}
