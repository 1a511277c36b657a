#pragma once

#include <QString>

#include <optional>

// One episode of a series with its stream addresses.
// A list record: every field an optional text, absent until set; copied by value.
struct TVPlayUrlModel
{
    std::optional<QString> cid;
    std::optional<QString> episodenum;
    std::optional<QString> epsiodesOrder;
    std::optional<QString> fluencyUrl;
    std::optional<QString> hplayUrl;
    std::optional<QString> sdPlayUrl;
    std::optional<QString> superPlayUrl;

    bool operator==(const TVPlayUrlModel& other) const;
};
