#pragma once

#include <QString>

#include <optional>

// A regional live channel.
// A list record: every field an optional text, absent until set; copied by value.
struct LiveSouthChannelListModel
{
    std::optional<QString> south_cResUrl;
    std::optional<QString> south_channelId;
    std::optional<QString> south_channelLogo;
    std::optional<QString> south_channelName;
    std::optional<QString> south_hResUrl;
    std::optional<QString> south_programNext;
    std::optional<QString> south_programPlaying;
    std::optional<QString> south_screenshotUrl;

    bool operator==(const LiveSouthChannelListModel& other) const;
};
