#include "app/conversion/CtrEndIndex.h"

#include "app/conversion/LinearProbing.h"

#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>

std::uint64_t CCtrEndIndex::Hash(const CCtrCell& k)
{
    std::uint64_t h = 0;
    for (std::int64_t v : k.v) {
        h ^= std::uint64_t(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    return h;
}

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

CCtrEndIndex::Slot* CCtrEndIndex::Allocate(std::size_t capacity)
{
    const std::size_t bytes = capacity * sizeof(Slot);
    if (bytes < kHugePage)
        return static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    // Mapped with a huge page's slack, so that the table can start on a
    // huge page boundary; the slack on either side is given back at once.
    const std::size_t mapped = bytes + kHugePage;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (const std::uintptr_t end = start + mapped, used = aligned + bytes; end > used)
        munmap(reinterpret_cast<void*>(used), end - used);
    // Only advice: without huge pages the table is the same, in small pages.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<Slot*>(aligned);
}

void CCtrEndIndex::Release(Slot* slots, std::size_t capacity)
{
    if (!slots)
        return;
    const std::size_t bytes = capacity * sizeof(Slot);
    if (bytes < kHugePage)
        std::free(slots);
    else
        munmap(slots, bytes);
}

void CCtrEndIndex::Clear()
{
    Release(slots_, capacity_);
    slots_ = nullptr;
    capacity_ = 0;
    mask_ = 0;
    size_ = 0;
}

void CCtrEndIndex::Grow()
{
    const std::size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    Slot* grown = Allocate(capacity);
    if (!grown)
        throw std::bad_alloc();
    Slot* old = slots_;
    const std::size_t oldCapacity = capacity_;
    slots_ = grown;
    capacity_ = capacity;
    mask_ = capacity - 1;
    for (std::size_t k = 0; k < oldCapacity; ++k) {
        const Slot& s = old[k];
        if (s.contour) {
            std::size_t i = Hash(s.cell) & mask_;
            while (slots_[i].contour)
                i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }
    Release(old, oldCapacity);
}

void CCtrEndIndex::Add(const CCtrCell& cell, CCtrContour* contour)
{
    if (!contour)
        return;
    // At most half full: the probe runs stay short.
    if (2 * (size_ + 1) > capacity_)
        Grow();
    std::size_t i = Hash(cell) & mask_;
    while (slots_[i].contour)
        i = (i + 1) & mask_;
    slots_[i] = Slot{cell, contour};
    ++size_;
}

bool CCtrEndIndex::Remove(const CCtrCell& cell, CCtrContour* contour)
{
    if (size_ == 0 || !contour)
        return false;
    std::size_t i = Hash(cell) & mask_;
    while (slots_[i].contour && !(slots_[i].contour == contour && slots_[i].cell == cell))
        i = (i + 1) & mask_;
    if (!slots_[i].contour)
        return false;
    CloseProbeGap(
        slots_, mask_, i, [](const Slot& s) { return s.contour != nullptr; },
        [this](const Slot& s) { return Home(s.cell); });
    --size_;
    return true;
}
