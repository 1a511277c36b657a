/*
 * Caps glibc's malloc arenas at kMaxPools, once per process, whichever thread calls first.
 */
#include "media/engine/EnginePools.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void EnginePools::bound()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_ARENA_MAX, kMaxPools); });
#endif
}
