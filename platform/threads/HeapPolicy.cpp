#include "platform/threads/HeapPolicy.h"

#include "platform/threads/Mechanisms.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace mox::sys {

namespace {
std::atomic<bool> heapPolicy{false};
} // namespace

void UseLargePagesForHeap() noexcept
{
    if (!MechanismOn(Mechanism::HeapLargePages))
        return;
    // Large growth steps: a stretch the heap grows by then holds whole huge
    // pages before anything in it is touched.
    mallopt(M_TOP_PAD, 16 << 20);
    heapPolicy.store(true, std::memory_order_relaxed);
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
