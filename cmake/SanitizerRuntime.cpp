// Linked into the program and into every test program of a sanitizer build (YARRO_SANITIZE), and
// into nothing else: what the sanitizers are told about this process.
//
// Qt WebEngine (6.4, as the system ships it) leaves objects of its own behind at exit and deletes
// some of its objects under a smaller type than it made them with. Both are reported from inside
// the engine on every page opened, from frames without names (the engine's own functions are not
// exported). What is passed over is what the engine itself does, told by the code that does it:
// - an allocation whose caller (the code that called malloc or new) lies in the engine's library
//   is left out of the leak check, and what only it points to with it; what our code allocates is
//   checked wherever it is called from, the engine's call-backs included;
// - a sized delete called from the engine's library forgets the size; every other one, from
//   any library, goes to the sanitizer's own sized delete and its check.
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstring>
#include <new>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));

// Leaks of other libraries that are not ours are listed in the suppressions file, undefined
// behaviour is reported with its stack. LSAN_OPTIONS and UBSAN_OPTIONS still add to these.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" YARRO_LSAN_SUPPRESSIONS;
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

namespace {
// Whether code (an address of machine code) lies in the web engine's library.
bool inWebEngine(const void* code)
{
    dl_find_object found;
    if (_dl_find_object(const_cast<void*>(code), &found) != 0 || !found.dlfo_link_map)
        return false;
    const char* path = found.dlfo_link_map->l_name;
    const char* slash = std::strrchr(path, '/');
    constexpr char engine[] = "libQt6WebEngineCore.so";
    return std::strncmp(slash ? slash + 1 : path, engine, sizeof engine - 1) == 0;
}

// Runs after every allocation, on the allocating thread.
void passOverEngineAllocation(const volatile void* pointer, std::size_t)
{
    // The allocation's stack: the allocator's entry point, then the code that called it.
    void* frames[2];
    int thread = 0;
    void* block = const_cast<void*>(pointer);
    if (__asan_get_alloc_stack(block, frames, 2, &thread) == 2 && inWebEngine(frames[1]))
        __lsan_ignore_object(block);
}

// The sanitizer takes hooks in pairs.
void noFreeHook(const volatile void*)
{
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(passOverEngineAllocation, noFreeHook);

using SizedDelete = void (*)(void*, std::size_t) noexcept;

SizedDelete sanitizerSizedDelete()
{
    static const auto next = reinterpret_cast<SizedDelete>(dlsym(RTLD_NEXT, "_ZdlPvm"));
    return next;
}
}

// This program's sized delete, which every library of the process calls. The unsized delete stays
// the sanitizer's own.
#pragma GCC diagnostic ignored "-Wsized-deallocation"
void operator delete(void* pointer, std::size_t size) noexcept
{
    if (inWebEngine(__builtin_return_address(0)))
        ::operator delete(pointer);
    else
        sanitizerSizedDelete()(pointer, size);
}
