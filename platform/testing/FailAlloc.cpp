// A fault injector for tests, preloaded into a program (LD_PRELOAD): it fails
// one allocation of the process, the K-th call of malloc, calloc, realloc,
// the aligned forms or any form of operator new (the throwing ones throw
// std::bad_alloc after the program's new-handler, as the C++ library's do,
// the nothrow ones return null), once; every other call is served by the C
// library's allocator as usual.
//
//   MOX_FAIL_ALLOC=<K>              the allocation to fail, counting from 1
//                                   from the start of the process (0 or
//                                   unset: none fails, the calls are counted)
//   MOX_FAIL_ALLOC_TRAP=1           raise SIGTRAP at the failure, so that
//                                   a debugger shows who asked
//   MOX_FAIL_ALLOC_REPORT=<file>    an existing file of at least 4096 bytes
//                                   (zeros) that the injector maps and keeps
//                                   up to date, so that it holds its answer
//                                   however the process ends (_Exit, signal):
//                                     bytes 0-7    allocations counted so far
//                                                  (unsigned 64-bit, host order)
//                                     bytes 8-15   the K that was failed, or 0
//                                     bytes 16-23  allocations counted when
//                                                  the program's main began
//                                                  (after the static
//                                                  initialisation of all its
//                                                  libraries and its own)
//                                     bytes 64-    the file (shared object) of
//                                                  the code that asked for the
//                                                  failed allocation, text
//                                                  ending in a zero byte
//
// A test first runs the program once with K 0 to learn how many allocations
// the run makes, then once for each K it wants to try. A failure whose asker
// is a library of the toolkit tells the test that a crash which follows is
// the toolkit's own, not the program's; one that the C library makes for
// itself (not for the caller of a function such as strdup or fopen) names
// the C library as the asker, for the same reason.
//
// The counter is one atomic increment per allocation; it serves the program's
// threads alike, so that with more than one thread running the K-th
// allocation of two runs may be a different one.

#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

struct Report {
    std::uint64_t counted;
    std::uint64_t failed;
    std::uint64_t atMain;
    char pad[40];
    char asker[4096 - 64];
};
static_assert(sizeof(Report) == 4096);

std::atomic<std::uint64_t> g_count{0};
std::uint64_t g_fail = 0;
bool g_trap = false;
Report* g_report = nullptr;
// A failure before the report was mapped, noted until it is.
std::uint64_t g_failedEarly = 0;
char g_askerEarly[256] = {};

__attribute__((constructor(101))) void Start()
{
    if (const char* k = std::getenv("MOX_FAIL_ALLOC"))
        g_fail = std::strtoull(k, nullptr, 10);
    g_trap = std::getenv("MOX_FAIL_ALLOC_TRAP") != nullptr;
    // The first walk of the stack loads what it needs (and allocates): here,
    // not at the failure.
    void* frame[2];
    ::backtrace(frame, 2);
    if (const char* path = std::getenv("MOX_FAIL_ALLOC_REPORT")) {
        const int fd = ::open(path, O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            void* map = ::mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ::close(fd);
            if (map != MAP_FAILED)
                g_report = static_cast<Report*>(map);
        }
    }
    // Allocations made before this constructor ran (other libraries'
    // constructors) have been counted already, and one of them may have failed.
    if (g_report) {
        g_report->counted = g_count.load(std::memory_order_relaxed);
        g_report->failed = g_failedEarly;
        std::memcpy(g_report->asker, g_askerEarly, sizeof g_askerEarly);
    }
}

// The file of the code that asked: the first caller on the stack outside
// the C and C++ runtime and this injector (a string function of the C
// library asks for whoever called it), else the direct caller's.
bool IsRuntime(const char* file)
{
    const char* name = std::strrchr(file, '/');
    name = name ? name + 1 : file;
    for (const char* lib : {"libc.so", "libstdc++.so", "libgcc_s.so", "ld-linux", "libm.so", "mox_fail_alloc.so"})
        if (std::strncmp(name, lib, std::strlen(lib)) == 0)
            return true;
    return false;
}

