/*
 * Computes each colour's luminance from linearised channels, derives a contrast ratio from two of
 * them, and uses that to choose black or white ink.
 */
#include "platform/ui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace mox::ui {

double RelativeLuminance(ColorRef c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(redOf(c)) + 0.7152 * channel(greenOf(c)) + 0.0722 * channel(blueOf(c));
}

double ContrastRatio(ColorRef a, ColorRef b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The lighter colour goes on top, so argument order doesn't matter; black and white give 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ColorRef ReadableInk(ColorRef fill)
{
    const ColorRef black = rgb(0, 0, 0), white = rgb(255, 255, 255);
    return ContrastRatio(black, fill) >= ContrastRatio(white, fill) ? black : white;
}

} // namespace mox::ui
