#include "platform/system/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and the pages fault in on use
#endif

namespace mox::sys {

namespace {
// Threads that make a large table present together: more gain little, since
// the system hands out fresh memory to few at a time.
constexpr std::size_t kTableFillers = 4;
} // namespace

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

void* CLargeBlocksAhead::Take(std::size_t bytes) noexcept
{
    void* block = nullptr;
    if (ahead_ && aheadBytes_ == bytes) {
        block = ahead_;
        ahead_ = nullptr;
    } else {
        block = MapLargePages(bytes);
        if (!block)
            return nullptr;
    }
    // The block handed out may still be being made present: its filling is
    // waited for only before the block ahead is given back, since making a
    // page present never changes what the caller wrote there.
    if (!ahead_) {
        ahead_ = MapLargePages(bytes);
        aheadBytes_ = bytes;
        if (ahead_) {
            void* next = ahead_;
            filling_.TryStart([next, bytes] { madvise(next, bytes, MADV_POPULATE_WRITE); });
        }
    }
    return block;
}

void CLargeBlocksAhead::Drop() noexcept
{
    try {
        filling_.Wait();
    } catch (...) {
        // The filling throws nothing; a pool that failed leaves the pages as they are.
    }
    UnmapLargePages(ahead_, aheadBytes_);
    ahead_ = nullptr;
    aheadBytes_ = 0;
}

void* AllocateTable(std::size_t bytes) noexcept
{
    if (bytes < kLargePage)
        return std::calloc(1, bytes);
    void* table = MapLargePages(bytes);
    if (!table)
        return nullptr;
    // The table is filled at random at once: its pages are made present
    // first, a huge page per share on the threads of the pool that are free,
    // since the system clears each fresh page at its first touch.
    const std::size_t shares = (bytes + kLargePage - 1) / kLargePage;
    try {
        ForEachShare(
            shares,
            [table, bytes](std::size_t i) {
                const std::size_t from = i * kLargePage;
                madvise(static_cast<char*>(table) + from, std::min(kLargePage, bytes - from), MADV_POPULATE_WRITE);
            },
            kTableFillers);
    } catch (...) {
        // Nothing here throws; a pool that fails leaves the pages to fault in on use.
    }
    return table;
}

void FreeTable(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes < kLargePage)
        std::free(p);
    else
        UnmapLargePages(p, bytes);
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

CHeapLargePages::CHeapLargePages() noexcept : advised_(HeapEnd())
{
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
