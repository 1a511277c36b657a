#pragma once

#include <QString>

#include <optional>

// One item of a recommend or watching strip of the detail pages.
// A list record: every field an optional text, absent until set; copied by value.
struct HotListModel
{
    std::optional<QString> hotContentId;
    std::optional<QString> hotContentName;
    std::optional<QString> hotImgUrl;
    std::optional<QString> hotScreenShotUrl;

    bool operator==(const HotListModel& other) const;
};
