/*
 * Looks up item pointers by walking from a hashed home slot, wrapping at the end, to the item or
 * the first free slot. Insert and Take share that walk, which ends because Insert keeps half the
 * slots free. Items are compared by address alone.
 */
#include "app/conversion/CtrSpanIndex.h"

#include "app/conversion/LinearProbing.h"
#include "platform/system/LargePages.h"

std::size_t CCtrSpanIndex::HomeIn(const CCtrItem* item, std::size_t mask)
{
    // Items are heap blocks: the low address bits say little, so the
    // product's high bits are mixed down before the mask.
    std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(item)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return std::size_t(h) & mask;
}

std::size_t CCtrSpanIndex::Probe(const CCtrItem* item) const
{
    std::size_t i = HomeIn(item, mask_);
    while (slots_[i].item && slots_[i].item != item)
        i = (i + 1) & mask_;
    return i;
}

void CCtrSpanIndex::Grow()
{
    GrowProbingTable(
        slots_, capacity_, mask_, 16, [](const Slot& s) { return s.item != nullptr; },
        [](const Slot& s, std::size_t mask) { return HomeIn(s.item, mask); });
}

bool CCtrSpanIndex::Insert(const CCtrItem* item, std::size_t place)
{
    if (!item)
        return false;
    // Comes before the probe, which needs slots to read. With 16 slots the eighth entry fits (16 >
    // 16 is false); the ninth grows the table.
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
    // Read before the gap closes, as another entry may then move into this slot.
    place = slots_[gap].place;
    CloseProbeGap(
        slots_, mask_, gap, [](const Slot& s) { return s.item != nullptr; },
        [this](const Slot& s) { return HomeIn(s.item, mask_); });
    --size_;
    return true;
}

void CCtrSpanIndex::Clear()
{
    // Needs capacity_ for the byte count, so the fields are zeroed afterwards.
    mox::sys::FreeTable(slots_, capacity_ * sizeof(Slot));
    slots_ = nullptr;
    capacity_ = 0;
    mask_ = 0;
    size_ = 0;
}
