#pragma once
// Readability of a colour on another: the contrast ratio of the
// accessibility guidelines (relative luminance, 1 to 21), and the ink
// (black or white) that reads best on a fill.

#include "platform/ui/Gdi.h"

namespace mox::ui {

// The ratio a text needs on its background to be read without effort.
inline constexpr double kReadableContrast = 4.5;

double RelativeLuminance(ColorRef c);
double ContrastRatio(ColorRef a, ColorRef b);
// Black or white, whichever stands out more from the fill: never below
// 4.58:1, the ratio at which both are equal.
ColorRef ReadableInk(ColorRef fill);

} // namespace mox::ui
