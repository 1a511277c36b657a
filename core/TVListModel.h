#pragma once

#include <QString>

#include <optional>

// A series or variety tile of the home screen.
// A list record: every field an optional text, absent until set; copied by value.
struct TVListModel
{
    std::optional<QString> TVcid;
    std::optional<QString> TVimgUrl;
    std::optional<QString> TVscreenShotUrl;
    std::optional<QString> TVserieName;

    bool operator==(const TVListModel& other) const;
};