// Functions of the C library that allocate what they hand to their caller
// (a copy of a string, a stream, a folder listing): a failure is the
// caller's to answer (a null, ENOMEM). Every other allocation that the C
// library makes is its own (its name-service databases, its locale data):
// when that fails the library answers itself (an assertion, the loader's
// end), and the allocation is attributed to the library.
bool ForTheCaller(const char* symbol)
{
    if (!symbol)
        return false;
    for (const char* name : {"strdup",
                             "__strdup",
                             "strndup",
                             "__strndup",
                             "asprintf",
                             "__asprintf",
                             "vasprintf",
                             "__vasprintf",
                             "getline",
                             "getdelim",
                             "__getdelim",
                             "realpath",
                             "canonicalize_file_name",
                             "open_memstream",
                             "open_wmemstream",
                             "fmemopen",
                             "fopen",
                             "fopen64",
                             "fdopen",
                             "freopen",
                             "freopen64",
                             "opendir",
                             "fdopendir",
                             "scandir",
                             "scandir64",
                             "scandirat",
                             "glob",
                             "glob64",
                             "wordexp",
                             "tempnam",
                             "get_current_dir_name",
                             "getcwd",
                             "backtrace_symbols",
                             "malloc",
                             "calloc",
                             "realloc",
                             "reallocarray",
                             "memalign",
                             "aligned_alloc",
                             "posix_memalign",
                             "valloc",
                             "pvalloc",
                             "wcsdup",
                             "setvbuf"})
        if (std::strcmp(symbol, name) == 0)
            return true;
    return false;
}

bool IsCLibrary(const char* file)
{
    const char* name = std::strrchr(file, '/');
    name = name ? name + 1 : file;
    return std::strncmp(name, "libc.so", 7) == 0;
}

const char* AskerOf(void* direct)
{
    Dl_info info{};
    const char* file = ::dladdr(direct, &info) && info.dli_fname ? info.dli_fname : "?";
    if (!IsRuntime(file))
        return file;
    if (IsCLibrary(file) && !ForTheCaller(info.dli_sname))
        return file;
    void* frames[32];
    const int n = ::backtrace(frames, 32);
    // Such a function used by the C library for itself (its name-service
    // code, asked for a user's name, opens its configuration with fopen)
    // allocates for the library: what the caller asked of the C library is
    // the function whose frame is the outermost of the library's on the
    // stack, and only when that one hands memory to its caller is the
    // failure the caller's.
    if (IsCLibrary(file)) {
        int outer = -1;
        for (int i = 0; i < n; ++i) {
            if (outer < 0 && frames[i] != direct)
                continue;
            Dl_info f{};
            if (!::dladdr(frames[i], &f) || !f.dli_fname || !IsCLibrary(f.dli_fname))
                break;
            outer = i;
        }
        Dl_info called{};
        if (outer >= 0 && ::dladdr(frames[outer], &called) && !ForTheCaller(called.dli_sname))
            return file;
    }
    for (int i = 0; i < n; ++i) {
        Dl_info f{};
        if (::dladdr(frames[i], &f) && f.dli_fname && !IsRuntime(f.dli_fname))
            return f.dli_fname;
    }
    return file;
}

// Whether this call is the one to fail; the caller's code is noted then.
// The note asks the loader, not the heap.
__attribute__((noinline)) bool Fails(void* asker)
{
    const std::uint64_t n = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
    if (g_report)
        __atomic_store_n(&g_report->counted, n, __ATOMIC_RELAXED);
    if (n != g_fail || g_fail == 0)
        return false;
    const char* file = AskerOf(asker);
    if (g_report) {
        g_report->failed = n;
        std::strncpy(g_report->asker, file, sizeof g_report->asker - 1);
    } else {
        g_failedEarly = n;
        std::strncpy(g_askerEarly, file, sizeof g_askerEarly - 1);
    }
    if (g_trap)
        ::raise(SIGTRAP);
    return true;
}

void* Aligned(std::size_t size, std::size_t alignment)
{
    return __libc_memalign(alignment < sizeof(void*) ? sizeof(void*) : alignment, size ? size : 1);
}

