#include "platform/system/LargePages.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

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

void ReleaseUnused(void* from, void* end) noexcept
{
    constexpr std::uintptr_t kPage = 4096;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(from) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(kPage - 1);
    // Only advice: where the system refuses, the pages stay as they are.
    if (from && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

} // namespace mox::sys
