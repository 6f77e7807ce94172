#include "app/conversion/CtrSpanIndex.h"

#include "app/conversion/LinearProbing.h"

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
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 16 : old.size() * 2);
    mask_ = slots_.size() - 1;
    for (const Slot& s : old)
        if (s.item)
            slots_[Probe(s.item)] = s;
}

bool CCtrSpanIndex::Insert(const CCtrItem* item, std::size_t place)
{
    if (!item)
        return false;
    if (2 * (size_ + 1) > slots_.size())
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
        slots_.data(), mask_, gap, [](const Slot& s) { return s.item != nullptr; },
        [this](const Slot& s) { return Home(s.item); });
    --size_;
    return true;
}

void CCtrSpanIndex::Clear()
{
    std::vector<Slot>().swap(slots_);
    mask_ = 0;
    size_ = 0;
}
