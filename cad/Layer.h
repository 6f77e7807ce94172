#pragma once
// A layer of a drawing: name, status flags (1 frozen, 4 locked, 8 off) and colour.

#include "cad/DxfColor.h"
#include "cad/NamedEntry.h"

#include <cstdint>

class CLayer : public CNamedEntry {
public:
    enum : std::uint32_t { kFrozen = 1, kLocked = 4, kOff = 8, kStatusMask = 13 };

    std::uint32_t Flags() const { return flags_; }
    std::uint32_t StatusFlags() const { return flags_ & kStatusMask; }
    const CDxfColor& Colour() const { return colour_; }
    // A negative colour marks a layer that is off.
    void SetColour(int value)
    {
        if (value < 0)
            flags_ |= kOff;
        colour_.Set(value);
    }
    void SetFlags(std::uint32_t value) { flags_ |= value & kStatusMask; }
    // Sets or clears status flags (frozen, locked, off), as the layer switches of the drawing module do.
    void SetStatusFlag(std::uint32_t flag, bool on)
    {
        flag &= kStatusMask;
        flags_ = on ? flags_ | flag : flags_ & ~flag;
    }

private:
    std::uint32_t flags_ = 0;
    CDxfColor colour_;
};
