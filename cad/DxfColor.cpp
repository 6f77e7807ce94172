/*
 * Reduces DXF colour numbers to one 16-bit value and computes screen colours from an index, with
 * fixed colours and a grey ramp settled before the shade and mix arithmetic.
 */
#include "cad/DxfColor.h"

void CDxfColor::Set(int value)
{
    if (value == 0)
        value_ = kByBlock;
    else if (value == 256)
        value_ = kByLayer;
    // |value| in unsigned arithmetic: the smallest int has no positive counterpart.
    else
        value_ = std::uint16_t((value < 0 ? 0u - unsigned(value) : unsigned(value)) & 0xffu);
}

void CDxfColor::ToRgb(int index, int* red, int* green, int* blue)
{
    index &= 0xff;
    auto set = [&](int r, int g, int b) {
        *red = r;
        *green = g;
        *blue = b;
    };
    switch (index) {
    case 1:
        return set(255, 0, 0);
    case 2:
        return set(255, 255, 0);
    case 3:
        return set(0, 255, 0);
    case 4:
        return set(0, 255, 255);
    case 5:
        return set(0, 0, 255);
    case 6:
        return set(255, 0, 255);
    case 7:
        // Reads the three outputs before writing them, so the caller must have filled them: black
        // 0, 0, 0 gives 255, 255, 255.
        return set(*red ^ 255, *green ^ 255, *blue ^ 255);
    case 8:
        return set(128, 128, 128);
    case 9:
        return set(192, 192, 192);
    default:
        break;
    }
    if (index >= 250) {
        const int grey = (index - 250) * 51;
        return set(grey, grey, grey);
    }
    if (index < 10 || index > 248)
        return set(0, 0, 0);

    // Rounded up slightly, so that truncating 255 * f gives 165, 127, 76 and 38 and not one less.
    static const double kBrightness[] = {1.0, 0.64706, 0.49804, 0.29804, 0.14902};
    static const double kMix[] = {0.0, 0.25, 0.5, 0.75, 1.0, 0.75, 0.5, 0.25};
    // Index 31 gives i = 21, f = 1.0 and m = 0.5: full is 255, low 127 (odd index), mixed 127 +
    // 128 * 0.5 = 191.
    const int i = index - 10;
    const double f = kBrightness[(i % 10) / 2];
    const double m = kMix[(i / 10) % 8];
    const int full = int(255 * f);
    const int low = (index & 1) ? int(255 * f * 0.5) : 0;
    const int mixed = int(low + (full - low) * m);
    if (index <= 59)
        return set(full, mixed, low);
    if (index <= 139)
        return set(low, full, mixed);
    if (index <= 159)
        return set(low, mixed, full);
    if (index <= 219)
        return set(mixed, low, full);
    return set(full, low, mixed);
}
