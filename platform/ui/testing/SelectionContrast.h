#pragma once
// For pixel tests of selected rows: the contrast ratio of two colours (the
// relative luminance form of the accessibility guidelines, 1 to 21) and the
// text colour of the rows that a background colour fills.

#include "platform/ui/Contrast.h"

#include <QImage>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace mox::testing {

inline double relativeLuminance(QRgb c) { return ui::RelativeLuminance(ui::rgb(qRed(c), qGreen(c), qBlue(c))); }

inline double contrastRatio(QRgb a, QRgb b)
{
    return ui::ContrastRatio(ui::rgb(qRed(a), qGreen(a), qBlue(a)), ui::rgb(qRed(b), qGreen(b), qBlue(b)));
}

// The text colour of the first run of rows (at least two pixels high, from
// the top) whose pixel at column `probe` is `back`: the colour drawn most
// often on the right part of what the rows hold between `left` and `right`
// (icons stand at the left, the text follows them). None when the rows hold
// nothing but the background.
// The first run of rows (at least two pixels high, from the top) whose pixel
// at column `probe` is `back`: its top and the row below its end.
inline std::pair<int, int> firstRunOf(const QImage& image, QRgb back, int probe)
{
    int top = 0;
    while (top + 1 < image.height() && !(image.pixel(probe, top) == back && image.pixel(probe, top + 1) == back))
        ++top;
    int bottom = top;
    while (bottom < image.height() && image.pixel(probe, bottom) == back)
        ++bottom;
    return {top, bottom};
}

// Of the columns from `from` down to `to`, the one whose first run of `back`
// is the tallest: a column that no letter of the rows' text crosses.
inline int clearColumnOf(const QImage& image, QRgb back, int from, int to)
{
    auto height = [&](int x) {
        const auto [top, bottom] = firstRunOf(image, back, x);
        return bottom - top;
    };
    int best = from;
    for (int x = from - 1; x >= to; --x)
        if (height(x) > height(best))
            best = x;
    return best;
}

inline std::optional<QRgb> textOnRowsOf(const QImage& image, QRgb back, int probe, int left, int right)
{
    const auto [top, bottom] = firstRunOf(image, back, probe);
    int inkLeft = right, inkRight = left;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (image.pixel(x, y) != back) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x + 1);
            }
    std::map<QRgb, int> counts;
    for (int y = top; y < bottom; ++y)
        for (int x = inkLeft + (inkRight - inkLeft) * 2 / 5; x < inkRight; ++x)
            if (image.pixel(x, y) != back)
                ++counts[image.pixel(x, y) & 0xFFFFFF];
    if (counts.empty())
        return std::nullopt;
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
        ->first | 0xFF000000;
}

} // namespace mox::testing
