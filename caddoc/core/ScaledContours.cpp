#include "caddoc/core/ScaledContours.h"

#include "cad/CoordSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace {

// Two threads may ask one curve for the same scale at once: the list of a
// curve is guarded by one of a few locks shared by all curves (a lock for
// every curve would cost each curve its size), held while a scale is sampled
// so that the second asker takes the first one's contour.
std::mutex& LockFor(const void* contours)
{
    static std::mutex locks[64];
    const auto address = reinterpret_cast<std::uintptr_t>(contours);
    return locks[(address >> 4) % 64];
}

} // namespace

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
    return Find(false, {factor}, [&](CVertexContour& c) { sample(c, factor); });
}

CVertexContour& CScaledContours::ForStretch(const std::array<double, 9>& key,
                                            const std::function<void(CVertexContour&)>& sample)
{
    return Find(true, key, sample);
}

CVertexContour& CScaledContours::Find(bool stretch, const std::array<double, 9>& key,
                                      const std::function<void(CVertexContour&)>& sample)
{
    std::lock_guard<std::mutex> guard(LockFor(this));
    if (!contours_)
        contours_ = std::make_unique<std::vector<Entry>>();
    for (Entry& e : *contours_) {
        if (e.stretch == stretch && e.key == key)
            return *e.contour;
    }
    auto contour = std::make_unique<CVertexContour>();
    sample(*contour);
    contours_->push_back(Entry{stretch, key, std::move(contour)});
    return *contours_->back().contour;
}

void CScaledContours::Clear()
{
    std::lock_guard<std::mutex> guard(LockFor(this));
    contours_.reset();
}
