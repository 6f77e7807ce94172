#pragma once
// Removal from an open-addressing table with linear probing, shared by the
// contour expert's hash tables.

#include <cstddef>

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
