#include "base/Precision.h"

#include <cmath>

void CPrecision::setDecimals(std::uint32_t decimals)
{
    decimals_ = decimals;
    scale_ = std::pow(10.0, static_cast<double>(decimals));
    tolerance_ = 1.0 / scale_;
}

void CPrecision::setTolerance(double tolerance)
{
    decimals_ = static_cast<std::uint32_t>(decimalsFor(tolerance));
    scale_ = std::pow(10.0, static_cast<double>(decimals_));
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
