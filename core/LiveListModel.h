#pragma once

#include <QString>

#include <optional>

// One programme-guide row.
// A list record: every field an optional text, absent until set; copied by value.
struct LiveListModel
{
    std::optional<QString> liveListEventName;
    std::optional<QString> liveListDescription;
    std::optional<QString> liveListId;
    std::optional<QString> liveListStartTime;
    std::optional<QString> liveListEndTime;
    std::optional<QString> liveListEventType;

    bool operator==(const LiveListModel& other) const;
};
