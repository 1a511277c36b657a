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
    EXPECT_EQ(limits.streamsAllowed(Limits::mostDepth, 0), 0);
    EXPECT_EQ(limits.streamsAllowed(Limits::mostDepth - 1, 0), Limits::mostStreams);
    EXPECT_EQ(Limits::streamsRefused(Limits::mostDepth), limits.beginPlaylist(Limits::mostDepth + 1, 0));
    EXPECT_NE(Limits::streamsRefused(0), Limits::streamsRefused(Limits::mostDepth));
}

Limits::Given streams(int count)
{
    return {count, count, 100};
}

// The streams of the item's playlists add up, each playlist counted as last read: a master read
// twice (as the engine reads it) counts once, however many streams it lists.
TEST(EngineReadLimitsTest, StreamsCountOverThePlaylistsOfTheItemEachOnce)
{
    Limits limits;
    EXPECT_TRUE(limits.playlistGiven(0, streams(1)).isEmpty());
    EXPECT_EQ(limits.streamsAllowed(0, 7), Limits::mostStreams - 1);
    // Read again, the same playlist may list as many as if it were the only one.
    EXPECT_EQ(limits.streamsAllowed(0, 0), Limits::mostStreams);
    EXPECT_TRUE(limits.playlistGiven(0, streams(Limits::mostStreams)).isEmpty());
    EXPECT_TRUE(limits.playlistGiven(0, streams(Limits::mostStreams)).isEmpty());
    EXPECT_EQ(limits.streamsListed(), Limits::mostStreams);
    EXPECT_EQ(limits.streamsAllowed(0, 0), Limits::mostStreams);
    EXPECT_EQ(limits.streamsAllowed(1, 7), 0);

    limits.playlistGiven(7, streams(5));
    EXPECT_EQ(limits.streamsAllowed(0, 0), Limits::mostStreams - 5);
    EXPECT_EQ(limits.streamsAllowed(0, 9), 0);
    EXPECT_EQ(limits.streamsListed(), Limits::mostStreams + 5);
    // A playlist nothing lists any more counts no more.
    limits.forget(7);
    EXPECT_EQ(limits.streamsListed(), Limits::mostStreams);
    EXPECT_EQ(limits.streamsAllowed(0, 0), Limits::mostStreams);
}

// What playlists give the engine is bounded each, and together as each was last given.
TEST(EngineReadLimitsTest, WhatPlaylistsGiveIsBoundedEachAndTogether)
{
    Limits one;
    EXPECT_TRUE(one.playlistGiven(1, {0, Limits::mostPlaylistEntries, Limits::mostPlaylistBytes}).isEmpty());
    EXPECT_EQ(one.playlistGiven(2, {0, Limits::mostPlaylistEntries + 1, 10}), Limits::tooManyEntries());
    EXPECT_EQ(Limits().playlistGiven(2, {0, 10, Limits::mostPlaylistBytes + 1}), Limits::playlistTooLarge());

    Limits item;
    const int each = Limits::mostItemEntries / 4;
    for (int playlist = 1; playlist <= 4; ++playlist)
        ASSERT_TRUE(item.playlistGiven(playlist, {0, each, 1024}).isEmpty()) << playlist;
    // Read again, a playlist replaces what it gave.
    EXPECT_TRUE(item.playlistGiven(4, {0, each, 1024}).isEmpty());
    EXPECT_EQ(item.given().entries, 4 * each);
    EXPECT_EQ(item.playlistGiven(5, {0, 1, 1024}), Limits::tooManyEntries());
    item.forget(5);
    item.forget(4);
    EXPECT_TRUE(item.playlistGiven(5, {0, each, 1024}).isEmpty());

    Limits bytes;
    const qint64 part = Limits::mostPlaylistBytes;
    for (int playlist = 1; playlist <= int(Limits::mostItemBytes / part); ++playlist)
        ASSERT_TRUE(bytes.playlistGiven(playlist, {0, 1, part}).isEmpty()) << playlist;
    EXPECT_FALSE(bytes.playlistGiven(100, {0, 1, 1}).isEmpty());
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
