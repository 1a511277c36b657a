#pragma once

// The allocator's share in an engine's lifetime. libmpv runs each engine on threads of its own
// (core, demuxers, decoders, audio, render), made anew for every engine and file; with glibc
// every such thread may take a memory pool (an arena) of its own, and what a pool once held
// stays resident after its threads have gone, so resident memory grew with every page that
// played. Without glibc both are no-ops.
class EnginePools
{
public:
    // Before the first engine starts: later threads share the pools there are, up to kMaxPools,
    // instead of opening new ones. Has no effect when the process already opened more pools
    // than glibc's own threshold before the first engine (the limit is then fixed).
    static void bound();
    // After an engine has gone: hands what its threads freed back to the system. Takes a while
    // on a large heap; called on the engine's own shutdown thread, never on the owner's.
    static void returnFreed();

    static constexpr int kMaxPools = 2;
};
