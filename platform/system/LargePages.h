#pragma once
// Memory in huge pages where the system gives them. Touching a fresh small
// page costs a page fault each (several microseconds under a hypervisor); a
// huge page takes 512 of them in one. Without huge pages the memory is the
// same, in small pages.

#include <cstddef>

namespace mox::sys {

// The size of a huge page the mappings are aligned to.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// bytes of zeroed memory for a large, long-lived table or block, starting on
// a huge-page boundary and advised to be backed by huge pages; with prefault
// its pages are made present now, in one call. Null without memory. Give it
// back with UnmapLargePages.
void* MapLargePages(std::size_t bytes, bool prefault = false) noexcept;
void UnmapLargePages(void* p, std::size_t bytes) noexcept;
// Gives the whole small pages inside [from, end) back to the system: memory
// that is the caller's but not used yet (the rest of a block). It stays
// mapped and reads as zeros; a page touched again is made present then.
void ReleaseUnused(void* from, void* end) noexcept;

// The program's heap policy, set by one call at its start: the heap grows
// 16 MiB at a time instead of a few pages, and each stretch it grows by while
// a CHeapLargePages follows it is advised to be backed by huge pages. A
// process that has not called it (tests, tools) keeps the system's heap as it
// is, and its followers do nothing. Built without MOX_HEAP_LARGE_PAGES it
// does nothing.
void UseLargePagesForHeap() noexcept;

// While it lives, and when the program's start has asked for it
// (UseLargePagesForHeap), the heap's unused top when it starts and each
// stretch the heap has grown by are advised to be backed by huge pages, the
// stretches when Follow sees them: for a phase that fills much of the heap
// and then walks it at random, where the small pages' faults and address
// look-ups cost most. The heap cannot be advised once for all: each stretch
// it grows by is a mapping of its own that the system gives small pages
// unless advised, so the phase that grows it follows it. A huge page is only
// made present where the memory is touched, and only where the heap's
// mapping holds its 2 MiB whole, which the policy's large growth steps give.
// What was advised stays so.
class CHeapLargePages {
public:
    CHeapLargePages() noexcept;
    CHeapLargePages(const CHeapLargePages&) = delete;
    CHeapLargePages& operator=(const CHeapLargePages&) = delete;

    // Cheap when the heap has not grown: call it after each step of the phase.
    void Follow() noexcept
    {
        if (advised_ && HeapEnd() != advised_)
            Advise();
    }

private:
    static char* HeapEnd() noexcept;
    void Advise() noexcept;
    char* advised_; // null when the program's policy leaves the heap alone
};

} // namespace mox::sys
