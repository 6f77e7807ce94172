#pragma once
// Growth of and removal from an open-addressing table with linear probing,
// shared by the contour expert's hash tables.

#include "platform/system/LargePages.h"

#include <cstddef>
#include <new>

// Doubles the table (an empty one gets `first` slots, a power of two): the
// new table comes from mox::sys::AllocateTable, each used slot of the old one
// moves to the first free slot from its home in the new one, and the old
// table is freed. occupied(slot) tells a used slot, home(slot, mask) its home
// under the new mask. std::bad_alloc without memory, the table unchanged.
template <class Slot, class Occupied, class Home>
void GrowProbingTable(Slot*& slots, std::size_t& capacity, std::size_t& mask, std::size_t first,
                      Occupied occupied, Home home)
{
    const std::size_t grownCapacity = capacity == 0 ? first : capacity * 2;
    auto* grown = static_cast<Slot*>(mox::sys::AllocateTable(grownCapacity * sizeof(Slot)));
    if (!grown)
        throw std::bad_alloc();
    const std::size_t grownMask = grownCapacity - 1;
    for (std::size_t k = 0; k < capacity; ++k) {
        if (!occupied(slots[k]))
            continue;
        std::size_t i = home(slots[k], grownMask);
        while (occupied(grown[i]))
            i = (i + 1) & grownMask;
        grown[i] = slots[k];
    }
    mox::sys::FreeTable(slots, capacity * sizeof(Slot));
    slots = grown;
    capacity = grownCapacity;
    mask = grownMask;
}

// Empties the slot at gap and closes the gap by backward shift: an entry
// behind the gap whose home lies outside the stretch (gap, entry] moves into
// the gap, so that every entry stays reachable from its home without a free
// slot in between. occupied(slot) tells a used slot, home(slot) its home;
// mask is the table's size less one (a power of two).
template <class Slot, class Occupied, class Home>
void CloseProbeGap(Slot* slots, std::size_t mask, std::size_t gap, Occupied occupied, Home home)
{
    for (std::size_t j = (gap + 1) & mask; occupied(slots[j]); j = (j + 1) & mask) {
        const std::size_t h = home(slots[j]);
        const bool between = gap <= j ? (gap < h && h <= j) : (gap < h || h <= j);
        if (!between) {
            slots[gap] = slots[j];
            gap = j;
        }
    }
    slots[gap] = Slot{};
}