// A failed operator new does what the C++ library's does when the heap has
// nothing left: it calls the program's new-handler, if any, which may note
// the shortage and throw, or free memory and let the allocation be tried
// again; without one it throws std::bad_alloc.
void* HandleFailedNew(std::size_t size, std::size_t alignment)
{
    std::new_handler handler = std::get_new_handler();
    if (!handler)
        throw std::bad_alloc();
    handler();
    if (void* p = alignment ? Aligned(size, alignment) : __libc_malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* New(std::size_t size, void* asker)
{
    if (Fails(asker))
        return HandleFailedNew(size, 0);
    if (void* p = __libc_malloc(size ? size : 1))
        return p;
    return HandleFailedNew(size, 0);
}

void* NewAligned(std::size_t size, std::align_val_t alignment, void* asker)
{
    if (Fails(asker))
        return HandleFailedNew(size, std::size_t(alignment));
    if (void* p = Aligned(size, std::size_t(alignment)))
        return p;
    return HandleFailedNew(size, std::size_t(alignment));
}

void* NewNothrow(std::size_t size, void* asker) noexcept
{
    try {
        return Fails(asker) ? HandleFailedNew(size, 0) : __libc_malloc(size ? size : 1);
    } catch (...) {
        return nullptr;
    }
}

void* NewAlignedNothrow(std::size_t size, std::align_val_t alignment, void* asker) noexcept
{
    try {
        return Fails(asker) ? HandleFailedNew(size, std::size_t(alignment)) : Aligned(size, std::size_t(alignment));
    } catch (...) {
        return nullptr;
    }
}

} // namespace

namespace {
using Main = int (*)(int, char**, char**);
Main g_main = nullptr;
int CountedMain(int argc, char** argv, char** env)
{
    if (g_report)
        g_report->atMain = g_count.load(std::memory_order_relaxed);
    return g_main(argc, argv, env);
}
} // namespace

// The C library starts every program here: the program's main is wrapped so
// that the report tells where the static initialisation ended.
extern "C" __attribute__((visibility("default"))) int
__libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(), void (*rtldFini)(), void* stackEnd)
{
    using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
    static const auto next = reinterpret_cast<Start>(::dlsym(RTLD_NEXT, "__libc_start_main"));
    g_main = main;
    return next(CountedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

#define MOX_ASKER __builtin_return_address(0)
#define MOX_EXPORT extern "C" __attribute__((visibility("default")))

MOX_EXPORT void* malloc(std::size_t size)
{
    if (Fails(MOX_ASKER)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

MOX_EXPORT void* calloc(std::size_t n, std::size_t size)
{
    if (Fails(MOX_ASKER)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(n, size);
}

MOX_EXPORT void* realloc(void* p, std::size_t size)
{
    // A realloc to 0 frees: nothing to fail.
    if (size != 0 && Fails(MOX_ASKER)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, size);
}

MOX_EXPORT void* memalign(std::size_t alignment, std::size_t size)
{
    if (Fails(MOX_ASKER)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_memalign(alignment, size);
}

MOX_EXPORT void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    if (Fails(MOX_ASKER)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_memalign(alignment, size);
}

MOX_EXPORT int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    if (Fails(MOX_ASKER))
        return ENOMEM;
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

// operator new in all its forms; the matching deletes of the C++ library
// free what these return (the C library's free takes memory of either).
__attribute__((visibility("default"))) void* operator new(std::size_t size) { return New(size, MOX_ASKER); }
__attribute__((visibility("default"))) void* operator new[](std::size_t size) { return New(size, MOX_ASKER); }
__attribute__((visibility("default"))) void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return NewNothrow(size, MOX_ASKER);
}
__attribute__((visibility("default"))) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return NewNothrow(size, MOX_ASKER);
}
__attribute__((visibility("default"))) void* operator new(std::size_t size, std::align_val_t alignment)
{
    return NewAligned(size, alignment, MOX_ASKER);
}
__attribute__((visibility("default"))) void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return NewAligned(size, alignment, MOX_ASKER);
}
__attribute__((visibility("default"))) void* operator new(std::size_t size, std::align_val_t alignment,
                                                          const std::nothrow_t&) noexcept
{
    return NewAlignedNothrow(size, alignment, MOX_ASKER);
}
__attribute__((visibility("default"))) void* operator new[](std::size_t size, std::align_val_t alignment,
                                                            const std::nothrow_t&) noexcept
{
    return NewAlignedNothrow(size, alignment, MOX_ASKER);
}
