#pragma once
// For pixel tests of selected rows: the contrast ratio of two colours (the
// relative luminance form of the accessibility guidelines, 1 to 21) and the
// text colour of the rows that a background colour fills.

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace mox::testing {

inline double relativeLuminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour drawn most often on the rows whose pixel at column `probe` is
// `back` (rows of one pixel's height, as an edge draws, are left out): the
// text of a selected row, as it outweighs an icon. None when no such row
// holds anything but the background.
inline std::optional<QRgb> textOnRowsOf(const QImage& image, QRgb back, int probe, int left, int right)
{
    std::map<QRgb, int> counts;
    for (int y = 1; y + 1 < image.height(); ++y) {
        if (image.pixel(probe, y) != back || (image.pixel(probe, y - 1) != back && image.pixel(probe, y + 1) != back))
            continue;
        for (int x = left; x < right; ++x)
            if (image.pixel(x, y) != back)
                ++counts[image.pixel(x, y) & 0xFFFFFF];
    }
    if (counts.empty())
        return std::nullopt;
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
        ->first | 0xFF000000;
}

} // namespace mox::testing
