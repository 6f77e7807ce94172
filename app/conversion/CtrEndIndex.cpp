#include "app/conversion/CtrEndIndex.h"

#include <utility>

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
    std::vector<Slot>().swap(slots_);
    mask_ = 0;
    size_ = 0;
}

void CCtrEndIndex::Grow()
{
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& s : old)
        if (s.contour) {
            std::size_t i = Hash(s.cell) & mask_;
            while (slots_[i].contour)
                i = (i + 1) & mask_;
            slots_[i] = s;
        }
}

void CCtrEndIndex::Add(const CCtrCell& cell, CCtrContour* contour)
{
    if (!contour)
        return;
    // At most half full: the probe runs stay short.
    if (2 * (size_ + 1) > slots_.size())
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
    // Backward shift: an entry behind the gap whose home lies outside the
    // stretch (gap, entry] moves into the gap, so that every entry stays
    // reachable from its home without a free slot in between.
    std::size_t gap = i;
    for (std::size_t j = (gap + 1) & mask_; slots_[j].contour; j = (j + 1) & mask_) {
        const std::size_t home = Hash(slots_[j].cell) & mask_;
        const bool between = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
        if (!between) {
            slots_[gap] = slots_[j];
            gap = j;
        }
    }
    slots_[gap] = Slot{};
    --size_;
    return true;
}
