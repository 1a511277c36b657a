#pragma once

#include <QString>

#include <optional>

// A live channel with three stream addresses.
// A list record: every field an optional text, absent until set; copied by value.
struct LiveIfoListModel
{
    std::optional<QString> liveCplayUrl;
    std::optional<QString> liveHplayUrl;
    std::optional<QString> liveLogo;
    std::optional<QString> liveName;
    std::optional<QString> liveSplayUrl;
    std::optional<QString> liveScreenshot;
    std::optional<QString> liveType;

    bool operator==(const LiveIfoListModel& other) const;
};
