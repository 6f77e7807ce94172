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

} // namespace mox::sys
