#pragma once

#include <QList>
#include <QString>

#include <functional>

class FakePeer;

// Servers that make a media engine read without end, for tests of what the engine reads for one
// item: each scripts a FakePeer and gives the path of the item to play. The floods list 200,000
// variants (9 MB); the engine's requests carry its user agent ("libmpv").
struct HostileStream
{
    const char* name;
    std::function<QString(FakePeer&)> serve;

    // A master of one variant, which is a master of 200,000; a server that answers 200,000
    // variants to the engine and 2 to anyone else; masters three levels deep, the last of
    // 200,000; a playlist that lists itself.
    static QList<HostileStream> all();
};

void PrintTo(const HostileStream& stream, std::ostream* out);
