#include "caddoc/core/ScaledContours.h"

#include "cad/CoordSystem.h"

#include <algorithm>
#include <cmath>

double CScaledContours::Factor(const CCoordSystem& system)
{
    const double largest =
        std::max({std::fabs(system.ScaleX()), std::fabs(system.ScaleY()), std::fabs(system.ScaleZ())});
    if (!(largest > 0) || !std::isfinite(largest))
        return 1.0;
    constexpr int kStepsPerDoubling = 4;
    constexpr int kLowest = -80; // 2^-20
    constexpr int kHighest = 53; // 2^13.25, about 9742
    // The small allowance keeps a scale of exactly a step (1, 2, ...) on it.
    const double steps = std::ceil(std::log2(largest) * kStepsPerDoubling - 1e-9);
    const int step = int(std::clamp(steps, double(kLowest), double(kHighest)));
    return step == 0 ? 1.0 : std::exp2(double(step) / kStepsPerDoubling);
}

CVertexContour& CScaledContours::For(double factor, const std::function<void(CVertexContour&, double)>& sample)
{
    if (!contours_)
        contours_ = std::make_unique<std::vector<Entry>>();
    for (Entry& e : *contours_) {
        if (e.first == factor)
            return *e.second;
    }
    auto contour = std::make_unique<CVertexContour>();
    sample(*contour, factor);
    contours_->emplace_back(factor, std::move(contour));
    return *contours_->back().second;
}
