#pragma once

#include <QString>

#include <optional>

// A programme event.
// A list record: every field an optional text, absent until set; copied by value.
struct LiveEventListModel
{
    std::optional<QString> eventId;
    std::optional<QString> eventStartTime;
    std::optional<QString> eventEndTime;
    std::optional<QString> eventDescription;
    std::optional<QString> eventEventName;
    std::optional<QString> eventEventType;

    bool operator==(const LiveEventListModel& other) const;
};
