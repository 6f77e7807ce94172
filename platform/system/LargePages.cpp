#include "platform/system/LargePages.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>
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

void ReleaseUnused(void* from, void* end) noexcept
{
    constexpr std::uintptr_t kPage = 4096;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(from) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(kPage - 1);
    // Only advice: where the system refuses, the pages stay as they are.
    if (from && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

namespace {
std::atomic<bool> heapPolicy{false};
} // namespace

void UseLargePagesForHeap() noexcept
{
#if MOX_HEAP_LARGE_PAGES
    // Large growth steps: a stretch the heap grows by then holds whole huge
    // pages before anything in it is touched.
    mallopt(M_TOP_PAD, 16 << 20);
    heapPolicy.store(true, std::memory_order_relaxed);
#endif
}

CHeapLargePages::CHeapLargePages() noexcept : advised_(heapPolicy.load(std::memory_order_relaxed) ? HeapEnd() : nullptr)
{
    if (!advised_)
        return;
    // The heap's top, which it has grown by but not handed out yet (a whole
    // pad after a growth step), is filled by the phase first: advised too.
    const std::size_t top = mallinfo2().keepcost;
    if (top > 0 && top < reinterpret_cast<std::uintptr_t>(advised_)) {
        advised_ -= top;
        Advise();
    }
}

char* CHeapLargePages::HeapEnd() noexcept { return static_cast<char*>(sbrk(0)); }

void CHeapLargePages::Advise() noexcept
{
    char* end = HeapEnd();
    if (end > advised_) {
        // Only advice: a system without huge pages leaves the heap as it is.
        constexpr std::uintptr_t kPage = 4096;
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(advised_) & ~(kPage - 1);
        madvise(reinterpret_cast<void*>(from), std::size_t(reinterpret_cast<std::uintptr_t>(end) - from),
                MADV_HUGEPAGE);
    }
    advised_ = end;
}

} // namespace mox::sys
