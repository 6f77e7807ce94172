#include "base/Precision.h"

#include <cmath>
#include <iterator>

namespace {
// 10^n: up to 10^22 every power is a double exactly, as pow gives it; a run
// makes a precision for every pair of holes it tries to join.
double PowerOfTen(std::uint32_t n)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return n < std::size(kPowers) ? kPowers[n] : std::pow(10.0, static_cast<double>(n));
}
} // namespace

void CPrecision::setDecimals(std::uint32_t decimals)
{
    decimals_ = decimals;
    scale_ = PowerOfTen(decimals);
    tolerance_ = 1.0 / scale_;
}

void CPrecision::setTolerance(double tolerance)
{
    decimals_ = static_cast<std::uint32_t>(decimalsFor(tolerance));
    scale_ = PowerOfTen(decimals_);
    tolerance_ = tolerance;
}

std::int32_t CPrecision::decimalsFor(double tolerance)
{
    const double a = std::fabs(tolerance);
    if (a >= 1.0)
        return 0;
    if (a == 0.0)
        return 12;
    const double x = std::log10(1.0 / a);
    if (!std::isfinite(x))
        return 12; // NaN tolerance, or one so small that 1 / a overflows
    const double whole = std::trunc(x);
    return static_cast<std::int32_t>(x == whole ? whole : whole + 1.0);
}

bool CPrecision::isZero(double x) const { return std::fabs(x) < tolerance_; }

double CPrecision::round(double x) const
{
    const double scaled = x * scale_;
    // Beyond 2^52 every double is already whole: nothing left to round.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
        return x;
    return std::round(scaled) / scale_;
}
