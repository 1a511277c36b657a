#include "media/proxy/EngineReadLimits.h"

#include <gtest/gtest.h>

namespace {

using Limits = EngineReadLimits;

TEST(EngineReadLimitsTest, PlaylistsNestNoDeeperThanAllowed)
{
    Limits limits;
    for (int depth = 0; depth <= Limits::mostDepth; ++depth)
        EXPECT_TRUE(limits.beginPlaylist(depth, 0).isEmpty()) << depth;
    EXPECT_FALSE(limits.beginPlaylist(Limits::mostDepth + 1, 0).isEmpty());
    // The deepest level lists no streams, whatever is left.
    EXPECT_EQ(limits.streamsAllowed(Limits::mostDepth), 0);
    EXPECT_EQ(limits.streamsAllowed(Limits::mostDepth - 1), Limits::mostStreams);
    EXPECT_EQ(Limits::streamsRefused(Limits::mostDepth), limits.beginPlaylist(Limits::mostDepth + 1, 0));
    EXPECT_NE(Limits::streamsRefused(0), Limits::streamsRefused(Limits::mostDepth));
}

TEST(EngineReadLimitsTest, StreamsCountOverEveryPlaylistOfTheItem)
{
    Limits limits;
    limits.playlistRead(1);
    EXPECT_EQ(limits.streamsAllowed(0), Limits::mostStreams - 1);
    limits.playlistRead(Limits::mostStreams - 1);
    EXPECT_EQ(limits.streamsAllowed(0), 0);
    EXPECT_EQ(limits.streamsAllowed(1), 0);
    limits.playlistRead(5);
    EXPECT_EQ(limits.streamsAllowed(0), 0);
    EXPECT_EQ(limits.streamsListed(), Limits::mostStreams + 5);
}

// A burst of reads as the item opens, then a steady rate: a live stream read again and again at
// that rate never breaks it; faster, it does.
TEST(EngineReadLimitsTest, ReadsComeInABurstThenAtASteadyRate)
{
    Limits limits;
    for (int i = 0; i < Limits::readsAtOnce; ++i)
        ASSERT_TRUE(limits.beginPlaylist(1, 1000).isEmpty()) << i;
    EXPECT_FALSE(limits.beginPlaylist(1, 1000).isEmpty());
    // Ten minutes at the steady rate.
    const qint64 every = 1000 / Limits::readsPerSecond;
    qint64 now = 1000;
    for (int i = 0; i < 600 * Limits::readsPerSecond; ++i) {
        now += every;
        ASSERT_TRUE(limits.beginPlaylist(1, now).isEmpty()) << i;
    }
    // Twice as fast: a few seconds.
    int reads = 0;
    while (limits.beginPlaylist(1, now += every / 2).isEmpty())
        ASSERT_LT(++reads, 10 * Limits::readsPerSecond);
    // The clock going back gives nothing back.
    EXPECT_FALSE(limits.beginPlaylist(1, 0).isEmpty());
}

TEST(EngineReadLimitsTest, PlaylistBytesAreBoundedEachAndOverTime)
{
    constexpr qint64 kMiB = 1024 * 1024;
    Limits one;
    EXPECT_TRUE(one.playlistBytes(Limits::mostPlaylistBytes, Limits::mostPlaylistBytes, 0).isEmpty());
    Limits over;
    EXPECT_FALSE(over.playlistBytes(1, Limits::mostPlaylistBytes + 1, 0).isEmpty());

    Limits limits;
    qint64 now = 0;
    EXPECT_TRUE(limits.playlistBytes(Limits::bytesAtOnce, kMiB, now).isEmpty());
    // A minute at the steady rate, a piece every 100 ms.
    for (int i = 0; i < 600; ++i) {
        now += 100;
        ASSERT_TRUE(limits.playlistBytes(Limits::bytesPerSecond / 10, kMiB, now).isEmpty()) << i;
    }
    EXPECT_FALSE(limits.playlistBytes(Limits::bytesPerSecond, kMiB, now + 100).isEmpty());
}

}  // namespace
