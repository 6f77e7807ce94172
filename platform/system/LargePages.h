#pragma once
// Memory in huge pages where the system gives them. Touching a fresh small
// page costs a page fault each (several microseconds under a hypervisor); a
// huge page takes 512 of them in one. Without huge pages the memory is the
// same, in small pages.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mox::sys {

// The size of a huge page the mappings are aligned to.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// bytes of zeroed memory for a large, long-lived table or block, starting on
// a huge-page boundary and advised to be backed by huge pages; with prefault
// its pages are made present now, in one call. Null without memory. Give it
// back with UnmapLargePages.
void* MapLargePages(std::size_t bytes, bool prefault = false) noexcept;
void UnmapLargePages(void* p, std::size_t bytes) noexcept;

// The C library's heap takes huge pages only when asked at program start
// (the tunable glibc.malloc.hugetlb); with them it grows 16 MiB ahead of its
// use (glibc.malloc.top_pad, unless set already). The value GLIBC_TUNABLES
// gets for that, from its current value (null when unset) and the system's
// huge-page mode (the text of /sys/kernel/mm/transparent_hugepage/enabled);
// none when nothing is to change: the mode is not "madvise" (with "always"
// the heap has them anyway, with "never" not at all), or the huge-page
// tunable is already set, so that a setting of the user's is kept.
std::optional<std::string> LargeHeapTunables(const char* current, std::string_view hugePageMode);

// Restarts the program in place (same process, arguments and environment)
// with the heap asked for huge pages, when LargeHeapTunables says so for the
// mode read from modeFile. Returns when nothing is to change or the restart
// fails; the program then goes on as it is. Call first thing in main, before
// any thread or file is made.
void RestartWithLargeHeapPages(char** argv,
                               const char* modeFile = "/sys/kernel/mm/transparent_hugepage/enabled") noexcept;

} // namespace mox::sys
