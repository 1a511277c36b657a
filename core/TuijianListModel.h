#pragma once

#include <QString>

#include <optional>

// One recommendation, search result or play record; TuijianVideoType is the content type code
// ("01" series or variety, "02" movie, "03" hot clip).
// A list record: every field an optional text, absent until set; copied by value.
struct TuijianListModel
{
    std::optional<QString> TuijianCId;
    std::optional<QString> TuijianName;
    std::optional<QString> TuijianImgUrl;
    std::optional<QString> TuijianDescription;
    std::optional<QString> TuijianVideoType;

    bool operator==(const TuijianListModel& other) const;
};
