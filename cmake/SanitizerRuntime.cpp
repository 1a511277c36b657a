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
//
// The Mesa OpenGL driver (a DRI driver, software or not) keeps two linked blocks of its own from
// the first frame a window draws through OpenGL (Qt composites a window holding a web view that
// way) and never frees them. The driver is unloaded before the leak check, so the report shows
// only an address in no library, or in whichever library was mapped there later, and no
// suppression can name it. Its allocations are told by their caller in the same way: one whose
// caller lies in a DRI driver is left out. The driver never calls our code, so nothing of ours is
// made there.
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstring>
#include <new>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));

// Leaks of other libraries that are not ours are listed in the suppressions file, and pass
// without a word (a count of them on standard error at the end would read as a line of the
// program's own), undefined behaviour is reported with its stack. LSAN_OPTIONS and
// UBSAN_OPTIONS still add to these.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" YARRO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

namespace {
// The path of the library (or program) that code, an address of machine code, lies in; null
// when it lies in none.
const char* libraryOf(const void* code)
{
    dl_find_object found;
    if (_dl_find_object(const_cast<void*>(code), &found) != 0 || !found.dlfo_link_map)
        return nullptr;
    return found.dlfo_link_map->l_name;
}

const char* fileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool endsWith(const char* text, const char* end)
{
    const std::size_t length = std::strlen(text);
    const std::size_t endLength = std::strlen(end);
    return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

// Whether the library at path is the web engine's.
bool isWebEngine(const char* path)
{
    constexpr char engine[] = "libQt6WebEngineCore.so";
    return std::strncmp(fileName(path), engine, sizeof engine - 1) == 0;
}

// Whether the library at path is a DRI driver: Mesa's drivers are installed as <name>_dri.so in a
// folder named dri (swrast_dri.so on a display without a GPU).
bool isDriDriver(const char* path)
{
    return endsWith(path, "_dri.so") && std::strstr(path, "/dri/") != nullptr;
}

// Whether code lies in the web engine's library.
bool inWebEngine(const void* code)
{
    const char* path = libraryOf(code);
    return path && isWebEngine(path);
}

// Runs after every allocation, on the allocating thread.
void passOverLibraryAllocation(const volatile void* pointer, std::size_t)
{
    // The allocation's stack: the allocator's entry point, then the code that called it.
    void* frames[2];
    int thread = 0;
    void* block = const_cast<void*>(pointer);
    if (__asan_get_alloc_stack(block, frames, 2, &thread) != 2)
        return;
    const char* caller = libraryOf(frames[1]);
    if (caller && (isWebEngine(caller) || isDriDriver(caller)))
        __lsan_ignore_object(block);
}

// The sanitizer takes hooks in pairs.
void noFreeHook(const volatile void*)
{
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(passOverLibraryAllocation, noFreeHook);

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
