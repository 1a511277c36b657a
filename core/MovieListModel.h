#pragma once

#include <QString>

#include <optional>

// A movie or VR tile of the home screen, with its stream addresses.
// A list record: every field an optional text, absent until set; copied by value.
struct MovieListModel
{
    std::optional<QString> movieId;
    std::optional<QString> movieImgUrl;
    std::optional<QString> movieContentName;
    std::optional<QString> moviePlayUrl;
    std::optional<QString> movieHplayUrl;
    std::optional<QString> movieSdPlayUrl;
    std::optional<QString> movieSuperPlayUrl;

    bool operator==(const MovieListModel& other) const;
};
