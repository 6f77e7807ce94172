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
// Zeroed memory for a table that is filled at random (a hash table): from
// the heap below a huge page, in huge pages from one up, where small pages
// would each cost a fault. Null without memory; give it back with FreeTable
// and the same size.
void* AllocateTable(std::size_t bytes) noexcept;
void FreeTable(void* p, std::size_t bytes) noexcept;
// Gives the whole small pages inside [from, end) back to the system: memory
// that is the caller's but not used yet (the rest of a block). It stays
// mapped and reads as zeros; a page touched again is made present then.
void ReleaseUnused(void* from, void* end) noexcept;

// While it lives, the heap's unused top when it starts and each stretch the
// heap has grown by are advised to be backed by huge pages, the stretches
// when Follow sees them: for a phase that fills much of the heap
// and then walks it at random, where the small pages' faults and address
// look-ups cost most. A huge page is only made present where the memory is
// touched, and only where the heap's mapping holds its 2 MiB whole: it helps
// a heap that grows in large steps (the program sets its heap's pad). What
// was advised stays so.
class CHeapLargePages {
public:
    CHeapLargePages() noexcept;
    CHeapLargePages(const CHeapLargePages&) = delete;
    CHeapLargePages& operator=(const CHeapLargePages&) = delete;

    // Cheap when the heap has not grown: call it after each step of the phase.
    void Follow() noexcept
    {
        if (HeapEnd() != advised_)
            Advise();
    }

private:
    static char* HeapEnd() noexcept;
    void Advise() noexcept;
    char* advised_;
};

} // namespace mox::sys
