#include "platform/system/LargePages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and the pages fault in on use
#endif

namespace mox::sys {

void* MapLargePages(std::size_t bytes, bool prefault) noexcept
{
    if (bytes == 0)
        return nullptr;
    // Mapped with a huge page's slack so that the memory can start on a
    // huge-page boundary; the slack on either side is given back at once.
    const std::size_t mapped = bytes + kLargePage;
    if (mapped < bytes)
        return nullptr;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (const std::uintptr_t end = start + mapped, used = aligned + bytes; end > used)
        munmap(reinterpret_cast<void*>(used), end - used);
    void* memory = reinterpret_cast<void*>(aligned);
    // Only advice: a kernel without huge pages leaves the mapping as it is.
    madvise(memory, bytes, MADV_HUGEPAGE);
    if (prefault)
        madvise(memory, bytes, MADV_POPULATE_WRITE);
    return memory;
}

void UnmapLargePages(void* p, std::size_t bytes) noexcept
{
    if (p && bytes)
        munmap(p, bytes);
}

std::optional<std::string> LargeHeapTunables(const char* current, std::string_view hugePageMode)
{
    if (hugePageMode.find("[madvise]") == std::string_view::npos)
        return std::nullopt;
    const std::string_view have = current ? current : "";
    if (have.find("glibc.malloc.hugetlb") != std::string_view::npos)
        return std::nullopt;
    std::string tunables(have);
    auto add = [&tunables](std::string_view setting) {
        if (!tunables.empty())
            tunables += ':';
        tunables += setting;
    };
    add("glibc.malloc.hugetlb=1");
    // The heap grows this far ahead of its use, so that its fresh pages can be
    // made present before they are used (HeapPrefaulter).
    if (have.find("glibc.malloc.top_pad") == std::string_view::npos)
        add("glibc.malloc.top_pad=16777216");
    return tunables;
}

void RestartWithLargeHeapPages(char** argv, const char* modeFile) noexcept
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers bring their own heap; the tunable would not reach it.
    static_cast<void>(argv);
    static_cast<void>(modeFile);
    return;
#else
    // A program started with raised rights gets its tunables dropped by the
    // C library: restarting it would never see the setting and go on forever.
    if (!argv || !modeFile || getauxval(AT_SECURE) != 0)
        return;
    char mode[128] = {};
    if (FILE* f = std::fopen(modeFile, "re")) {
        const std::size_t n = std::fread(mode, 1, sizeof(mode) - 1, f);
        mode[n] = '\0';
        std::fclose(f);
    }
    try {
        const char* current = std::getenv("GLIBC_TUNABLES");
        const std::optional<std::string> tunables = LargeHeapTunables(current, mode);
        if (!tunables)
            return;
        const std::string before = current ? current : "";
        const bool wasSet = current != nullptr;
        if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0)
            return;
        execv("/proc/self/exe", argv);
        // Not restarted: go on as started, with the environment as it was.
        if (wasSet)
            setenv("GLIBC_TUNABLES", before.c_str(), 1);
        else
            unsetenv("GLIBC_TUNABLES");
    } catch (...) {
    }
#endif
}

} // namespace mox::sys
