#pragma once
// Angle constants and CAngle, an angle in radians kept in [0, 2pi).

#include "cad/Point2D.h"

inline constexpr double TwoPi() { return 6.283185307179586; }
inline constexpr double Pi() { return 3.141592653589793; }
inline constexpr double HalfPi() { return 1.5707963267948966; }
inline constexpr double ThreeHalfPi() { return 4.71238898038469; }
inline constexpr double QuarterPi() { return 0.7853981633974483; }

// std::fmod(x, TwoPi()) to the last bit, at a fraction of its cost for x in
// [0, 8 pi) (where whole turns are taken off by subtraction).
double WholeTurnsOff(double x);

class CAngle {
public:
    CAngle() = default;
    CAngle(double radians) : value_(radians) { Normalize(); }
    CAngle(double x, double y);
    explicit CAngle(const CPoint2D& v);

    CAngle& operator=(double radians)
    {
        value_ = radians;
        Normalize();
        return *this;
    }
    operator double() const { return value_; }
    double Value() const { return value_; }

    void Normalize();
    // Equal within the tolerance, also across the 0 / 2pi seam.
    bool IsEqual(const CAngle& other, double tolerance) const;
    bool IsEqual(double radians, double tolerance) const;
    bool operator==(const CAngle& other) const { return value_ == other.value_; }
    // Spares callers the ambiguity between the two conversions.
    bool operator==(double radians) const { return value_ == radians; }

private:
    double value_ = 0.0;
};
