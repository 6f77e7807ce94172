/*
 * Two process-wide atomics hold the shortage count and the run's stage, and a new-handler feeds
 * the count from failing allocations.
 */
#include "platform/threads/RunRecord.h"

#include <atomic>
#include <new>

namespace mox::sys {
namespace {

// Shortages of memory that code of any module met and answered for.
std::atomic<std::uint64_t> g_shortages{0};
std::atomic<int> g_runStage{int(RunStage::starting)};

// Must not return: operator new would retry the allocation and call it again, endlessly. The
// nothrow forms turn the throw into null.
[[noreturn]] void NoteAndFail()
{
    NoteShortOfMemory();
    throw std::bad_alloc();
}

} // namespace

// Relaxed is enough: the count orders no other data.
void NoteShortOfMemory() noexcept { g_shortages.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t ShortagesOfMemory() noexcept { return g_shortages.load(std::memory_order_relaxed); }

// Replaces whatever handler was installed before; that one is not chained.
void NoteEveryFailedNew() noexcept { std::set_new_handler(&NoteAndFail); }

// Release pairs with the acquire in CurrentRunStage: whoever reads this stage also sees what was
// written before it was noted.
void NoteRunStage(RunStage stage) noexcept { g_runStage.store(int(stage), std::memory_order_release); }

RunStage CurrentRunStage() noexcept { return RunStage(g_runStage.load(std::memory_order_acquire)); }

} // namespace mox::sys
