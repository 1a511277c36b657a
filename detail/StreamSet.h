#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <array>
#include <optional>

struct TVPlayUrlModel;

// The up to four stream addresses of one programme, one per quality, and the choices the detail
// pages make among them: by network type, by quality label, and back from an address to its
// label. An address counts only when it is an http or https address; null, absent, empty and any
// other text count as missing.
class StreamSet
{
public:
    enum class Quality { Fluent, Standard, High, Super };

    StreamSet() = default;
    // An episode: fluencyUrl, hplayUrl, sdPlayUrl, superPlayUrl.
    static StreamSet fromEpisode(const TVPlayUrlModel& episode);
    // A movie object: videoUrl, hPlayUrl, sdPlayUrl, superPlayUrl.
    static StreamSet fromMovie(const QJsonValue& movieData);

    // "流畅", "标清", "高清", "超清".
    static QString label(Quality quality);
    // The quality a label names; any other label names super definition.
    static Quality qualityOfLabel(const QString& label);
    // The order of preference for a network type ("2G", "3G", "4G", "WIFI"); none for any other.
    static QList<Quality> networkOrder(const QString& networkType);
    // Whether an address from a reply may be played.
    static bool isUsable(const std::optional<QString>& address);

    // The address of a quality; absent when missing.
    std::optional<QString> address(Quality quality) const;
    // The first present address in the order of the network type; the empty text when none.
    QString chooseForNetwork(const QString& networkType) const;
    // The first present address in the fallback order of a label (used for the episode list of a
    // picked quality): 流畅 fluent, standard, high, super; 标清 standard, high, fluent, super;
    // 高清 high, standard, fluent, super; 超清 super only; the empty text for any other label.
    QString addressForLabelWithFallback(const QString& label) const;
    // The qualities present, fluent first.
    QList<Quality> qualities() const;
    // The first quality whose present address is this one.
    std::optional<Quality> qualityOf(const QString& address) const;
    // The present labels, fluent first, with current (when present) moved to the front.
    QStringList labelsWithCurrentFirst(const std::optional<Quality>& current) const;

private:
    static constexpr int kCount = 4;
    std::array<std::optional<QString>, kCount> m_addresses;
};
