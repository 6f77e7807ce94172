#pragma once
// Compares and rounds doubles at a decimal precision: n decimals, the scale
// 10^n and a tolerance. Two values are equal when they differ by less than the
// tolerance (strictly).

#include <cmath>
#include <cstdint>

class CPrecision {
public:
    explicit CPrecision(std::uint32_t decimals = 0) { setDecimals(decimals); }

    // Tolerance 10^-n.
    void setDecimals(std::uint32_t decimals);
    // Decimals derived from the tolerance, which is kept as given (sign included).
    void setTolerance(double tolerance);
    // Decimals needed to resolve t: 0 for |t| >= 1, 12 for 0.
    static std::int32_t decimalsFor(double tolerance);

    bool isZero(double x) const;
    // Inline: the sorts of a run compare millions of values.
    bool isEqual(double a, double b) const { return std::fabs(a - b) < tolerance_; }
    // 0 when equal, else -1 for a < b and 1 otherwise.
    std::int32_t compare(double a, double b) const { return isEqual(a, b) ? 0 : a < b ? -1 : 1; }
    // x on the nearest multiple of 1 / scale, halves away from zero.
    double round(double x) const;

    double getTolerance() const { return tolerance_; }
    double getScale() const { return scale_; }
    std::uint32_t getDecimals() const { return decimals_; }

private:
    double tolerance_ = 1.0;
    double scale_ = 1.0;
    std::uint32_t decimals_ = 0;
};
