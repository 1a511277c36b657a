#pragma once

// The allocator's share in an engine's lifetime. libmpv runs each engine on threads of its own
// (core, demuxer, decoders, audio, render), made anew for every engine and file; with glibc a
// thread that finds every memory pool (arena) busy opens a new one, pools are never closed, and
// what a pool once held stays resident after its threads have gone, so resident memory grew
// with every page that played. Without glibc this is a no-op.
class EnginePools
{
public:
    // Before the first engine starts: later threads share the pools there are, opening new ones
    // only while fewer than kMaxPools exist. Has no effect when the process already opened more
    // pools than glibc's own threshold before the first engine (the limit is then fixed).
    static void bound();

    static constexpr int kMaxPools = 2;
};
