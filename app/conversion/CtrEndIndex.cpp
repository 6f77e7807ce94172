#include "app/conversion/CtrEndIndex.h"

#include "app/conversion/LinearProbing.h"
#include "platform/system/LargePages.h"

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

void CCtrEndIndex::Clear()
{
    mox::sys::FreeTable(slots_, capacity_ * sizeof(Slot));
    slots_ = nullptr;
    capacity_ = 0;
    mask_ = 0;
    size_ = 0;
}

void CCtrEndIndex::Grow()
{
    GrowProbingTable(
        slots_, capacity_, mask_, 64, [](const Slot& s) { return s.contour != nullptr; },
        [](const Slot& s, std::size_t mask) { return Hash(s.cell) & mask; });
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
