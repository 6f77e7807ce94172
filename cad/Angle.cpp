#include "cad/Angle.h"

#include <cmath>

CAngle::CAngle(double x, double y) : value_(std::atan2(y, x)) { Normalize(); }

CAngle::CAngle(const CPoint2D& v) : value_(std::atan2(v.y, v.x)) { Normalize(); }

void CAngle::Normalize()
{
    // Repeated subtraction stops changing the value for huge magnitudes (and
    // never ends for an infinite one); beyond a few turns the exact remainder
    // takes its place. Ordinary values keep the subtraction's exact results.
    if (!std::isfinite(value_)) {
        value_ = std::nan("");
        return;
    }
    if (std::fabs(value_) > 64 * TwoPi()) {
        value_ = std::fmod(value_, TwoPi());
    }
    while (value_ >= TwoPi())
        value_ -= TwoPi();
    while (value_ <= -TwoPi())
        value_ += TwoPi();
    if (value_ < 0)
        value_ += TwoPi();
    // -tiny + 2pi rounds to 2pi itself, which lies outside [0, 2pi).
    if (value_ >= TwoPi())
        value_ = 0.0;
}

bool CAngle::IsEqual(const CAngle& other, double tolerance) const
{
    const double d = std::fabs(value_ - other.value_);
    return d <= tolerance || d >= TwoPi() - tolerance;
}

bool CAngle::IsEqual(double radians, double tolerance) const { return IsEqual(CAngle(radians), tolerance); }

double WholeTurnsOff(double x)
{
    // The remainder x - n 2pi is a double. Below 8 pi, taking off 4 pi (where
    // x reaches it), then 2 pi, reaches it without rounding: each difference
    // is of two numbers within a factor of two of each other, so it is exact.
    constexpr double kTurn = TwoPi();
    if (!(x >= 0.0 && x < 4 * kTurn))
        return std::fmod(x, kTurn);
    if (x >= 2 * kTurn)
        x -= 2 * kTurn;
    if (x >= kTurn)
        x -= kTurn;
    return x;
}
