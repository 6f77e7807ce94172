#pragma once
// A DXF colour: 256 BYLAYER (the default), 512 BYBLOCK, else the colour index
// 1-255 in the low byte.

#include <cstdint>

class CDxfColor {
public:
    enum : std::uint16_t { kByLayer = 256, kByBlock = 512 };

    // 0 gives BYBLOCK, 256 BYLAYER, anything else the index |value| & 255 (a
    // layer that is off carries its colour negated).
    void Set(int value);
    std::uint16_t Value() const { return value_; }
    int Index() const { return value_ & 0xff; }
    bool IsByLayer() const { return value_ == kByLayer; }
    bool IsByBlock() const { return value_ == kByBlock; }

    // The screen colour of an index (low byte of the argument). Index 7 is the
    // inverse of the colour passed in, so the caller passes its background.
    static void ToRgb(int index, int* red, int* green, int* blue);

private:
    std::uint16_t value_ = kByLayer;
};
