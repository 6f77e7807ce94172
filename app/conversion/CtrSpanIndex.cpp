#include "app/conversion/CtrSpanIndex.h"

#include "app/conversion/LinearProbing.h"
#include "platform/system/LargePages.h"

#include <new>

std::size_t CCtrSpanIndex::Home(const CCtrItem* item) const
{
    // Items are heap blocks: the low address bits say little, so the
    // product's high bits are mixed down before the mask.
    std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(item)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return std::size_t(h) & mask_;
}

std::size_t CCtrSpanIndex::Probe(const CCtrItem* item) const
{
    std::size_t i = Home(item);
    while (slots_[i].item && slots_[i].item != item)
        i = (i + 1) & mask_;
    return i;
}

void CCtrSpanIndex::Grow()
{
    const std::size_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
    auto* grown = static_cast<Slot*>(mox::sys::AllocateTable(capacity * sizeof(Slot)));
    if (!grown)
        throw std::bad_alloc();
    Slot* old = slots_;
    const std::size_t oldCapacity = capacity_;
    slots_ = grown;
    capacity_ = capacity;
    mask_ = capacity - 1;
    for (std::size_t k = 0; k < oldCapacity; ++k)
        if (old[k].item)
            slots_[Probe(old[k].item)] = old[k];
    mox::sys::FreeTable(old, oldCapacity * sizeof(Slot));
}

bool CCtrSpanIndex::Insert(const CCtrItem* item, std::size_t place)
{
    if (!item)
        return false;
    if (2 * (size_ + 1) > capacity_)
        Grow();
    const std::size_t i = Probe(item);
    if (slots_[i].item)
        return false;
    slots_[i] = Slot{item, place};
    ++size_;
    return true;
}

bool CCtrSpanIndex::Take(const CCtrItem* item, std::size_t& place)
{
    if (size_ == 0 || !item)
        return false;
    std::size_t gap = Probe(item);
    if (!slots_[gap].item)
        return false;
    place = slots_[gap].place;
    CloseProbeGap(
        slots_, mask_, gap, [](const Slot& s) { return s.item != nullptr; },
        [this](const Slot& s) { return Home(s.item); });
    --size_;
    return true;
}

void CCtrSpanIndex::Clear()
{
    mox::sys::FreeTable(slots_, capacity_ * sizeof(Slot));
    slots_ = nullptr;
    capacity_ = 0;
    mask_ = 0;
    size_ = 0;
}
