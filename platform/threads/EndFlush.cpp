/*
 * Keeps the writers' functions in eight atomic slots, where null marks a free one; adding,
 * removing and calling each walk the whole array.
 */
#include "platform/threads/EndFlush.h"

#include <array>
#include <atomic>

namespace mox::sys {

namespace {
std::array<std::atomic<EndFlush>, 8> g_flushes{};
} // namespace

bool AddEndFlush(EndFlush flush) noexcept
{
    // Looks for the function first, so that adding it again uses up no second slot.
    for (auto& slot : g_flushes)
        if (slot.load(std::memory_order_acquire) == flush)
            return true;
    for (auto& slot : g_flushes) {
        EndFlush empty = nullptr;
        // Succeeds only on a slot that is still null, so two threads cannot claim the same one.
        if (slot.compare_exchange_strong(empty, flush, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void RemoveEndFlush(EndFlush flush) noexcept
{
    for (auto& slot : g_flushes) {
        EndFlush expected = flush;
        slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }
}

void FlushBeforeEnd() noexcept
{
    // Each slot is read once into a local, so a removal between test and call cannot lead to a
    // call through null.
    for (auto& slot : g_flushes)
        if (const EndFlush flush = slot.load(std::memory_order_acquire))
            flush();
}

} // namespace mox::sys
