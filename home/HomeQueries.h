#pragma once

#include "HomeListFeed.h"

#include <functional>

// The requests of the home screens' poster lists, the same on the phone and the tablet: each
// maker builds the query for a page of a given size.
class HomeQueries
{
public:
    // A user value the personal requests carry, by account key ("userId", "phoneNo").
    using UserValue = std::function<QString(const char* key)>;

    static HomeListFeed::QueryMaker series();
    static HomeListFeed::QueryMaker variety();
    static HomeListFeed::QueryMaker vr();
    // Movies of the genre chosen now, asked by its column id.
    static HomeListFeed::QueryMaker movies(std::function<QString()> genre,
                                           std::function<QString(const QString&)> columnId);
    // The recommendations of the kind chosen now: "everyoneWatching" and "meWatching" (listed
    // under "videoDatas") ask by user id, "likeWatch" by phone number.
    static HomeListFeed::QueryMaker recommendations(std::function<QString()> kind, UserValue userValue);
};
